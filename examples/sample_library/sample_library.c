/*
 * vnsample: a small extension library for Vantic applets.
 *
 * Function numbers (the applet's #library declaration lists them in this
 * order):
 *   0 text_reverse(string s) -> string       s backwards (by UTF-16 unit)
 *   1 text_upper(string s) -> string         ASCII letters in upper case
 *   2 text_repeat(string s, int n) -> string s n times (n <= 0: empty)
 *   3 text_length(string s) -> int           length in UTF-16 units
 *   4 text_longer(string a, string b) -> string  the longer one, shared as it came
 *   5 num_add(int a, int b) -> int           wrapping 32-bit sum
 *   6 num_gcd(int a, int b) -> int           greatest common divisor (>= 0)
 *   7 num_hypot(float x, float y) -> float   hypot(x, y)
 *   8 cells_sum(int address, int count) -> int     sum of int cells, read through the callback
 *   9 cells_fill(int address, int count, int value) -> int   cells written through the callback
 *  10 cell_value(int address) -> any      the cell's value, read through the callback
 * A call with an unknown number or the wrong argument count or types leaves
 * the result as it was.
 */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "vantic/extension.h"

#define EXPORT __attribute__((visibility("default")))

static VnWriteCallback writeCell;
static VnReadCallback readCell;

EXPORT void LibraryInit(VnWriteCallback write, VnReadCallback read) {
  writeCell = write;
  readCell = read;
}

static int hasTypes(int32_t argc, const VnValue* args, const char* types) {
  int32_t n = (int32_t)strlen(types);
  if (argc != n) return 0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t want = types[k] == 's' ? VN_STRING : types[k] == 'f' ? VN_FLOAT : VN_INT;
    if (args[k].type != want) return 0;
  }
  return 1;
}

static int32_t lengthOf(const VnValue* v) { return v->string && v->string->text ? v->string->length : 0; }
static const uint16_t* textOf(const VnValue* v) { return v->string ? v->string->text : NULL; }

/* A new string of `length` units for the runtime to take over; NULL when
 * memory runs out. */
static VnStringRep* newString(int32_t length) {
  VnStringRep* rep = malloc(sizeof *rep);
  uint16_t* text = malloc(((size_t)length + 1) * sizeof *text);
  if (!rep || !text) {
    free(rep);
    free(text);
    return NULL;
  }
  text[length] = 0;
  rep->text = text;
  rep->length = length;
  rep->refs = 0;
  return rep;
}

static void setString(VnValue* result, VnStringRep* rep) {
  if (!rep) return;
  result->type = VN_STRING;
  result->string = rep;
}

static void setInt(VnValue* result, int32_t v) {
  result->type = VN_INT;
  result->payload.i = v;
}

static void textReverse(VnValue* result, const VnValue* s) {
  int32_t n = lengthOf(s);
  VnStringRep* rep = newString(n);
  if (!rep) return;
  for (int32_t i = 0; i < n; ++i) rep->text[i] = textOf(s)[n - 1 - i];
  setString(result, rep);
}

static void textUpper(VnValue* result, const VnValue* s) {
  int32_t n = lengthOf(s);
  VnStringRep* rep = newString(n);
  if (!rep) return;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = textOf(s)[i];
    rep->text[i] = (c >= 'a' && c <= 'z') ? (uint16_t)(c - 32) : c;
  }
  setString(result, rep);
}

static void textRepeat(VnValue* result, const VnValue* s, int32_t times) {
  int32_t n = lengthOf(s);
  if (times < 0) times = 0;
  if (n > 0 && times > (INT32_MAX / 2 - 1) / n) return;
  VnStringRep* rep = newString(n * times);
  if (!rep) return;
  for (int32_t t = 0; t < times; ++t) memcpy(rep->text + (size_t)t * n, textOf(s), (size_t)n * sizeof(uint16_t));
  setString(result, rep);
}

static int32_t gcd(int32_t a, int32_t b) {
  uint32_t x = a < 0 ? 0u - (uint32_t)a : (uint32_t)a;
  uint32_t y = b < 0 ? 0u - (uint32_t)b : (uint32_t)b;
  while (y) {
    uint32_t r = x % y;
    x = y;
    y = r;
  }
  return (int32_t)(x & 0x7FFFFFFF);
}

static void cellsSum(VnValue* result, int32_t address, int32_t count) {
  int32_t sum = 0;
  for (int32_t k = 0; k < count; ++k) {
    VnValue cell;
    memset(&cell, 0, sizeof cell);
    if (!readCell || !readCell(address + k, &cell)) return;
    if (cell.type == VN_INT) sum = (int32_t)((uint32_t)sum + (uint32_t)cell.payload.i);
  }
  setInt(result, sum);
}

static void cellsFill(VnValue* result, int32_t address, int32_t count, int32_t value) {
  int32_t written = 0;
  VnValue cell;
  memset(&cell, 0, sizeof cell);
  cell.type = VN_INT;
  cell.payload.i = value;
  while (written < count && writeCell && writeCell(address + written, &cell)) ++written;
  setInt(result, written);
}

EXPORT void LibraryCall(int32_t function, VnValue* result, int32_t argc, VnValue* args) {
  switch (function) {
    case 0:
      if (hasTypes(argc, args, "s")) textReverse(result, &args[0]);
      break;
    case 1:
      if (hasTypes(argc, args, "s")) textUpper(result, &args[0]);
      break;
    case 2:
      if (hasTypes(argc, args, "si")) textRepeat(result, &args[0], args[1].payload.i);
      break;
    case 3:
      if (hasTypes(argc, args, "s")) setInt(result, lengthOf(&args[0]));
      break;
    case 4:
      if (hasTypes(argc, args, "ss")) {
        result->type = VN_STRING;
        result->string = lengthOf(&args[1]) > lengthOf(&args[0]) ? args[1].string : args[0].string;
      }
      break;
    case 5:
      if (hasTypes(argc, args, "ii")) setInt(result, (int32_t)((uint32_t)args[0].payload.i + (uint32_t)args[1].payload.i));
      break;
    case 6:
      if (hasTypes(argc, args, "ii")) setInt(result, gcd(args[0].payload.i, args[1].payload.i));
      break;
    case 7:
      if (hasTypes(argc, args, "ff")) {
        result->type = VN_FLOAT;
        result->payload.d = hypot(args[0].payload.d, args[1].payload.d);
      }
      break;
    case 8:
      if (hasTypes(argc, args, "ii")) cellsSum(result, args[0].payload.i, args[1].payload.i);
      break;
    case 9:
      if (hasTypes(argc, args, "iii")) cellsFill(result, args[0].payload.i, args[1].payload.i, args[2].payload.i);
      break;
    case 10:
      if (hasTypes(argc, args, "i") && readCell) {
        /* A string read this way may be handed back as the result as it is. */
        VnValue cell;
        memset(&cell, 0, sizeof cell);
        if (readCell(args[0].payload.i, &cell)) *result = cell;
      }
      break;
    default:
      break;
  }
}
