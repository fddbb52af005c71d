/* A library without a registration entry point. */
int plain_library_answer(void) { return 42; }
