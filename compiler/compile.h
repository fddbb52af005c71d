// Building an applet: the compiler's entry for C++ callers (the component,
// vncc, tests, benchmarks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostic.h"
#include "compiler/source_files.h"
#include "vm/applet_format.h"

namespace vantic::compiler {

struct CompileResult {
  bool ok = false;
  AppletImage image;                 // when ok
  Diagnostic error;                  // when not ok: the first error
  std::vector<Diagnostic> warnings;
};

// Compiles the program whose main file is `path`; `entry` names the function
// the program starts with.
CompileResult compileFile(const std::string& path, SourceFiles& files, std::u16string_view entry = u"main",
                          BuildListener* listener = nullptr);

// Compiles a main file given as text; included files and resources still come
// from `files`, relative to `path`.
CompileResult compileText(const std::string& path, std::u16string_view text, SourceFiles& files,
                          std::u16string_view entry = u"main", BuildListener* listener = nullptr);

// Compiles and writes the applet file. A file that cannot be written is the
// error "Failed to create applet <path>".
CompileResult buildApplet(const std::string& sourcePath, const std::string& appletPath, SourceFiles& files,
                          std::u16string_view entry = u"main", BuildListener* listener = nullptr);

}  // namespace vantic::compiler
