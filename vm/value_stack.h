// The value stack: a growable array of Values with the operations the
// dispatch loop needs inlined (push and pop are a few instructions each).
// Its interface follows std::vector's where they overlap; `insert` only
// appends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "vm/value.h"

namespace vantic {

class ValueStack {
 public:
  ValueStack() { grow(1024); }
  ~ValueStack() {
    clear();
    std::free(base_);
  }
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  size_t size() const { return size_t(top_ - base_); }
  bool empty() const { return top_ == base_; }
  Value& back() { return top_[-1]; }
  const Value& back() const { return top_[-1]; }
  Value& operator[](size_t index) { return base_[index]; }
  const Value& operator[](size_t index) const { return base_[index]; }
  Value* begin() { return base_; }
  Value* end() { return top_; }
  const Value* begin() const { return base_; }
  const Value* end() const { return top_; }

  void push_back(const Value& value) {
    if (top_ == limit_) {
      Value copy(value);  // the value may live in this stack
      grow(2 * capacity());
      new (top_++) Value(std::move(copy));
      return;
    }
    new (top_++) Value(value);
  }
  void push_back(Value&& value) {
    if (top_ == limit_) {
      Value moved(std::move(value));
      grow(2 * capacity());
      new (top_++) Value(std::move(moved));
      return;
    }
    new (top_++) Value(std::move(value));
  }
  void pop_back() { (--top_)->~Value(); }

  void resize(size_t count) {
    while (size() > count) pop_back();
    if (count > capacity()) grow(count);
    while (size() < count) new (top_++) Value();
  }
  void clear() { resize(0); }

  // Appends [first, last) (a range outside this stack) at the end.
  template <class Iterator>
  void insert(Value* position, Iterator first, Iterator last) {
    (void)position;
    size_t count = size_t(std::distance(first, last));
    reserveMore(count);
    for (; first != last; ++first) new (top_++) Value(*first);
  }
  // Appends `count` copies of a value at the end.
  void insert(Value* position, size_t count, const Value& value) {
    (void)position;
    Value copy(value);
    reserveMore(count);
    for (size_t i = 0; i < count; ++i) new (top_++) Value(copy);
  }

 // The dispatch loop keeps the top in a register and hands it back before
  // anything else looks at the stack.
  Value* rawBase() const { return base_; }
  Value* rawTop() const { return top_; }
  Value* rawLimit() const { return limit_; }
  void setRawTop(Value* top) { top_ = top; }
  void growForPush() { grow(2 * capacity()); }

 private:
  size_t capacity() const { return size_t(limit_ - base_); }
  void reserveMore(size_t count) {
    if (size_t(limit_ - top_) < count) grow(std::max(2 * capacity(), size() + count));
  }
  void grow(size_t capacity) {
    auto* fresh = static_cast<Value*>(std::malloc(capacity * sizeof(Value)));
    if (!fresh) {
      // The stack's height is capped well below what the machine can hold,
      // so this means the whole process has run out of memory.
      std::fputs("out of memory\n", stderr);
      std::_Exit(1);
    }
    size_t count = size();
    for (size_t i = 0; i < count; ++i) {
      new (fresh + i) Value(std::move(base_[i]));
      base_[i].~Value();
    }
    std::free(base_);
    base_ = fresh;
    top_ = fresh + count;
    limit_ = fresh + capacity;
  }

  Value* base_ = nullptr;
  Value* top_ = nullptr;
  Value* limit_ = nullptr;
};

}  // namespace vantic
