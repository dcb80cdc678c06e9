# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -P embed_bytes.cmake
# Writes a source whose function returns the input file's bytes. They go in a section of their own, which the
# linker puts after the read-only data: among it, the pages of them next to data the start reads would be mapped
# with that data, though nothing reads them until the program is written out.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
math(EXPR size "${digits} / 2")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}.
#include \"platform/text.h\"

namespace kv {

const ByteBlock& ${FUNCTION}() {
  __attribute__((section(\"kv_embedded_bytes\"), aligned(65536))) static const unsigned char data[${size}] = {
${bytes}};
  static const ByteBlock bytes(data, data + sizeof data);
  return bytes;
}

}  // namespace kv
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
