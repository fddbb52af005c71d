// A compiler component that exports only some of the nine entry points: the
// editor must refuse it as it refuses a missing one.
#include <stdint.h>

extern "C" __attribute__((visibility("default"))) float VncGetVersion(void) { return 2.0f; }
extern "C" __attribute__((visibility("default"))) int32_t VncBuildApplet(const char16_t*, const char16_t*,
                                                                          const char16_t*) {
  return 1;
}
