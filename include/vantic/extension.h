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
 * Values. VnValue is the record the runtime and a library exchange; args is
 * a run of them (argument k at args[k - 1]). The first five fields sit at
 * the same offsets on every platform (type at 8, payload at 16); the two
 * fields after the payload are pointer-sized, so the record is 32 bytes on a
 * 32-bit platform and 40 on a 64-bit one. Leave the reserved fields as they
 * are.
 *
 * Strings. A string value (type VN_STRING) points at a VnStringRep: the
 * text (UTF-16, zero-terminated), its length in code units, and a reference
 * count that belongs to the runtime. Strings the runtime gives you (in args,
 * in result, or from the read callback) are read-only and stay valid until
 * LibraryCall returns. To return a string, either
 *   - store one of those pointers in result->string (the runtime shares it), or
 *   - allocate a new VnStringRep and its text with malloc, fill the text and
 *     its zero terminator, set `length`, set `refs` to 0, and store it in
 *     result->string: the runtime takes over both blocks and frees them with
 *     free() (the library and the runtime must share the C library's heap,
 *     which every library loaded into the process does).
 * A null `string`, or a length of 0, is the empty string. The write callback
 * copies the text of a string value; it never takes the blocks over.
 *
 * A result whose record the library left exactly as it came is pushed as
 * it was; a type code outside the list below gives an empty (VN_NONE)
 * result.
 *
 * Every call happens on the runtime's VM thread; the callbacks may be used
 * from inside LibraryCall but not from other threads.
 */
#ifndef VANTIC_EXTENSION_H
#define VANTIC_EXTENSION_H

#include <stddef.h>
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

#ifdef __cplusplus
#define VN_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define VN_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif
VN_STATIC_ASSERT(offsetof(VnValue, type) == 8, "type at offset 8");
VN_STATIC_ASSERT(offsetof(VnValue, payload) == 16, "payload at offset 16");
VN_STATIC_ASSERT(offsetof(VnValue, reserved3) == 24, "the runtime's word after the payload");
VN_STATIC_ASSERT(offsetof(VnValue, string) == 24 + sizeof(void*), "string after it");
VN_STATIC_ASSERT(sizeof(VnValue) == 24 + 2 * sizeof(void*), "no padding");
#undef VN_STATIC_ASSERT

/* Both return non-zero on success. The addresses are the applet's: global
 * data and mem_alloc blocks from 1, stack slots from 0x60000000. */
typedef int32_t (*VnWriteCallback)(int32_t address, const VnValue* value);
typedef int32_t (*VnReadCallback)(int32_t address, VnValue* value);

typedef void (*VnLibraryInit)(VnWriteCallback write, VnReadCallback read);
typedef void (*VnLibraryCall)(int32_t function, VnValue* result, int32_t argc, VnValue* args);

#ifdef __cplusplus
}
#endif

#endif /* VANTIC_EXTENSION_H */
