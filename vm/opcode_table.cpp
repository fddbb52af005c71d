// The handler table: one entry per opcode, generated from the opcode list,
// so that no code can be left without an entry.
#include <array>

#include "vm/opcode_handlers.h"

namespace vantic {

#define VANTIC_HANDLER_ENTRY_Handler(name) opcodes::op##name
#define VANTIC_HANDLER_ENTRY_NoHandler(name) opcodes::opWithoutHandler
#define VANTIC_HANDLER_ENTRY(name, operand, handler, label) VANTIC_HANDLER_ENTRY_##handler(name),
const std::array<OpcodeHandler, kOpcodeCount> kOpcodeHandlers = {VANTIC_OPCODES(VANTIC_HANDLER_ENTRY)};
#undef VANTIC_HANDLER_ENTRY
#undef VANTIC_HANDLER_ENTRY_Handler
#undef VANTIC_HANDLER_ENTRY_NoHandler

}  // namespace vantic
