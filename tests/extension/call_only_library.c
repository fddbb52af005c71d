/* A library for the tests that exports LibraryCall but no LibraryInit. */
#include "vantic/extension.h"

__attribute__((visibility("default"))) void LibraryCall(int32_t function, VnValue* result, int32_t argc,
                                                        VnValue* args) {
  (void)args;
  if (function != 0) return;
  result->type = VN_INT;
  result->payload.i = 4200 + argc;
}
