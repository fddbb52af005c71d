// Included by returned_values.vn through a name written with "\" (and a
// folder whose name starts with "x", which an escape would swallow).
#define GREETING "included"
