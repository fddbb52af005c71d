// sys_debug_print, sys_processor_type, sys_register_server.
#include <cstdio>

#include "builtins/system/files.h"
#include "builtins/system/system_builtins.h"
#include "platform/device_files.h"
#include "platform/server_registration.h"
#include "vm/machine.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

// The platform's processor type numbers.
constexpr int32_t kProcessorX86 = 586;
constexpr int32_t kProcessorX64 = 8664;
constexpr int32_t kProcessorArm = 2577;  // the StrongARM number, for every 32-bit ARM
constexpr int32_t kProcessorArm64 = 0xAA64;

constexpr int32_t processorType() {
#if defined(__x86_64__)
  return kProcessorX64;
#elif defined(__i386__)
  return kProcessorX86;
#elif defined(__aarch64__)
  return kProcessorArm64;
#elif defined(__arm__)
  return kProcessorArm;
#else
  return 0;  // a processor the platform has no number for
#endif
}

// The platform's debug output: standard error, one line a call, marked so
// that it stands out from the runtime's own messages.
void sysDebugPrint(Machine&, Value&, int, Value* args) {
  std::string text = utf8FromUtf16(args[0].textView());
  std::fprintf(stderr, "vnrun debug: %s\n", text.c_str());
  std::fflush(stderr);
}

void sysProcessorType(Machine&, Value& result, int, Value*) { result.setInt(processorType()); }

void sysRegisterServer(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  std::string native = machineFiles(m).nativePath(args[0].textView());
  if (registerServerLibrary(native) == ServerRegistration::Registered) result.setInt(1);
}

constexpr BuiltinBinding kBindings[] = {
    {"sys_debug_print", sysDebugPrint},
    {"sys_processor_type", sysProcessorType},
    {"sys_register_server", sysRegisterServer},
};

}  // namespace

std::span<const BuiltinBinding> machineInfoBuiltins() { return kBindings; }

}  // namespace vantic
