// What the automation rows keep for the applet: its objects behind the
// integers it holds, and the argument list of the next method call.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/automation/automation_object.h"

namespace vantic {

// Objects by handle. Handles are small positive integers, never reused
// while the table lives, so a released handle is refused from then on and
// never reaches an object made later; 0 is no object.
class AutomationObjects {
 public:
  int32_t add(std::unique_ptr<AutomationObject> object) {
    int32_t handle = next_++;
    objects_[handle] = std::move(object);
    return handle;
  }
  // Null for 0, a released handle or a number never handed out.
  AutomationObject* find(int32_t handle) const {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  // Releases the object; false when the handle names none.
  bool release(int32_t handle) { return objects_.erase(handle) > 0; }

 private:
  std::unordered_map<int32_t, std::unique_ptr<AutomationObject>> objects_;
  int32_t next_ = 1;
};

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
