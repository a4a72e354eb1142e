# Writes a C++ source that holds the bytes of files as arrays, for a program that carries pictures the
# build made (the window's icon). Run as a script:
#   cmake -DOUTPUT=file.cpp -DNAMESPACE=ns -DFILES="name=path|..." -P embed-file.cmake
# Each NAME becomes `extern const unsigned char NAME[]` and `extern const std::size_t NAME_size`.
set(source "// Made by cmake/embed-file.cmake at build time; do not edit.\n#include <cstddef>\n\nnamespace ${NAMESPACE} {\n")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(entry IN LISTS FILES)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    file(READ "${path}" bytes HEX)
    string(LENGTH "${bytes}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(APPEND source "extern const unsigned char ${name}[] = {${bytes}};\n")
    string(APPEND source "extern const std::size_t ${name}_size = ${size};\n")
endforeach()
string(APPEND source "} // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
