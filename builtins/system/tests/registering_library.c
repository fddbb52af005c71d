/* A component library for the registration test: its entry point writes the
   file named by VANTIC_TEST_REGISTER_MARK. */
#include <stdio.h>
#include <stdlib.h>

int DllRegisterServer(void) {
  const char* mark = getenv("VANTIC_TEST_REGISTER_MARK");
  FILE* f = mark ? fopen(mark, "w") : NULL;
  if (!f) return 1;
  fputs("registered\n", f);
  fclose(f);
  return 0;
}
