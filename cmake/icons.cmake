# The program's icons are made from one drawing, packaging/tarnwick.svg, with Debian's tools:
# rsvg-convert (librsvg2-bin) draws it at each size, icotool (icoutils) packs the Windows .ico.
find_program(TARNWICK_RSVG_CONVERT rsvg-convert REQUIRED)
set(TARNWICK_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/tarnwick.svg)

# Adds the rule that draws the icon `size` pixels square into `output` (a PNG with transparency).
function(tarnwick_draw_icon size output)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${TARNWICK_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
            --output=${output} ${TARNWICK_ICON_SVG}
        DEPENDS ${TARNWICK_ICON_SVG}
        COMMENT "Drawing the icon at ${size} px"
        VERBATIM)
endfunction()
