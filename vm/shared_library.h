// Opening a shared library: extension libraries, automation servers and the
// servers that register themselves all load through here.
#pragma once

#include <string>

namespace vantic {

// dlopen with RTLD_NOW | RTLD_LOCAL. A path (a name with "/") must name a
// regular file, or a link to one: the loader would wait for ever on a pipe
// with no writer, and nothing else is a library. A bare name is left to the
// system's own search. Null when nothing was loaded.
void* openSharedLibrary(const std::string& path);

}  // namespace vantic
