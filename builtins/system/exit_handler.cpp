#include "builtins/system/exit_handler.h"

#include "vm/machine.h"

namespace vantic {
namespace {

// Stores the function's first instruction as the exit handler; a negative
// value means none, and a later call replaces an earlier one.
void setExitHandler(Machine& machine, Value&, int, Value* args) { machine.exitHandler = args[0].asInt(); }

constexpr BuiltinBinding kBindings[] = {
    {"sys_set_exit_handler", setExitHandler},
};

}  // namespace

std::span<const BuiltinBinding> exitHandlerBuiltins() { return kBindings; }

}  // namespace vantic
