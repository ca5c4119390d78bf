# SPDX-License-Identifier: GPL-3.0-or-later
# make package: a Debian package of what the install rules install, under /usr. Its
# dependencies are the shared libraries the programs link (dpkg-shlibdeps) and what the
# window needs besides at run time. Only an optimised build without sanitizers is packaged:
# an instrumented one would carry the sanitizer runtimes as dependencies and run slowly.
# Such a build also runs the install check, which builds the package and runs lintian on it.
string(TOUPPER "${CMAKE_BUILD_TYPE}" OT_BUILD_TYPE)
if(OT_SANITIZE OR OT_FUZZ OR NOT OT_BUILD_TYPE MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvel-tarn-client-tools)
set(CPACK_PACKAGE_VERSION ${OT_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "Orvel Tarn")
set(CPACK_PACKAGE_CONTACT "Orvel Tarn Dev <dev@orvel-tarn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the data tables of a game client")
# CPack puts the summary first and indents these lines as the control file wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Opens the gate, move-request, skill, item, filter, slide, dialogue and text
tables and the message file of the game client, recognised by extension and
size, shows their records as rows of cells and saves them back in exactly the
layout they were read in.

ot-editor is the window; ot-table dumps a table as CSV, TSV or a spreadsheet
workbook (xlsx), applies the edited grid back, exports text lists, and diffs
and merges tables for git.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET ot-editor)
  # Beside the libraries it links, the window needs Qt's platform plugins to open at all,
  # a font with Chinese glyphs (its texts are Chinese) and Qt's own translations.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
endif()

# The package's documents, as Debian wants them: the copyright in the machine-readable
# format and the changelog of this version (a native package's changelog.gz).
set(OT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
execute_process(COMMAND date -u -R -d ${OT_RELEASE_DATE}
                OUTPUT_VARIABLE OT_RELEASE_DATE_RFC5322 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(OT_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${OT_CHANGELOG} @ONLY)
add_custom_command(
  OUTPUT ${OT_CHANGELOG}.gz
  COMMAND gzip -9 -n -k -f ${OT_CHANGELOG}
  DEPENDS ${OT_CHANGELOG}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(ot-changelog ALL DEPENDS ${OT_CHANGELOG}.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${OT_CHANGELOG}.gz
        DESTINATION ${OT_DOC_DIR})

include(CPack)

# Installs into a temporary prefix and checks what arrived, then builds the package and
# checks it with lintian (scripts/check-install.sh).
if(TARGET ot-editor)
  set(OT_WITH_EDITOR 1)
else()
  set(OT_WITH_EDITOR 0)
endif()
add_test(NAME install_and_package
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-install.sh ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR} ${OT_VERSION_TEXT} ${OT_WITH_EDITOR})
