// A Machine with a host that records what it was asked to show, and a
// small program builder for running instruction lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/applet_format.h"
#include "vm/machine.h"

namespace vantic::testing {

struct ShownMessage {
  std::u16string text;
  std::u16string caption;
};

class RecordingHost : public MachineHost {
 public:
  void showMessage(std::u16string_view text, std::u16string_view caption) override {
    shown.push_back({std::u16string(text), std::u16string(caption)});
  }
  std::string nativePath(std::u16string_view devicePath) override {
    ++pathLookups;
    if (root.empty()) return {};
    std::string path = root;
    for (char16_t c : devicePath) path += c == u'\\' ? '/' : char(c);
    return path;
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const auto& m : shown) out.push_back(m.text);
    return out;
  }
  std::vector<ShownMessage> shown;
  std::string root;
  int pathLookups = 0;
};

inline Instruction I(Opcode op, int32_t operand = 0) { return Instruction::make(op, operand); }
inline Instruction F(double value) { return Instruction::makeFloat(value); }

class MachineTest : public ::testing::Test {
 protected:
  // Runs the code (with the given string table) on an empty stack and
  // returns the run's result.
  bool run(std::vector<Instruction> code, std::vector<std::u16string> strings = {},
           std::vector<GlobalBlock> globals = {}) {
    machine.stack().clear();
    AppletImage image;
    image.code = std::move(code);
    image.strings = std::move(strings);
    image.globals = std::move(globals);
    return machine.runImage(image, u"\\test.app");
  }
  ValueStack& stack() { return machine.stack(); }
  const Value& top() { return machine.stack().back(); }

  RecordingHost host;
  Machine machine{&host};
};

inline std::u16string runtimeError(int instruction, const char* opcode) {
  return utf16FromUtf8("runtime error at " + std::to_string(instruction) + " " + opcode);
}

}  // namespace vantic::testing
