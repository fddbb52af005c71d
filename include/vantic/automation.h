/*
 * Vantic automation objects: the binary interface between the runtime and
 * in-process servers.
 *
 * An in-process server is a shared library that hands out objects through
 * a dispatch interface: members are looked up by name and then read,
 * written or called by number with arguments in variants. Every interface
 * is a pointer to a record whose first field points at a table of
 * functions; the first three functions of every table are those of
 * VnUnknown (query for another interface, add a reference, release one).
 *
 * A server library exports two C functions:
 *
 *   VnResult DllGetClassObject(const VnGuid* clsid, const VnGuid* iid, void** object);
 *   VnResult DllRegisterServer(void);
 *
 * DllGetClassObject gives the class object (VnClassFactory) of a class the
 * library serves; the runtime asks it for one instance, then for the
 * dispatch interface. DllRegisterServer writes the library's registry keys
 * through vantic/registry.h:
 *
 *   HKEY_CLASSES_ROOT\CLSID\{GUID}\InprocServer32   default value: the library's path
 *   HKEY_CLASSES_ROOT\<ProgID>\CLSID                default value: {GUID}
 *
 * Strings (VnString) are UTF-16, zero-terminated, with their length in
 * bytes stored in the 4 bytes before the first character; the pointer
 * points at the first character. Every string that crosses the interface is
 * made with vn_string_alloc and freed with vn_string_free, whichever side
 * made it: the caller frees strings in results and exception records, the
 * callee never frees its arguments.
 *
 * Libraries link against libvantic (which also serves vantic/registry.h).
 * Every call comes from the runtime's VM thread.
 */
#ifndef VANTIC_AUTOMATION_H
#define VANTIC_AUTOMATION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VN_API __attribute__((visibility("default")))
#else
#define VN_API
#endif

/* A UTF-16 code unit: char16_t in C++, the same 16 bits in C. */
#ifdef __cplusplus
typedef char16_t VnChar;
#else
typedef uint16_t VnChar;
#endif

/* ---- Results ------------------------------------------------------------
 * A negative number is a failure; 0 (and other non-negative numbers) success. */
typedef int32_t VnResult;

#define VN_OK                       ((VnResult)0)
#define VN_FALSE                    ((VnResult)1)
#define VN_E_NOTIMPL                ((VnResult)0x80004001)
#define VN_E_NOINTERFACE            ((VnResult)0x80004002)
#define VN_E_POINTER                ((VnResult)0x80004003)
#define VN_E_FAIL                   ((VnResult)0x80004005)
#define VN_E_OUTOFMEMORY            ((VnResult)0x8007000E)
#define VN_E_INVALIDARG             ((VnResult)0x80070057)
#define VN_CLASS_E_NOAGGREGATION    ((VnResult)0x80040110)
#define VN_CLASS_E_CLASSNOTAVAILABLE ((VnResult)0x80040111)
#define VN_REGDB_E_CLASSNOTREG      ((VnResult)0x80040154)
#define VN_CO_E_CLASSSTRING         ((VnResult)0x800401F3)
#define VN_DISP_E_UNKNOWNINTERFACE  ((VnResult)0x80020001)
#define VN_DISP_E_MEMBERNOTFOUND    ((VnResult)0x80020003)
#define VN_DISP_E_PARAMNOTFOUND     ((VnResult)0x80020004)
#define VN_DISP_E_TYPEMISMATCH      ((VnResult)0x80020005)
#define VN_DISP_E_UNKNOWNNAME       ((VnResult)0x80020006)
#define VN_DISP_E_NONAMEDARGS       ((VnResult)0x80020007)
#define VN_DISP_E_BADVARTYPE        ((VnResult)0x80020008)
#define VN_DISP_E_EXCEPTION         ((VnResult)0x80020009)
#define VN_DISP_E_OVERFLOW          ((VnResult)0x8002000A)
#define VN_DISP_E_BADINDEX          ((VnResult)0x8002000B)
#define VN_DISP_E_UNKNOWNLCID       ((VnResult)0x8002000C)
#define VN_DISP_E_ARRAYISLOCKED     ((VnResult)0x8002000D)
#define VN_DISP_E_BADPARAMCOUNT     ((VnResult)0x8002000E)
#define VN_DISP_E_PARAMNOTOPTIONAL  ((VnResult)0x8002000F)

#define VN_SUCCEEDED(r) ((VnResult)(r) >= 0)
#define VN_FAILED(r)    ((VnResult)(r) < 0)

/* ---- Identifiers --------------------------------------------------------- */
typedef struct VnGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} VnGuid;

/* {00000000-0000-0000-C000-000000000046} */
#define VN_IID_UNKNOWN_INIT {0x00000000u, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
/* {00020400-0000-0000-C000-000000000046} */
#define VN_IID_DISPATCH_INIT {0x00020400u, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
/* {00000001-0000-0000-C000-000000000046} */
#define VN_IID_CLASSFACTORY_INIT {0x00000001u, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
/* All zeros: the interface argument of every Invoke and GetIDsOfNames. */
#define VN_IID_NULL_INIT {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}

/* Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal digits of
 * either case, braces required); VN_CO_E_CLASSSTRING for any other text.
 * `length` is the text's length in code units. */
VN_API VnResult vn_guid_from_text(const VnChar* text, uint32_t length, VnGuid* guid);
/* Writes the braced upper-case form and a terminator: 39 code units. */
VN_API void vn_guid_to_text(const VnGuid* guid, VnChar text[39]);
VN_API int vn_guid_equal(const VnGuid* a, const VnGuid* b);

/* Locales passed to GetIDsOfNames and Invoke. */
#define VN_LOCALE_USER_DEFAULT   0x400u
#define VN_LOCALE_SYSTEM_DEFAULT 0x800u

/* ---- Strings ------------------------------------------------------------- */
typedef VnChar* VnString;

/* A new string holding `length` code units of `text` (null text: that many
 * zero units); null when out of memory. */
VN_API VnString vn_string_alloc(const VnChar* text, uint32_t length);
/* Frees a string made by vn_string_alloc; null is ignored. */
VN_API void vn_string_free(VnString string);
/* Length in code units (0 for null). */
VN_API uint32_t vn_string_length(VnString string);

/* ---- Variants -------------------------------------------------------------
 * 16 bytes: the type number, three reserved words, then 8 bytes of value. */
enum {
  VN_VT_EMPTY = 0,
  VN_VT_NULL = 1,
  VN_VT_I2 = 2,
  VN_VT_I4 = 3,
  VN_VT_R4 = 4,
  VN_VT_R8 = 5,
  VN_VT_CY = 6,
  VN_VT_DATE = 7,
  VN_VT_BSTR = 8,
  VN_VT_DISPATCH = 9,
  VN_VT_ERROR = 10,
  VN_VT_BOOL = 11,
  VN_VT_VARIANT = 12,
  VN_VT_UNKNOWN = 13,
  VN_VT_I1 = 16,
  VN_VT_UI1 = 17,
  VN_VT_UI2 = 18,
  VN_VT_UI4 = 19,
  VN_VT_I8 = 20,
  VN_VT_UI8 = 21,
  VN_VT_INT = 22,
  VN_VT_UINT = 23
};

/* Booleans: true is -1, false 0. */
#define VN_VARIANT_TRUE  ((int16_t)-1)
#define VN_VARIANT_FALSE ((int16_t)0)

typedef struct VnVariant {
  uint16_t vt;
  uint16_t reserved1;
  uint16_t reserved2;
  uint16_t reserved3;
  union {
    int64_t llVal;  /* VT_I8; VT_CY: the currency, a count of 1/10000 */
    uint64_t ullVal;
    int32_t lVal;   /* VT_I4, VT_INT, VT_ERROR */
    uint32_t ulVal; /* VT_UI4, VT_UINT */
    int16_t iVal;   /* VT_I2, VT_BOOL */
    uint16_t uiVal; /* VT_UI2 */
    int8_t cVal;    /* VT_I1 */
    uint8_t bVal;   /* VT_UI1 */
    float fltVal;   /* VT_R4 */
    double dblVal;  /* VT_R8, VT_DATE (days since 30 December 1899) */
    VnString bstrVal;
    void* pointer;  /* VT_DISPATCH, VT_UNKNOWN: the interface */
  } value;
} VnVariant;

/* Sets the variant to VT_EMPTY (not freeing anything). */
VN_API void vn_variant_init(VnVariant* variant);
/* Frees what the variant owns (a string, a reference to an interface) and
 * sets it to VT_EMPTY. */
VN_API VnResult vn_variant_clear(VnVariant* variant);
/* A copy that owns its own string (or reference); `target` is cleared first. */
VN_API VnResult vn_variant_copy(VnVariant* target, const VnVariant* source);

/* ---- Interfaces ---------------------------------------------------------- */
typedef struct VnUnknown VnUnknown;
typedef struct VnDispatch VnDispatch;
typedef struct VnClassFactory VnClassFactory;

typedef struct VnUnknownTable {
  VnResult (*QueryInterface)(void* self, const VnGuid* iid, void** object);
  uint32_t (*AddRef)(void* self);
  uint32_t (*Release)(void* self);
} VnUnknownTable;

struct VnUnknown {
  const VnUnknownTable* table;
};

/* Flags of Invoke. */
#define VN_DISPATCH_METHOD         0x1
#define VN_DISPATCH_PROPERTYGET    0x2
#define VN_DISPATCH_PROPERTYPUT    0x4
#define VN_DISPATCH_PROPERTYPUTREF 0x8

/* The identifier of the named argument that holds a property's new value. */
#define VN_DISPID_PROPERTYPUT (-3)
#define VN_DISPID_UNKNOWN (-1)

/* Arguments of Invoke. `args` runs from the last parameter to the first:
 * args[argCount - 1] is the first parameter. Named arguments come first in
 * `args` and their identifiers are in `namedArgs`. */
typedef struct VnDispParams {
  VnVariant* args;
  int32_t* namedArgs;
  uint32_t argCount;
  uint32_t namedArgCount;
} VnDispParams;

/* Filled by a server whose member raised an exception (Invoke returns
 * VN_DISP_E_EXCEPTION). Give either `code` (non-zero) or `scode`. */
typedef struct VnExcepInfo {
  uint16_t code;
  uint16_t reserved;
  VnString source;
  VnString description;
  VnString helpFile;
  uint32_t helpContext;
  void* reserved2;
  VnResult (*deferredFill)(struct VnExcepInfo* info);
  VnResult scode;
} VnExcepInfo;

typedef struct VnDispatchTable {
  VnResult (*QueryInterface)(void* self, const VnGuid* iid, void** object);
  uint32_t (*AddRef)(void* self);
  uint32_t (*Release)(void* self);
  /* Type information is not offered through this interface: both give
   * VN_E_NOTIMPL in every server the runtime uses. */
  VnResult (*GetTypeInfoCount)(void* self, uint32_t* count);
  VnResult (*GetTypeInfo)(void* self, uint32_t index, uint32_t locale, void** info);
  /* Member numbers for `count` names (the first is the member, the rest its
   * named arguments); VN_DISP_E_UNKNOWNNAME when one is not known, its
   * number then VN_DISPID_UNKNOWN. */
  VnResult (*GetIDsOfNames)(void* self, const VnGuid* iid, const VnChar* const* names, uint32_t count,
                            uint32_t locale, int32_t* ids);
  /* `result`, `exception` and `argumentError` may be null. */
  VnResult (*Invoke)(void* self, int32_t member, const VnGuid* iid, uint32_t locale, uint16_t flags,
                     VnDispParams* params, VnVariant* result, VnExcepInfo* exception,
                     uint32_t* argumentError);
} VnDispatchTable;

struct VnDispatch {
  const VnDispatchTable* table;
};

typedef struct VnClassFactoryTable {
  VnResult (*QueryInterface)(void* self, const VnGuid* iid, void** object);
  uint32_t (*AddRef)(void* self);
  uint32_t (*Release)(void* self);
  /* `outer` is always null here: aggregation is not offered. */
  VnResult (*CreateInstance)(void* self, VnUnknown* outer, const VnGuid* iid, void** object);
  VnResult (*LockServer)(void* self, int lock);
} VnClassFactoryTable;

struct VnClassFactory {
  const VnClassFactoryTable* table;
};

/* The two exports of a server library. */
typedef VnResult (*VnGetClassObjectFunction)(const VnGuid* clsid, const VnGuid* iid, void** object);
typedef VnResult (*VnRegisterServerFunction)(void);
#define VN_GET_CLASS_OBJECT_NAME "DllGetClassObject"
#define VN_REGISTER_SERVER_NAME "DllRegisterServer"

#ifdef __cplusplus
}
#endif

#endif /* VANTIC_AUTOMATION_H */
