# SPDX-License-Identifier: GPL-3.0-or-later
# The version is written once, as the project's version in CMakeLists.txt; everything that
# shows it is generated from it here and in the install and package rules: the header
# frame/version.h (window caption, ot-table --version), the man pages, the AppStream
# release and the package's changelog.

# The day this version is released (YYYY-MM-DD): the man pages' date and the release's.
set(OT_RELEASE_DATE 2026-12-11)

# The form the window caption shows: every part after the first two digits wide, so
# 0.66.1.18 reads V0.66.01.18.
set(OT_VERSION_TEXT V${PROJECT_VERSION_MAJOR})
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
