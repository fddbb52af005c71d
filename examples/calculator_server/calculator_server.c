/*
 * vncalc: a sample in-process automation server for Vantic applets.
 *
 * Class "Vantic.Calculator", {6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}.
 * DllRegisterServer records the library in the device registry; applets
 * then create the object with com_create("Vantic.Calculator", &object).
 *
 * Properties (read and write):
 *   Number    VT_R8    any number may be written
 *   Text      VT_BSTR  only text may be written
 *   Currency  VT_CY    a currency, or a number of whole units
 *   Date      VT_DATE  a date, or a number of days
 * Methods (arguments as the applet appends them, last first):
 *   Add(a, b)         a + b as VT_R8 (numbers)
 *   Concat(a, b)      the two texts joined (numbers are written out)
 *   Fail()            raises an exception with code 5 and no description
 *   Raise(code, text) raises an exception with that code and description
 *   Describe(...)     the arguments as received, "type:value" each, in the
 *                     order of the argument array, separated by spaces
 *   Make(type, value) a variant of that type made from the number
 */
#define _GNU_SOURCE /* dladdr */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#include "vantic/automation.h"
#include "vantic/registry.h"

#define EXPORT __attribute__((visibility("default")))

/* Must agree with the text form in CLSID_KEY and the CLSID value written at registration.
   DllGetClassObject compares requests against this value, while registration writes the text. */
static const VnGuid kClassId = {0x6B1A3F52u, 0x0C7E, 0x4D8B, {0x9A, 0x21, 0x5E, 0x3C, 0x7B, 0x9D, 0x0F, 0x14}};
static const VnGuid kIidUnknown = VN_IID_UNKNOWN_INIT;
static const VnGuid kIidDispatch = VN_IID_DISPATCH_INIT;
static const VnGuid kIidClassFactory = VN_IID_CLASSFACTORY_INIT;

/* IDs 1 to 4 must stay contiguous because calcInvoke treats exactly that range as properties.
   Methods start at 10, so a new property does not collide with them. */
enum {
  ID_NUMBER = 1,
  ID_TEXT,
  ID_CURRENCY,
  ID_DATE,
  ID_ADD = 10,
  ID_CONCAT,
  ID_FAIL,
  ID_RAISE,
  ID_DESCRIBE,
  ID_MAKE,
};

/* Looked up case-insensitively by calcIdsOfNames. The scan does not stop at a match, so a name
   listed twice resolves to the later entry. */
static const struct {
  const char* name;
  int32_t id;
} kMembers[] = {
    {"Number", ID_NUMBER}, {"Text", ID_TEXT},       {"Currency", ID_CURRENCY}, {"Date", ID_DATE},
    {"Add", ID_ADD},       {"Concat", ID_CONCAT},   {"Fail", ID_FAIL},         {"Raise", ID_RAISE},
    {"Describe", ID_DESCRIBE}, {"Make", ID_MAKE},
};

/* ---- Texts ---------------------------------------------------------------- */

/* A growing UTF-16 text. */
typedef struct {
  VnChar* units;
  uint32_t length;
  uint32_t capacity;
} Text;

/* Grows to twice the needed size, which keeps one spare unit. For example, length 3 plus 5 units
   needs 9, so capacity becomes 18. When realloc fails, the old buffer and length stay as they were
   and 0 is returned. */
static int textAppend(Text* t, const VnChar* units, uint32_t count) {
  if (t->length + count + 1 > t->capacity) {
    uint32_t capacity = (t->length + count + 1) * 2;
    VnChar* grown = realloc(t->units, capacity * sizeof(VnChar));
    if (!grown) return 0;
    t->units = grown;
    t->capacity = capacity;
  }
  memcpy(t->units + t->length, units, count * sizeof(VnChar));
  t->length += count;
  return 1;
}

static int textAppendAscii(Text* t, const char* ascii) {
  VnChar units[64];
  uint32_t n = 0;
  while (*ascii && n < 64) units[n++] = (VnChar)(unsigned char)*ascii++;
  return textAppend(t, units, n);
}

/* Frees the buffer whether or not the allocation succeeds, so the caller only needs to check the
   returned string. */
static VnString textTake(Text* t) {
  VnString s = vn_string_alloc(t->units, t->length);
  free(t->units);
  t->units = NULL;
  return s;
}

/* Folds only ASCII A-Z. The final check requires name to end where ascii ends, so "Adds" does not
   match "Add". */
static int sameNameNoCase(const VnChar* name, const char* ascii) {
  for (; *ascii; ++name, ++ascii) {
    VnChar a = *name, b = (VnChar)(unsigned char)*ascii;
    if (a >= 'A' && a <= 'Z') a = (VnChar)(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = (VnChar)(b - 'A' + 'a');
    if (a != b) return 0;
  }
  return *name == 0;
}

/* ---- Values --------------------------------------------------------------- */

/* The number a variant holds; 0 when it holds none. */
static int numberOf(const VnVariant* v, double* out) {
  /* Currency is stored in ten-thousandths, so llVal 15000 reads as 1.5. Booleans yield their
     stored short value and dates their day count. */
  switch (v->vt) {
    case VN_VT_I2: case VN_VT_BOOL: *out = v->value.iVal; return 1;
    case VN_VT_I4: case VN_VT_INT: case VN_VT_ERROR: *out = v->value.lVal; return 1;
    case VN_VT_UI4: case VN_VT_UINT: *out = v->value.ulVal; return 1;
    case VN_VT_UI1: *out = v->value.bVal; return 1;
    case VN_VT_UI2: *out = v->value.uiVal; return 1;
    case VN_VT_I1: *out = v->value.cVal; return 1;
    case VN_VT_R4: *out = v->value.fltVal; return 1;
    case VN_VT_R8: case VN_VT_DATE: *out = v->value.dblVal; return 1;
    case VN_VT_CY: *out = (double)v->value.llVal / 10000.0; return 1;
    default: return 0;
  }
}

/* Appends the variant's value as text; 0 when it has none. */
static int appendValue(Text* t, const VnVariant* v) {
  char ascii[64];
  switch (v->vt) {
    /* Texts are appended as they are. Currency is written as the raw scaled integer, so 1.5 prints
       as 15000. Floating types use up to 15 significant digits, and other numeric types are
       rounded to a whole number by "%.0f". */
    case VN_VT_BSTR: return textAppend(t, v->value.bstrVal, vn_string_length(v->value.bstrVal));
    case VN_VT_CY: snprintf(ascii, sizeof ascii, "%lld", (long long)v->value.llVal); break;
    case VN_VT_R4: case VN_VT_R8: case VN_VT_DATE: {
      double d = 0;
      numberOf(v, &d);
      snprintf(ascii, sizeof ascii, "%.15g", d);
      break;
    }
    default: {
      double d = 0;
      if (!numberOf(v, &d)) return 0;
      snprintf(ascii, sizeof ascii, "%.0f", d);
    }
  }
  return textAppendAscii(t, ascii);
}

static void setDouble(VnVariant* v, uint16_t vt, double d) {
  vn_variant_init(v);
  v->vt = vt;
  v->value.dblVal = d;
}

/* ---- The calculator object ---------------------------------------------- */

typedef struct {
  VnDispatch dispatch; /* first: the object is its own dispatch interface */
  /* Starts at 1 in factoryCreateInstance; calcRelease frees the text and the object when it
     reaches 0. */
  uint32_t references;
  double number;
  VnString text;
  int64_t currency;
  double date;
} Calculator;

/* Incremented on each creation and decremented on each free; VnCalculatorObjects reports it. */
static int liveObjects;

static VnResult calcQueryInterface(void* self, const VnGuid* iid, void** object) {
  if (!object) return VN_E_POINTER;
  *object = NULL;
  /* Only IUnknown and IDispatch are served, both by the same pointer because dispatch is the first
     member. Each success adds a reference that the caller must release. */
  if (!vn_guid_equal(iid, &kIidUnknown) && !vn_guid_equal(iid, &kIidDispatch)) return VN_E_NOINTERFACE;
  Calculator* c = self;
  ++c->references;
  *object = c;
  return VN_OK;
}

static uint32_t calcAddRef(void* self) { return ++((Calculator*)self)->references; }

static uint32_t calcRelease(void* self) {
  Calculator* c = self;
  uint32_t left = --c->references;
  /* The text is freed together with the object, so a returned 0 means self must no longer be
     touched. */
  if (left == 0) {
    vn_string_free(c->text);
    free(c);
    --liveObjects;
  }
  return left;
}

/* No type information is offered, so callers must resolve names through calcIdsOfNames. */
static VnResult calcTypeInfoCount(void* self, uint32_t* count) {
  (void)self;
  if (count) *count = 0;
  return VN_E_NOTIMPL;
}

static VnResult calcTypeInfo(void* self, uint32_t index, uint32_t locale, void** info) {
  (void)self, (void)index, (void)locale;
  if (info) *info = NULL;
  return VN_E_NOTIMPL;
}

static VnResult calcIdsOfNames(void* self, const VnGuid* iid, const VnChar* const* names, uint32_t count,
                               uint32_t locale, int32_t* ids) {
  (void)self, (void)iid, (void)locale;
  if (!names || !ids || count == 0) return VN_E_INVALIDARG;
  VnResult result = VN_OK;
  for (uint32_t i = 0; i < count; ++i) {
    ids[i] = VN_DISPID_UNKNOWN;
    /* Only names[0] is a member name; later entries are named-argument names, which no member
       accepts. Those stay unknown and make the call report VN_DISP_E_UNKNOWNNAME, while ids[0] is
       still resolved. */
    if (i > 0) { /* the calculator's members have no named arguments */
      result = VN_DISP_E_UNKNOWNNAME;
      continue;
    }
    for (size_t m = 0; m < sizeof kMembers / sizeof kMembers[0]; ++m)
      if (sameNameNoCase(names[0], kMembers[m].name)) ids[0] = kMembers[m].id;
    if (ids[0] == VN_DISPID_UNKNOWN) result = VN_DISP_E_UNKNOWNNAME;
  }
  return result;
}

static VnResult raise(VnExcepInfo* exception, uint16_t code, const VnChar* text, uint32_t length) {
  if (exception) {
    /* Clears the whole record so unset fields read as zero. The description stays unset when
       length is 0, which is how Fail reports code 5 without one. The return value tells the caller
       to read the record. */
    memset(exception, 0, sizeof *exception);
    exception->code = code;
    exception->source = vn_string_alloc(u"Vantic.Calculator", 17);
    if (length) exception->description = vn_string_alloc(text, length);
  }
  return VN_DISP_E_EXCEPTION;
}

/* Type mismatch at argument `at` of the array. */
static VnResult mismatch(uint32_t* argumentError, uint32_t at) {
  if (argumentError) *argumentError = at;
  return VN_DISP_E_TYPEMISMATCH;
}

static VnResult getProperty(Calculator* c, int32_t member, VnVariant* result) {
  VnVariant ignored;
  /* With no result variant, the value is still built in a local and cleared afterwards, so the
     text copy does not leak. */
  if (!result) result = &ignored;
  vn_variant_init(result);
  switch (member) {
    case ID_NUMBER: setDouble(result, VN_VT_R8, c->number); break;
    case ID_DATE: setDouble(result, VN_VT_DATE, c->date); break;
    case ID_CURRENCY:
      result->vt = VN_VT_CY;
      result->value.llVal = c->currency;
      break;
    case ID_TEXT:
      result->vt = VN_VT_BSTR;
      /* Hands out a fresh copy that the caller owns; the object keeps its own text. */
      result->value.bstrVal = vn_string_alloc(c->text, vn_string_length(c->text));
      if (!result->value.bstrVal) return VN_E_OUTOFMEMORY;
      break;
    default: return VN_DISP_E_MEMBERNOTFOUND;
  }
  if (result == &ignored) vn_variant_clear(&ignored);
  return VN_OK;
}

static VnResult putProperty(Calculator* c, int32_t member, const VnVariant* value, uint32_t* argumentError) {
  double number = 0;
  switch (member) {
    case ID_NUMBER:
      if (!numberOf(value, &number)) return mismatch(argumentError, 0);
      c->number = number;
      return VN_OK;
    case ID_DATE:
      if (!numberOf(value, &number)) return mismatch(argumentError, 0);
      c->date = number;
      return VN_OK;
    case ID_CURRENCY:
      /* A currency variant is stored unscaled, while a plain number is scaled by 10000, so 2.5
         becomes 25000. */
      if (value->vt == VN_VT_CY) {
        c->currency = value->value.llVal;
        return VN_OK;
      }
      if (!numberOf(value, &number)) return mismatch(argumentError, 0);
      /* The limit of 9.2e14 keeps the product by 10000 within int64, whose maximum is about
         9.22e18. */
      if (number > 9.2e14 || number < -9.2e14) return VN_DISP_E_OVERFLOW;
      c->currency = (int64_t)(number * 10000.0);
      return VN_OK;
    case ID_TEXT: {
      if (value->vt != VN_VT_BSTR) return mismatch(argumentError, 0);
      /* The copy is made before the old text is freed, so a failed allocation leaves the property
         unchanged. */
      VnString copy = vn_string_alloc(value->value.bstrVal, vn_string_length(value->value.bstrVal));
      if (!copy) return VN_E_OUTOFMEMORY;
      vn_string_free(c->text);
      c->text = copy;
      return VN_OK;
    }
    default: return VN_DISP_E_MEMBERNOTFOUND;
  }
}

static VnResult describe(const VnDispParams* params, VnVariant* result) {
  Text t = {0};
  char ascii[16];
  /* Walks the array in stored order, which is last argument first. Each entry is the type number,
     a colon and the value. A value that appendValue cannot write leaves just "type:", and an
     allocation failure stops the loop with the text built so far. */
  for (uint32_t i = 0; i < params->argCount; ++i) {
    snprintf(ascii, sizeof ascii, "%s%u:", i ? " " : "", (unsigned)params->args[i].vt);
    if (!textAppendAscii(&t, ascii)) break;
    appendValue(&t, &params->args[i]);
  }
  VnString s = textTake(&t);
  if (!s) return VN_E_OUTOFMEMORY;
  if (result) {
    result->vt = VN_VT_BSTR;
    result->value.bstrVal = s;
  } else {
    vn_string_free(s);
  }
  return VN_OK;
}

static VnResult make(const VnDispParams* params, VnVariant* result, uint32_t* argumentError) {
  double type = 0, value = 0;
  if (params->argCount != 2) return VN_DISP_E_BADPARAMCOUNT;
  /* args[1] is the type, the first argument in the applet, and args[0] is the value. The type is
     truncated to 16 bits. */
  if (!numberOf(&params->args[1], &type)) return mismatch(argumentError, 1);
  if (!numberOf(&params->args[0], &value)) return mismatch(argumentError, 0);
  if (!result) return VN_OK;
  vn_variant_init(result);
  result->vt = (uint16_t)type;
  /* Integer types take the truncated whole part, while floating types keep the fraction. For
     example, 3.9 gives 3 as I4 but 3.9 as R8. */
  int64_t whole = (int64_t)value;
  switch (result->vt) {
    case VN_VT_I2: result->value.iVal = (int16_t)whole; break;
    case VN_VT_BOOL: result->value.iVal = whole ? VN_VARIANT_TRUE : VN_VARIANT_FALSE; break;
    case VN_VT_I4: case VN_VT_INT: case VN_VT_ERROR: result->value.lVal = (int32_t)whole; break;
    case VN_VT_UI4: case VN_VT_UINT: result->value.ulVal = (uint32_t)whole; break;
    case VN_VT_UI1: result->value.bVal = (uint8_t)whole; break;
    case VN_VT_UI2: result->value.uiVal = (uint16_t)whole; break;
    case VN_VT_I1: result->value.cVal = (int8_t)whole; break;
    case VN_VT_I8: case VN_VT_CY: result->value.llVal = whole; break;
    case VN_VT_R4: result->value.fltVal = (float)value; break;
    case VN_VT_R8: case VN_VT_DATE: result->value.dblVal = value; break;
    case VN_VT_EMPTY: case VN_VT_NULL: break;
    /* An unsupported type leaves the result empty and reports a bad variant type. */
    default: result->vt = VN_VT_EMPTY; return VN_DISP_E_BADVARTYPE;
  }
  return VN_OK;
}

static VnResult callMethod(int32_t member, const VnDispParams* params, VnVariant* result, VnExcepInfo* exception,
                           uint32_t* argumentError) {
  /* Arguments arrive last first, so Add(2, 3) has args[1] = 2 and args[0] = 3. A mismatch reports
     the array index, not the applet's position. */
  const VnVariant* args = params->args;
  uint32_t count = params->argCount;
  switch (member) {
    case ID_ADD: {
      double a = 0, b = 0;
      if (count != 2) return VN_DISP_E_BADPARAMCOUNT;
      if (!numberOf(&args[1], &a)) return mismatch(argumentError, 1);
      if (!numberOf(&args[0], &b)) return mismatch(argumentError, 0);
      if (result) setDouble(result, VN_VT_R8, a + b);
      return VN_OK;
    }
    case ID_CONCAT: {
      Text t = {0};
      if (count != 2) return VN_DISP_E_BADPARAMCOUNT;
      /* Each early return frees the partly built buffer because textTake has not yet taken it. */
      if (!appendValue(&t, &args[1])) {
        free(t.units);
        return mismatch(argumentError, 1);
      }
      if (!appendValue(&t, &args[0])) {
        free(t.units);
        return mismatch(argumentError, 0);
      }
      VnString s = textTake(&t);
      if (!s) return VN_E_OUTOFMEMORY;
      if (result) {
        vn_variant_init(result);
        result->vt = VN_VT_BSTR;
        result->value.bstrVal = s;
      } else {
        vn_string_free(s);
      }
      return VN_OK;
    }
    case ID_FAIL:
      if (count != 0) return VN_DISP_E_BADPARAMCOUNT;
      return raise(exception, 5, NULL, 0);
    case ID_RAISE: {
      double code = 0;
      if (count != 2) return VN_DISP_E_BADPARAMCOUNT;
      if (!numberOf(&args[1], &code)) return mismatch(argumentError, 1);
      if (args[0].vt != VN_VT_BSTR) return mismatch(argumentError, 0);
      /* The code is truncated to 16 bits. An empty text gives an exception with no description. */
      return raise(exception, (uint16_t)code, args[0].value.bstrVal, vn_string_length(args[0].value.bstrVal));
    }
    case ID_DESCRIBE: return describe(params, result);
    case ID_MAKE: return make(params, result, argumentError);
    default: return VN_DISP_E_MEMBERNOTFOUND;
  }
}

static VnResult calcInvoke(void* self, int32_t member, const VnGuid* iid, uint32_t locale, uint16_t flags,
                           VnDispParams* params, VnVariant* result, VnExcepInfo* exception, uint32_t* argumentError) {
  (void)iid, (void)locale;
  Calculator* c = self;
  /* A null params is treated as zero arguments, so the checks below can read it. */
  VnDispParams none = {NULL, NULL, 0, 0};
  if (!params) params = &none;
  /* True only for the property IDs 1 to 4. */
  int property = member >= ID_NUMBER && member <= ID_DATE;
  if (flags & VN_DISPATCH_PROPERTYPUT) {
    if (!property) return VN_DISP_E_MEMBERNOTFOUND;
    /* A put must carry exactly one argument, named with the property-put ID; any other shape is
       rejected before the value is examined. */
    if (params->argCount != 1 || params->namedArgCount != 1 || params->namedArgs[0] != VN_DISPID_PROPERTYPUT)
      return VN_DISP_E_PARAMNOTFOUND;
    return putProperty(c, member, &params->args[0], argumentError);
  }
  /* Outside puts, no member accepts named arguments. */
  if (params->namedArgCount) return VN_DISP_E_NONAMEDARGS;
  if (property) {
    /* A property is readable only with the get flag and no arguments; methods need the method
       flag. */
    if (!(flags & VN_DISPATCH_PROPERTYGET)) return VN_DISP_E_MEMBERNOTFOUND;
    if (params->argCount) return VN_DISP_E_BADPARAMCOUNT;
    return getProperty(c, member, result);
  }
  if (!(flags & VN_DISPATCH_METHOD)) return VN_DISP_E_MEMBERNOTFOUND;
  return callMethod(member, params, result, exception, argumentError);
}

/* Positional initializers follow VnDispatchTable's field order, so this order must match it. */
static const VnDispatchTable kCalculatorTable = {
    calcQueryInterface, calcAddRef, calcRelease, calcTypeInfoCount, calcTypeInfo, calcIdsOfNames, calcInvoke,
};

/* ---- The class object ------------------------------------------------------ */

static VnResult factoryQueryInterface(void* self, const VnGuid* iid, void** object) {
  if (!object) return VN_E_POINTER;
  *object = NULL;
  /* Hands back the static factory itself for IUnknown or the class-factory interface. */
  if (!vn_guid_equal(iid, &kIidUnknown) && !vn_guid_equal(iid, &kIidClassFactory)) return VN_E_NOINTERFACE;
  *object = self;
  return VN_OK;
}

/* The class object is static: references are not counted. */
static uint32_t factoryAddRef(void* self) {
  (void)self;
  return 2;
}

static uint32_t factoryRelease(void* self) {
  (void)self;
  return 1;
}

static VnResult factoryCreateInstance(void* self, VnUnknown* outer, const VnGuid* iid, void** object) {
  (void)self;
  if (!object) return VN_E_POINTER;
  *object = NULL;
  /* Aggregation is refused whenever an outer object is given. */
  if (outer) return VN_CLASS_E_NOAGGREGATION;
  Calculator* c = calloc(1, sizeof *c);
  if (!c) return VN_E_OUTOFMEMORY;
  c->dispatch.table = &kCalculatorTable;
  /* calcQueryInterface adds a second reference on success, and calcRelease drops the count back to
     one for the caller. When the interface is refused, that release reaches 0 and frees the
     object, so nothing leaks. */
  c->references = 1;
  ++liveObjects;
  VnResult result = calcQueryInterface(c, iid, object);
  calcRelease(c);
  return result;
}

static VnResult factoryLockServer(void* self, int lock) {
  (void)self, (void)lock;
  /* Lock requests are accepted and ignored. */
  return VN_OK;
}

static const VnClassFactoryTable kFactoryTable = {
    factoryQueryInterface, factoryAddRef, factoryRelease, factoryCreateInstance, factoryLockServer,
};
/* The single class object; every successful DllGetClassObject returns its address. */
static VnClassFactory factory = {&kFactoryTable};

/* ---- Exports ---------------------------------------------------------------- */

EXPORT VnResult DllGetClassObject(const VnGuid* clsid, const VnGuid* iid, void** object) {
  if (!object) return VN_E_POINTER;
  *object = NULL;
  /* Only this class ID is served; the interface check is left to factoryQueryInterface. */
  if (!vn_guid_equal(clsid, &kClassId)) return VN_CLASS_E_CLASSNOTAVAILABLE;
  return factoryQueryInterface(&factory, iid, object);
}

/* Objects still alive (for tests that check the reference counts). */
EXPORT int VnCalculatorObjects(void) { return liveObjects; }

/* This library's own path in UTF-16; 0 when it cannot be told. */
static int libraryPath(VnChar* out, size_t units) {
  Dl_info info;
  /* dladdr on an exported function of this library finds the file this code was loaded from. */
  if (!dladdr((void*)DllGetClassObject, &info) || !info.dli_fname) return 0;
  size_t n = 0;
  const unsigned char* p = (const unsigned char*)info.dli_fname;
  while (*p) {
    uint32_t c = *p++;
    /* Decodes UTF-8 by lead byte, which announces 1 to 3 continuation bytes, and masks the lead to
       its payload bits. For example, 0xC3 0xA9 gives 0x03 << 6 | 0x29 = 0xE9. A byte that is not a
       continuation ends the gather early. */
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) c &= 0x3Fu >> more;
    while (more-- > 0 && (*p & 0xC0) == 0x80) c = c << 6 | (*p++ & 0x3Fu);
    /* Code points above 0xFFFF become a surrogate pair; U+1F600 gives 0xD83D then 0xDE00. */
    if (c >= 0x10000) {
      /* Both bounds checks leave room for the terminator, so a path that does not fit fails
         instead of being cut. */
      if (n + 2 >= units) return 0;
      c -= 0x10000;
      out[n++] = (VnChar)(0xD800 + (c >> 10));
      out[n++] = (VnChar)(0xDC00 + (c & 0x3FF));
    } else {
      if (n + 1 >= units) return 0;
      out[n++] = (VnChar)c;
    }
  }
  out[n] = 0;
  return 1;
}

/* The braced class ID in text form; the ProgID's CLSID value below repeats it, and both must agree
   with kClassId. */
#define CLSID_KEY u"CLSID\\{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}"

EXPORT VnResult DllRegisterServer(void) {
  VnChar path[4096];
  if (!libraryPath(path, sizeof path / sizeof path[0])) return VN_E_FAIL;
  /* Results are ORed, so every key is still written after a failure, and any nonzero status fails
     the whole call. */
  int32_t status = 0;
  status |= vn_reg_set_text(VN_HKEY_CLASSES_ROOT, CLSID_KEY, NULL, u"Vantic Calculator");
  status |= vn_reg_set_text(VN_HKEY_CLASSES_ROOT, CLSID_KEY u"\\InprocServer32", NULL, path);
  status |= vn_reg_set_text(VN_HKEY_CLASSES_ROOT, CLSID_KEY u"\\ProgID", NULL, u"Vantic.Calculator");
  status |= vn_reg_set_text(VN_HKEY_CLASSES_ROOT, u"Vantic.Calculator", NULL, u"Vantic Calculator");
  status |= vn_reg_set_text(VN_HKEY_CLASSES_ROOT, u"Vantic.Calculator\\CLSID", NULL,
                            u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}");
  return status == 0 ? VN_OK : VN_E_FAIL;
}

EXPORT VnResult DllUnregisterServer(void) {
  /* Deletion results are not checked; the call reports success either way. */
  vn_reg_delete_key(VN_HKEY_CLASSES_ROOT, CLSID_KEY);
  vn_reg_delete_key(VN_HKEY_CLASSES_ROOT, u"Vantic.Calculator");
  return VN_OK;
}
