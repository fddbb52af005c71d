// Registration of a component library: the library registers its own
// classes when its "DllRegisterServer" entry point is called.
#pragma once

#include <string>

namespace vantic {

enum class ServerRegistration {
  NotLoaded,     // the library could not be loaded
  NoEntryPoint,  // loaded, but it exports no "DllRegisterServer"
  Registered,    // the entry point was called
};

// Loads the library at native path `path`, calls its entry point when it has
// one (its result is not looked at) and unloads it again.
ServerRegistration registerServerLibrary(const std::string& path);

}  // namespace vantic
