// What the automation rows keep for the applet: its objects behind the
// integers it holds, and the argument list of the next method call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/automation/automation_object.h"
#include "vm/handle_table.h"

namespace vantic {

// Objects by handle, numbered with the Machine's other handles: a released,
// forged or foreign handle is refused and never reaches an object made
// later; 0 is no object.
using AutomationObjects = HandleTable<std::unique_ptr<AutomationObject>>;

// The argument list, appended by com_add_arg and passed whole by every
// com_invoke until com_clear_args. Owns the strings of its entries.
class AutomationArguments {
 public:
  AutomationArguments() = default;
  ~AutomationArguments() { clear(); }
  AutomationArguments(const AutomationArguments&) = delete;
  AutomationArguments& operator=(const AutomationArguments&) = delete;

  void append(const VnVariant& argument) { list_.push_back(argument); }
  void clear() {
    for (VnVariant& argument : list_) vn_variant_clear(&argument);
    list_.clear();
  }
  VnVariant* data() { return list_.data(); }
  uint32_t size() const { return uint32_t(list_.size()); }

 private:
  std::vector<VnVariant> list_;
};

// Both, per Machine: `machine.state<AutomationState>()`. Objects are
// released when the Machine goes, arguments cleared.
struct AutomationState {
  AutomationObjects objects;
  AutomationArguments arguments;
};

}  // namespace vantic
