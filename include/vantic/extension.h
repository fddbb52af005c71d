/*
 * Vantic extension libraries.
 *
 * An extension library is a shared library that exports two C functions:
 *
 *   void LibraryInit(VnWriteCallback write, VnReadCallback read);
 *   void LibraryCall(int32_t function, VnValue* result, int32_t argc, VnValue* args);
 *
 * LibraryInit is called once, right after the library is loaded, with two
 * callbacks that read and write the running applet's memory (global data,
 * blocks from mem_alloc, and stack slots at 0x60000000 and above). They
 * return non-zero on success.
 *
 * LibraryCall performs one call: `function` and `argc` come from the
 * applet's call instruction; args[0] is the first argument. To give a
 * result, set result->type and the payload. Whatever `result` holds after
 * the call is pushed on the applet's stack, so a function without a result
 * should leave it alone.
 *
 * Strings. A string value (type VN_STRING) points at a VnStringRep that the
 * runtime owns; treat it as read-only. To return a string, either copy the
 * `string` pointer of an argument into the result (the runtime shares it),
 * or allocate a new VnStringRep and its text with malloc, zero-terminate the
 * text, set `length`, set `refs` to 0 and store it in result->string: the
 * runtime takes over both allocations and frees them with free().
 *
 * Every call happens on the runtime's VM thread; the callbacks may be used
 * from inside LibraryCall but not from other threads.
 */
#ifndef VANTIC_EXTENSION_H
#define VANTIC_EXTENSION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum VnValueType {
  VN_INT = 0,
  VN_CHAR = 1,
  VN_FLOAT = 2,
  VN_STRING = 3,
  VN_VOID = 5,
  VN_ADDR = 6,
  VN_STACKINDEX = 7,
  VN_NONE = 8
};

typedef struct VnStringRep {
  uint16_t* text;  /* zero-terminated UTF-16 */
  int32_t length;  /* code units before the terminator */
  int32_t refs;    /* reference count; 0 in a rep the library hands over */
} VnStringRep;

typedef struct VnValue {
  uint32_t reserved0; /* the runtime's; leave unchanged */
  uint32_t reserved1;
  int32_t type;       /* enum VnValueType */
  uint32_t reserved2;
  union {
    int32_t i;        /* VN_INT, VN_ADDR, VN_STACKINDEX */
    uint16_t c;       /* VN_CHAR */
    double d;         /* VN_FLOAT */
  } payload;
  void* reserved3;    /* the runtime's; leave unchanged */
  VnStringRep* string;
} VnValue;

typedef int32_t (*VnWriteCallback)(int32_t address, const VnValue* value);
typedef int32_t (*VnReadCallback)(int32_t address, VnValue* value);

typedef void (*VnLibraryInit)(VnWriteCallback write, VnReadCallback read);
typedef void (*VnLibraryCall)(int32_t function, VnValue* result, int32_t argc, VnValue* args);

#ifdef __cplusplus
}
#endif

#endif /* VANTIC_EXTENSION_H */
