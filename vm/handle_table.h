// Handles given to applets: small positive integers that stand for objects
// the runtime holds for the applet (open files, searches, databases, bitmaps,
// ports, automation objects, windows).
//
// An applet never sees a pointer or a descriptor, only a handle, and only a
// handle found in the table reaches the object. What the table refuses, in
// one place for every kind:
// - forged numbers: 0, negative numbers, numbers never handed out;
// - closed numbers: a handle is never handed out again while the Machine
//   lives, so a stale handle cannot reach an object opened later;
// - foreign numbers: every table of one Machine draws its numbers from one
//   counter, so a bitmap's handle is unknown to the file table and the other
//   way round.
//
// Use, one table per kind and Machine (the kind is the type T held):
//
//   HandleTable<OpenFile>& files = handleTable<OpenFile>(machine);
//   int32_t h = files.add(OpenFile(fd));   // 0: no number left, object dropped
//   if (OpenFile* f = files.find(h)) ...   // null for forged, closed, foreign
//   files.close(h);                        // destroys the object; false if unknown
//
// T is destroyed when its handle closes, when the table is cleared and when
// the Machine ends, so T's destructor releases what it holds (close the
// descriptor, free the bitmap). A table that must be a member of some other
// per-Machine state (because its objects must go before something else in
// that state) is declared there and joined to the Machine's numbers with
// `table.drawNumbersFrom(handleNumbers(machine))` before its first add.
// A table built on its own (tests, a table outside any Machine) numbers its
// handles itself.
//
// Not synchronised: a table is used from the thread that runs the Machine.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "vm/machine.h"

namespace vantic {

// The counter every handle table of a Machine takes its numbers from.
class HandleNumbers {
 public:
  // What add() returns when the numbers are used up (after 2^31 - 1 handles):
  // never a valid handle.
  static constexpr int32_t kNone = 0;

  int32_t take() { return next_ == kExhausted ? kNone : next_++; }

 private:
  static constexpr int32_t kExhausted = INT32_MAX;
  int32_t next_ = 1;
};

template <class T>
class HandleTable {
 public:
  HandleTable() = default;
  explicit HandleTable(HandleNumbers& numbers) : numbers_(&numbers) {}
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Takes its numbers from `numbers` from now on (numbers already given keep
  // their objects).
  void drawNumbersFrom(HandleNumbers& numbers) { numbers_ = &numbers; }

  // Keeps `object` and returns its new handle; HandleNumbers::kNone, with
  // the object destroyed, when no number is left.
  int32_t add(T object) {
    int32_t handle = numbers_->take();
    if (handle != HandleNumbers::kNone) objects_.emplace(handle, std::move(object));
    return handle;
  }

  // The object behind a handle, or null for any number this table does not
  // hold now.
  T* find(int32_t handle) {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : &it->second;
  }
  const T* find(int32_t handle) const {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : &it->second;
  }
  bool holds(int32_t handle) const { return objects_.count(handle) != 0; }

  // Forgets the handle and destroys its object; false for a number the
  // table does not hold.
  bool close(int32_t handle) { return objects_.erase(handle) != 0; }
  // Closes every handle.
  void clear() { objects_.clear(); }

  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }

  // Calls f(handle, object) for every open handle, in no particular order;
  // f must not add or close handles.
  template <class F>
  void forEach(F&& f) {
    for (auto& [handle, object] : objects_) f(handle, object);
  }

 private:
  HandleNumbers ownNumbers_;
  HandleNumbers* numbers_ = &ownNumbers_;
  std::unordered_map<int32_t, T> objects_;
};

// The Machine's handle counter, for tables kept inside other states.
inline HandleNumbers& handleNumbers(Machine& machine) { return machine.state<HandleNumbers>(); }

// The Machine's table of objects of type T, created on first use.
template <class T>
HandleTable<T>& handleTable(Machine& machine) {
  struct Joined {
    HandleTable<T> table;
    bool joined = false;
  };
  Joined& state = machine.state<Joined>();
  if (!state.joined) {
    state.table.drawNumbersFrom(handleNumbers(machine));
    state.joined = true;
  }
  return state.table;
}

}  // namespace vantic
