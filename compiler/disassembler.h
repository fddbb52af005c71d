// A readable listing of an applet: header, code, strings, globals,
// libraries and resources.
#pragma once

#include <functional>
#include <string>

#include "vm/applet_format.h"

namespace vantic::compiler {

// The text of a line of a source file named in the applet's line table;
// false when it is not at hand.
using SourceLineLookup = std::function<bool(std::u16string_view file, int32_t line, std::string& text)>;

// With a line table in the applet, each run of instructions is preceded by
// its source place ("; game.vn:12") and, when `lookup` finds it, the line's
// text.
std::string disassemble(const AppletImage& image, const SourceLineLookup& lookup = {});

}  // namespace vantic::compiler
