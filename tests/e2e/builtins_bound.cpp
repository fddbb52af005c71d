// e2e_builtins_bound APPLET: exits 77 when the applet calls a built-in that
// has no handler in this build (its family has not landed), 0 otherwise.
#include <cstdio>
#include <string>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "vm/applet_format.h"
#include "vm/call_operand.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vantic::AppletImage image;
  if (vantic::readAppletFile(argv[1], image) != vantic::AppletReadStatus::Ok) return 2;
  vantic::BuiltinTable table;
  vantic::bindAllBuiltins(table);
  for (const vantic::Instruction& in : image.code) {
    if (in.opcode != vantic::LibraryCall || !vantic::callsBuiltin(in.operand.i)) continue;
    int row = vantic::unpackCallOperand(in.operand.i).function;
    if (row < vantic::kBuiltinRowCount && !table.row(row).handler) {
      std::printf("skipped: this build has no %s\n",
                  std::string(vantic::catalog::rows()[size_t(row)].name).c_str());
      return 77;
    }
  }
  return 0;
}
