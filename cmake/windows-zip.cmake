# The Windows programs as one zip: the statically linked .exe files, the README, and the notices that
# the libraries linked into them ask for (libxml2; the MinGW-w64 runtime and winpthreads; libstdc++ and
# libgcc under the GCC Runtime Library Exception).
set(TARNWICK_WINDOWS_NOTICES
    "${TARNWICK_WINDOWS_DEPS}/../libxml2-source/Copyright=libxml2.txt"
    "/usr/share/doc/mingw-w64-common/copyright=mingw-w64-runtime-and-winpthreads.txt"
    "/usr/share/doc/gcc-mingw-w64-base/copyright=gcc-runtime-libstdc++-libgcc.txt")

set(zip_name "Tarnwick-${PROJECT_VERSION}-windows-x86_64")
set(zip_stage "${CMAKE_BINARY_DIR}/zip/${zip_name}")
set(zip_commands
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${zip_stage}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${zip_stage}/notices"
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Tarnwick> $<TARGET_FILE:tarnwick-convert> "${zip_stage}/"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/README.md" "${zip_stage}/")
foreach(notice IN LISTS TARNWICK_WINDOWS_NOTICES)
    string(REPLACE "=" ";" notice "${notice}")
    list(GET notice 0 notice_source)
    list(GET notice 1 notice_name)
    list(APPEND zip_commands COMMAND ${CMAKE_COMMAND} -E copy "${notice_source}" "${zip_stage}/notices/${notice_name}")
endforeach()
add_custom_target(windows-zip
    ${zip_commands}
    COMMAND ${CMAKE_COMMAND} -E chdir "${CMAKE_BINARY_DIR}/zip"
        ${CMAKE_COMMAND} -E tar cf "${CMAKE_BINARY_DIR}/${zip_name}.zip" --format=zip "${zip_name}"
    DEPENDS Tarnwick tarnwick-convert
    COMMENT "Packing ${zip_name}.zip"
    VERBATIM)
