# SPDX-License-Identifier: GPL-3.0-or-later
# The version is written once, as the project's version in CMakeLists.txt; everything that
# shows it is generated from it here and in the install and package rules: the header
# frame/version.h (window caption, ot-table --version), the man pages, the AppStream
# release, the package's version and its changelog.

# The day this version is released (YYYY-MM-DD): the man pages' date and the release's.
set(OT_RELEASE_DATE 2026-12-11)

# The one spelling of the version, in ot-table --version, the package, the man pages and the
# metainfo: every part after the first two digits wide, so 0.66.1.18 reads 0.66.01.18, as
# the window caption shows it after its "V" (V0.66.01.18). Debian and AppStream compare
# 01 and 1 as the same number.
set(OT_VERSION_TEXT ${PROJECT_VERSION_MAJOR})
foreach(part MINOR PATCH TWEAK)
  set(number ${PROJECT_VERSION_${part}})
  if(number STREQUAL "")
    set(number 0)
  endif()
  string(LENGTH "${number}" digits)
  if(digits LESS 2)
    set(number 0${number})
  endif()
  string(APPEND OT_VERSION_TEXT .${number})
endforeach()

# Generated headers live here; the core library puts it on its include path.
set(OT_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/frame/version.h.in ${OT_GENERATED_DIR}/frame/version.h
               @ONLY)
