# Writes OUTPUT, a C++ source that holds the bytes of INPUT as the array
# NAME (with a terminating zero) and its size as NAME_SIZE, so a program
# carries a text file of the source tree inside it.
#   cmake -DINPUT=in.txt -DOUTPUT=out.cpp -DNAME=kText -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by cmake/embed_text.cmake; do not edit.\n"
  "#include <cstddef>\n"
  "extern const char ${NAME}[] = {\n${bytes}0x00};\n"
  "extern const size_t ${NAME}_SIZE = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
