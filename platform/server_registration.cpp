#include "platform/server_registration.h"

#include <dlfcn.h>

#include <cstdint>

#include "vm/shared_library.h"

namespace vantic {

ServerRegistration registerServerLibrary(const std::string& path) {
  if (path.empty()) return ServerRegistration::NotLoaded;
  // A name without "/" would be looked for on the system's library path;
  // the caller has already mapped it to a file.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = openSharedLibrary(file);
  if (!library) return ServerRegistration::NotLoaded;
  using EntryPoint = int32_t (*)();
  auto entry = reinterpret_cast<EntryPoint>(::dlsym(library, "DllRegisterServer"));
  if (entry) entry();
  ::dlclose(library);
  return entry ? ServerRegistration::Registered : ServerRegistration::NoEntryPoint;
}

}  // namespace vantic
