// The types of the language and how their values occupy cells.
//
// Every variable lives in cells (global data, stack slots or allocated
// blocks); a scalar takes one cell, an array or a structure takes the cells
// of its parts in order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

namespace vantic::compiler {

enum class TypeKind : uint8_t {
  Int,
  Char,
  Float,
  String,
  Void,
  Any,       // a built-in result whose type is only known at run time
  Pointer,   // an address held in an int cell
  Array,
  Struct,
  Function,  // a function's start, held in an int cell
};

struct Type;

struct StructField {
  std::u16string_view name;
  const Type* type = nullptr;
  int32_t offset = 0;  // in cells from the start of the structure
};

struct StructDef {
  std::u16string_view name;
  std::vector<StructField> fields;
  int32_t cells = 0;
  bool complete = false;

  const StructField* field(std::u16string_view fieldName) const {
    for (const StructField& f : fields) {
      if (f.name == fieldName) return &f;
    }
    return nullptr;
  }
};

struct Signature {
  const Type* result = nullptr;
  std::vector<const Type*> params;
};

struct Type {
  TypeKind kind = TypeKind::Int;
  const Type* element = nullptr;        // Pointer, Array
  int32_t length = 0;                   // Array
  const StructDef* record = nullptr;    // Struct
  const Signature* signature = nullptr; // Function
  int32_t cells = 1;                    // cells one value occupies

  bool isScalar() const { return kind <= TypeKind::String; }
  bool isNumber() const { return kind <= TypeKind::Float; }
  // Held in one int cell and used as an integer by the machine.
  bool isAddressLike() const { return kind == TypeKind::Pointer || kind == TypeKind::Function; }
  // A value that fits in one cell.
  bool isSingleCell() const { return kind != TypeKind::Array && kind != TypeKind::Struct && kind != TypeKind::Void; }
};

// The machine's type code (0 to 3) of a one-cell type.
uint8_t cellTypeCode(const Type* type);
// The cell type codes of every cell of a value of this type, appended.
void appendCellTypes(const Type* type, std::vector<uint8_t>& out);
// Whether two signatures take and give the same types.
bool sameSignature(const Signature* a, const Signature* b);

class TypeTable {
 public:
  TypeTable();
  const Type* intType() const { return &int_; }
  const Type* charType() const { return &char_; }
  const Type* floatType() const { return &float_; }
  const Type* stringType() const { return &string_; }
  const Type* voidType() const { return &void_; }
  const Type* anyType() const { return &any_; }

  const Type* pointerTo(const Type* element);
  const Type* arrayOf(const Type* element, int32_t length);
  const Type* structType(StructDef* record);
  const Type* functionType(Signature signature);
  StructDef* newStruct(std::u16string_view name);

 private:
  Type int_, char_, float_, string_, void_, any_;
  std::deque<Type> types_;
  std::deque<StructDef> structs_;
  std::deque<Signature> signatures_;
  std::map<const Type*, const Type*> pointers_;
  std::map<std::pair<const Type*, int32_t>, const Type*> arrays_;
  std::map<const StructDef*, const Type*> structTypes_;
  // Function types by their result followed by their parameter types.
  std::map<std::vector<const Type*>, const Type*> functionTypes_;
};

// Spells a type for messages ("int", "string*", "struct Point").
std::u16string typeName(const Type* type);

}  // namespace vantic::compiler
