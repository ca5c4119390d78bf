# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules: the two programs with their man pages, and for the window its desktop
# entry with its MIME types, icons and AppStream metainfo. Included after src/ so that the
# targets are known.
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/Icons.cmake)

set(OT_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

# A man page: its template filled with the version and date, compressed as Debian installs
# man pages.
function(ot_man_page name)
  set(filled ${CMAKE_BINARY_DIR}/man/filled/${name}.1)
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1.gz)
  configure_file(${PROJECT_SOURCE_DIR}/man/${name}.1.in ${filled} @ONLY)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${filled} ${CMAKE_BINARY_DIR}/man/
    COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/man/${name}.1
    DEPENDS ${filled}
    COMMENT "Compressing the man page of ${name}"
    VERBATIM)
  add_custom_target(${name}-man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

install(TARGETS ot-table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
ot_man_page(ot-table)

# The metainfo names the project's version as its newest release.
set(OT_METAINFO ${CMAKE_BINARY_DIR}/metainfo/${OT_APP_ID}.metainfo.xml)
configure_file(${OT_RESOURCES}/${OT_APP_ID}.metainfo.xml.in ${OT_METAINFO} @ONLY)

# Everything that makes the window a desktop application comes with the window only: an
# entry without its program would be a broken launcher.
if(TARGET ot-editor)
  install(TARGETS ot-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  ot_man_page(ot-editor)
  install(FILES ${OT_RESOURCES}/${OT_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${OT_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${OT_RESOURCES}/${OT_APP_ID}.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${OT_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The fixed sizes, rendered for the window's icon (src/window), are the same files.
  foreach(size png IN ZIP_LISTS OT_ICON_SIZES OT_ICON_PNGS)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()


# Every source file names its licence; this catches a file added without the line.
if(OT_TESTS)
  add_test(NAME sources_name_licence
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-licence.sh ${PROJECT_SOURCE_DIR})
endif()
