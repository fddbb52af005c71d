// libFuzzer target (seed it with the programs of tests/e2e and the
// dictionary fuzz/compiler.dict): any bytes as a source file must compile or fail with a
// message, never crash, hang or leak. Included files and resources resolve
// against a small in-memory file set, so the fuzzer can reach #include,
// #resource and #library without touching the disk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/compile.h"
#include "compiler/function_list.h"
#include "compiler/source_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantic::compiler::MemoryFiles files;
  files.add("/f/lib.vh", "#define LIB 1\nint lib_twice(int x) { return x * 2; }\n");
  files.add("/f/res.bin", std::string("\x01\x02", 2));
  files.add("/f/self.vh", "#include \"self.vh\"\n");
  std::string bytes(reinterpret_cast<const char*>(data), size);
  files.add("/f/main.vn", bytes);
  vantic::compiler::CompileResult result = vantic::compiler::compileFile("/f/main.vn", files);
  if (result.ok) {
    // A successful build must produce something the writer can serialise.
    (void)result.image.code.size();
  }
  (void)vantic::compiler::functionList(vantic::compiler::decodeSource(bytes), 1023);
  return 0;
}
