/*
 * Creates the language's derived types and keeps exactly one object per pointer element, array
 * element and length, structure record, or result-and-parameter list. Pointer equality therefore
 * stands for type equality throughout the compiler. All created objects live in deques, which keep
 * existing elements in place when they grow, so the returned pointers stay valid for the table's
 * lifetime. Cell layouts flatten arrays and structures into one machine type code per cell, in
 * order.
 */
#include "compiler/types.h"

#include <string>

#include "vm/value.h"

namespace vantic::compiler {

// Pointer, Function, Any and every other kind not listed here get the int code, so addresses are
// stored as int cells.
uint8_t cellTypeCode(const Type* type) {
  switch (type->kind) {
    case TypeKind::Char: return vtChar;
    case TypeKind::Float: return vtFloat;
    case TypeKind::String: return vtString;
    default: return vtInt;
  }
}

// Recurses in field and element order. For example, struct { int a; char b[2]; } appends int,
// char, char. An array of length 0 appends nothing.
void appendCellTypes(const Type* type, std::vector<uint8_t>& out) {
  switch (type->kind) {
    case TypeKind::Array:
      for (int32_t i = 0; i < type->length; ++i) appendCellTypes(type->element, out);
      return;
    case TypeKind::Struct:
      for (const StructField& f : type->record->fields) appendCellTypes(f.type, out);
      return;
    default:
      out.push_back(cellTypeCode(type));
  }
}

// Parameters are compared by pointer, which is correct only because TypeTable creates each type
// once. Two null signatures are equal; one null signature never equals a non-null one.
bool sameSignature(const Signature* a, const Signature* b) {
  if (a == b) return true;
  if (!a || !b || a->result != b->result || a->params.size() != b->params.size()) return false;
  for (size_t i = 0; i < a->params.size(); ++i) {
    if (a->params[i] != b->params[i]) return false;
  }
  return true;
}

// The scalar types are plain members, not deque entries. Void is the only kind with 0 cells; all
// the others keep the default of 1.
TypeTable::TypeTable() {
  int_.kind = TypeKind::Int;
  char_.kind = TypeKind::Char;
  float_.kind = TypeKind::Float;
  string_.kind = TypeKind::String;
  void_.kind = TypeKind::Void;
  void_.cells = 0;
  any_.kind = TypeKind::Any;
}

const Type* TypeTable::pointerTo(const Type* element) {
  auto it = pointers_.find(element);
  if (it != pointers_.end()) return it->second;
  Type& t = types_.emplace_back();
  t.kind = TypeKind::Pointer;
  t.element = element;
  pointers_[element] = &t;
  return &t;
}

// For example, arrayOf(int, 4) has 4 cells, and arrayOf of that with length 3 has 12. The product
// is formed in 64 bits and then narrowed to 32.
const Type* TypeTable::arrayOf(const Type* element, int32_t length) {
  auto key = std::make_pair(element, length);
  auto it = arrays_.find(key);
  if (it != arrays_.end()) return it->second;
  Type& t = types_.emplace_back();
  t.kind = TypeKind::Array;
  t.element = element;
  t.length = length;
  t.cells = int32_t(int64_t(element->cells) * length);  // callers bound the size
  arrays_[key] = &t;
  return &t;
}

StructDef* TypeTable::newStruct(std::u16string_view name) {
  StructDef& s = structs_.emplace_back();
  s.name = name;
  return &s;
}

// A structure's type may be requested before its fields are known. Each call copies the record's
// current cell count into the cached type, so a type fetched early shows 0 cells until structType
// is called again after the record is filled.
const Type* TypeTable::structType(StructDef* record) {
  auto it = structTypes_.find(record);
  if (it != structTypes_.end()) {
    const_cast<Type*>(it->second)->cells = record->cells;  // completed since
    return it->second;
  }
  Type& t = types_.emplace_back();
  t.kind = TypeKind::Struct;
  t.record = record;
  t.cells = record->cells;
  structTypes_[record] = &t;
  return &t;
}

// The key lists the result first, so int f(char, float) is looked up as {int, char, float}. The
// signature is stored in signatures_ only when the key is new.
const Type* TypeTable::functionType(Signature signature) {
  std::vector<const Type*> key;
  key.reserve(signature.params.size() + 1);
  key.push_back(signature.result);
  key.insert(key.end(), signature.params.begin(), signature.params.end());
  auto it = functionTypes_.find(key);
  if (it != functionTypes_.end()) return it->second;
  Signature& s = signatures_.emplace_back(std::move(signature));
  Type& t = types_.emplace_back();
  t.kind = TypeKind::Function;
  t.signature = &s;
  functionTypes_.emplace(std::move(key), &t);
  return &t;
}

// Names nest outward. A pointer to an array of three ints prints "int[3]*". Function types print
// only their result and "(*)()", so functions with different parameters share a name.
std::u16string typeName(const Type* type) {
  switch (type->kind) {
    case TypeKind::Int: return u"int";
    case TypeKind::Char: return u"char";
    case TypeKind::Float: return u"float";
    case TypeKind::String: return u"string";
    case TypeKind::Void: return u"void";
    case TypeKind::Any: return u"any";
    case TypeKind::Pointer: return typeName(type->element) + u"*";
    case TypeKind::Array: {
      std::u16string n = typeName(type->element) + u"[";
      for (char c : std::to_string(type->length)) n += char16_t(c);
      return n + u"]";
    }
    case TypeKind::Struct: return u"struct " + std::u16string(type->record->name);
    case TypeKind::Function: return typeName(type->signature->result) + u"(*)()";
  }
  return u"?";
}

}  // namespace vantic::compiler
