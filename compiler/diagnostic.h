// What a build reports: the first error (which stops it) and warnings.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vantic::compiler {

struct Diagnostic {
  int32_t id = 0;        // message number
  std::string file;      // the file as the compiler opened it (UTF-8 path)
  int32_t line = 0;      // 1-based; 0 when no line applies
  std::u16string text;   // the message with its placeholders filled
};

// Thrown inside the compiler at the first error and caught at its entry; it
// never leaves the compiler.
class CompileError : public std::exception {
 public:
  explicit CompileError(Diagnostic d) : diagnostic(std::move(d)) {}
  const char* what() const noexcept override { return "compile error"; }
  Diagnostic diagnostic;
};

// Receives what a build reports besides its result.
class BuildListener {
 public:
  virtual ~BuildListener() = default;
  // A progress text (the function being compiled, success, failure).
  virtual void progress(std::u16string_view text) { (void)text; }
  virtual void warning(const Diagnostic& warning) { (void)warning; }
};

}  // namespace vantic::compiler
