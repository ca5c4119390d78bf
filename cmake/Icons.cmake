# SPDX-License-Identifier: GPL-3.0-or-later
# The application icon: one drawing, resources/icons/ID.svg, rendered at the fixed sizes of
# the hicolor theme. The same PNG files are installed for the desktop and compiled into the
# window as its icon. Included where the files are made (the window) and where they are
# installed; it only sets variables and defines the rule.
set(OT_APP_ID io.orveltarn.ClientTools)
set(OT_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/${OT_APP_ID}.svg)
set(OT_ICON_SIZES 16 32 48 64 128 256)
set(OT_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(OT_ICON_PNGS)
foreach(size IN LISTS OT_ICON_SIZES)
  list(APPEND OT_ICON_PNGS ${OT_ICON_DIR}/hicolor/${size}x${size}/apps/${OT_APP_ID}.png)
endforeach()

# The rules that render the PNG files; called in the directory of a target that uses them.
function(ot_render_icons)
  find_program(OT_RSVG_CONVERT rsvg-convert)
  if(NOT OT_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) renders the icons; "
                        "scripts/install-deps.sh installs it.")
  endif()
  foreach(size png IN ZIP_LISTS OT_ICON_SIZES OT_ICON_PNGS)
    get_filename_component(dir ${png} DIRECTORY)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${OT_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${OT_ICON_SVG}
      DEPENDS ${OT_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
  endforeach()
endfunction()
