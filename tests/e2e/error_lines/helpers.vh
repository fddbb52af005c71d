// Included by included_error.vn; the error happens here, at line 5.
void store(int *target) {
  int twice;
  twice = 2;
  *target = twice;
}
