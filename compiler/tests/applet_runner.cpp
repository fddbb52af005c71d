/*
 * Test support that compiles programs held in memory and runs the images in a Machine, collecting
 * console output and message boxes. runImage binds every built-in plus a console family whose two
 * functions append to the machine's ConsoleText state, then checks, before running, that each
 * built-in the code calls has a handler. compileSource and compileAndRun pass the text to
 * compileText, with an empty MemoryFiles when none is given.
 */
#include "compiler/tests/applet_runner.h"

#include <gtest/gtest.h>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "vm/call_operand.h"
#include "vm/machine.h"
#include "vm/ref_string.h"

namespace vantic::compiler::testing {
namespace {

struct ConsoleText {
  std::string text;
};

void consoleWrite(Machine& m, Value&, int argc, Value* args) {
  // With no argument nothing is written; otherwise the first argument's text is appended as UTF-8.
  if (argc >= 1) m.state<ConsoleText>().text += utf8FromUtf16(args[0].textView());
}

void consoleWriteLine(Machine& m, Value& result, int argc, Value* args) {
  consoleWrite(m, result, argc, args);
  // The line break is added even when there is no argument.
  m.state<ConsoleText>().text += "\n";
}

constexpr BuiltinBinding kConsole[] = {
    {"con_write", consoleWrite},
    {"con_write_line", consoleWriteLine},
};

class CollectingHost : public MachineHost {
 public:
  void showMessage(std::u16string_view text, std::u16string_view) override {
    messages.push_back(utf8FromUtf16(text));
  }
  std::string nativePath(std::u16string_view) override { return {}; }
  std::vector<std::string> messages;
};

}  // namespace

RunOutcome runImage(AppletImage image) {
  RunOutcome outcome;
  CollectingHost host;
  Machine machine(&host);
  bindAllBuiltins(machine.builtins());
  // Bound after all the built-ins, this family supplies the two console rows.
  catalog::bindFamily(machine.builtins(), kConsole);
  for (const Instruction& in : image.code) {
    if (in.opcode != LibraryCall || !callsBuiltin(in.operand.i)) continue;
    int row = unpackCallOperand(in.operand.i).function;
    // Only built-in rows below kBuiltinRowCount are checked. The first one without a handler is
    // named, and the image is not run, which leaves ran false.
    if (row < kBuiltinRowCount && !machine.builtins().row(row).handler) {
      outcome.missingBuiltin = std::string(catalog::rows()[size_t(row)].name);
      return outcome;
    }
  }
  outcome.ran = true;
  outcome.succeeded = machine.runImage(image, u"/virtual/test.app");
  outcome.console = machine.state<ConsoleText>().text;
  outcome.messages = host.messages;
  return outcome;
}

CompileResult compileSource(const std::string& text, MemoryFiles* files, const std::string& path) {
  // The empty set lasts until compileText returns; with it any file other than the main text fails
  // to open.
  MemoryFiles none;
  return compileText(path, utf16FromUtf8(text), files ? *files : none);
}

RunOutcome compileAndRun(const std::string& text, MemoryFiles* files, const std::string& path) {
  CompileResult result = compileSource(text, files, path);
  if (!result.ok) {
    ADD_FAILURE() << result.error.file << ":" << result.error.line << ": " << utf8FromUtf16(result.error.text);
    // The error is reported as file:line: text, and a default outcome, with ran false, is
    // returned.
    return {};
  }
  return runImage(std::move(result.image));
}

}  // namespace vantic::compiler::testing
