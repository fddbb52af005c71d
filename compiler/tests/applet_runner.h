// Runs compiled programs inside a Machine, with a console that collects what
// the program writes: the compiler's programs are tested without the
// runtime program.
#pragma once

#include <string>
#include <vector>

#include "compiler/compile.h"
#include "vm/applet_format.h"

namespace vantic::compiler::testing {

struct RunOutcome {
  bool ran = false;             // false when the image uses a built-in this build lacks
  std::string missingBuiltin;   // the first such built-in
  bool succeeded = false;       // the run ended without a runtime error
  std::string console;          // con_write / con_write_line output, "\n" line breaks
  std::vector<std::string> messages;  // runtime message boxes (warnings, errors)
};

// Runs an image with every built-in family of this build bound and the two
// console rows collecting their text.
RunOutcome runImage(AppletImage image);

// Compiles a program held in memory (its main file at `path`) and runs it;
// a compile error fails the current test.
RunOutcome compileAndRun(const std::string& text, MemoryFiles* files = nullptr,
                         const std::string& path = "/virtual/main.vn");

// Compiles a program held in memory and returns the result.
CompileResult compileSource(const std::string& text, MemoryFiles* files = nullptr,
                            const std::string& path = "/virtual/main.vn");

}  // namespace vantic::compiler::testing
