// The handler table: one entry per opcode code, filled from the handler
// lists so that no code can be left without an entry by mistake.
#include <array>

#include "vm/opcode_handlers.h"

namespace vantic {
namespace {

constexpr std::array<OpcodeHandler, kOpcodeCount> buildTable() {
  std::array<OpcodeHandler, kOpcodeCount> table{};
  for (auto& entry : table) entry = opcodes::opWithoutHandler;
#define VANTIC_SET_HANDLER(name) table[name] = opcodes::op##name;
  VANTIC_DATA_OPCODES(VANTIC_SET_HANDLER)
  VANTIC_CONTROL_OPCODES(VANTIC_SET_HANDLER)
#undef VANTIC_SET_HANDLER
  return table;
}

}  // namespace

const std::array<OpcodeHandler, kOpcodeCount> kOpcodeHandlers = buildTable();

}  // namespace vantic
