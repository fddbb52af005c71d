// The conversions between the applet's cells and variants.
#pragma once

#include <cstdint>
#include <optional>

#include "vantic/automation.h"
#include "vm/value.h"

namespace vantic {

class Machine;

// A property's new value from the cell's type: int VT_INT, char VT_I1 (low 8
// bits), float VT_R8, string VT_BSTR; none for any other type.
std::optional<VnVariant> variantForPut(const Value& cell);

// An argument by the requested type number, from the payload of the cell at
// `address` whatever its type (6 reads two cells: high, then low 32 bits);
// none for an unknown type or a cell that cannot be read.
std::optional<VnVariant> variantForArgument(Machine& machine, int32_t type, uint32_t address);

// True when the variant's type is one that converts to cells.
bool convertibleVariant(const VnVariant& variant);

// Writes the variant into the cells at `address` (VT_CY: two cells, high
// part first). False when its type does not convert or a write failed.
bool storeVariant(Machine& machine, const VnVariant& variant, uint32_t address);

}  // namespace vantic
