// What is made from the reference data: the help file vnhelp.htp (HTML for
// the help viewer and any browser), docs/builtins.md (the same reference for
// reading on the web), and the list of documented names the compiler
// component answers from.
#pragma once

#include <string>
#include <vector>

#include "builtins/reference/reference_set.h"

namespace vantic::help {

// A guide included in the help file after the reference.
struct Guide {
  std::string anchor;    // the anchor of its start ("language")
  std::string fileName;  // the name other guides link it by ("language.md")
  std::string markdown;
};

// The help file: "Main-Contents" with the families and their rows, one
// section per family with an anchor per built-in name (exactly the name),
// then the guides.
std::string renderHelpPage(const reference::ReferenceSet& set, const std::vector<Guide>& guides);

// docs/builtins.md.
std::string renderBuiltinsMarkdown(const reference::ReferenceSet& set);

// The documented names, sorted: the entries that name a row of their own
// family.
std::vector<std::string> documentedNames(const reference::ReferenceSet& set);

// C++ source that defines vantic::compiler::isDocumentedBuiltin over the
// names.
std::string renderNamesSource(const std::vector<std::string>& names);

// The command that regenerates docs/builtins.md, for messages.
inline constexpr const char* kRegenerateBuiltinsDoc = "cmake --build build --target builtins_md";

}  // namespace vantic::help
