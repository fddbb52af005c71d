// A hint for the large buffers of a build (the source text, the code): ask
// the kernel to back them with huge pages, so that filling them costs a few
// hundred page faults instead of tens of thousands. Harmless where huge
// pages are not available.
#pragma once

#include <cstddef>

namespace vantic::compiler {

void adviseLargeBuffer(void* start, size_t bytes);

}  // namespace vantic::compiler
