// A readable listing of an applet: header, code, strings, globals,
// libraries and resources.
#pragma once

#include <string>

#include "vm/applet_format.h"

namespace vantic::compiler {

std::string disassemble(const AppletImage& image);

}  // namespace vantic::compiler
