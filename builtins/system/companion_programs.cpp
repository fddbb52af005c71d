#include "builtins/system/companion_programs.h"

#include "builtins/system/files.h"
#include "builtins/system/system_host.h"
#include "platform/device_files.h"
#include "platform/name_case.h"
#include "vm/machine.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

std::string companion(Machine& machine, std::string_view name) {
  const SystemHost* host = machine.service<SystemHost>();
  return findProgram(name, host ? host->programFolder : std::string());
}

}  // namespace

ProcessRequest runtimeRequest(Machine& machine, std::u16string_view applet) {
  const DeviceFiles& files = machineFiles(machine);
  ProcessRequest request;
  request.program = companion(machine, "vnrun");
  request.arguments = {"--root", files.root()};
  if (const SystemHost* host = machine.service<SystemHost>())
    request.arguments.insert(request.arguments.end(), host->runtimeOptions.begin(), host->runtimeOptions.end());
  // An applet under the root is named by its device path, as the applet
  // shell names it; the runtime takes the path as it is, after "--".
  std::string native = files.nativePath(applet);
  std::u16string device = files.devicePath(native);
  request.arguments.push_back("--");
  request.arguments.push_back(device.empty() ? native : utf8FromUtf16(device));
  return request;
}

// The viewer maps a device path of the address under the same device root.
ProcessRequest helpViewerRequest(Machine& machine, std::string address) {
  return {companion(machine, "vnhelp"), {"--root", machineFiles(machine).root(), std::move(address)}, {}};
}

bool isAppletName(std::u16string_view path) { return endsWithIgnoringCase(path, u".app"); }

}  // namespace vantic
