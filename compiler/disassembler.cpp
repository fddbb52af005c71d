/*
 * Renders a compiled applet image as text: a header, one line per instruction, then the string
 * table, global blocks, libraries and resources. When the image carries a line-table resource,
 * disassemble walks the table's function and row lists with cursors that only move forward, in
 * step with the instruction index, and prints function names and source places before the
 * instructions they begin at. Operands are annotated where the image allows it: jump targets,
 * string-constant text and library-call targets.
 */
#include "compiler/disassembler.h"

#include <cstdio>
#include <sstream>

#include "builtins/catalog/catalog.h"
#include "vm/call_operand.h"
#include "vm/line_table.h"
#include "vm/number_text.h"
#include "vm/ref_string.h"

namespace vantic::compiler {
namespace {

// Escapes newline, tab, carriage return, quote and backslash, prints any other unit below 0x20 as
// \xNN, and converts each remaining unit to UTF-8 on its own.
std::string quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) {
    switch (c) {
      case u'\n': out += "\\n"; break;
      case u'\t': out += "\\t"; break;
      case u'\r': out += "\\r"; break;
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
          out += buf;
        } else {
          out += utf8FromUtf16(std::u16string_view(&c, 1));
        }
    }
  }
  return out + "\"";
}

std::string valueText(const Value& v) {
  switch (v.type()) {
    case vtInt: return std::to_string(v.asInt());
    case vtChar: return "char " + std::to_string(v.asChar());
    case vtFloat: return utf8FromUtf16(formatFloat(v.asFloat()));
    case vtString: return quoted(v.textView());
    default: return "?";
  }
}

bool isJump(uint8_t op) { return op == Jmp || op == JmpZ || op == JmpNZ; }

// Every resource with the line-table id is decoded into the same table; with none, the table stays
// empty and no notes or function names are printed.
LineTable lineTableOf(const AppletImage& image) {
  LineTable table;
  for (const ResourceEntry& r : image.resources) {
    if (r.id == kLineTableResourceId) table.decode(r.data);
  }
  return table;
}

// "        ; game.vn:12    x = a / b;" before the first instruction of a line.
void sourceNote(std::ostringstream& out, const LineTable& table, size_t& nextRow, size_t instruction,
                const SourceLineLookup& lookup) {
  const auto& rows = table.rows();
  // nextRow only moves forward, so rows at or before this instruction are consumed. Only rows that
  // start exactly here, with a positive line and a file index inside the file list, are printed,
  // and several such rows each get their own note.
  while (nextRow < rows.size() && size_t(rows[nextRow].instruction) <= instruction) {
    const LineTable::Row& row = rows[nextRow++];
    if (size_t(row.instruction) != instruction || row.line <= 0 || row.file < 0 ||
        size_t(row.file) >= table.files().size()) {
      continue;
    }
    const std::u16string& file = table.files()[size_t(row.file)];
    out << "        ; " << utf8FromUtf16(file) << ":" << row.line;
    std::string text;
    if (lookup && lookup(file, row.line, text)) {
      // Leading spaces and tabs of the looked-up text are dropped; a blank line prints the place
      // alone.
      size_t first = text.find_first_not_of(" \t");
      if (first != std::string::npos) out << "    " << text.substr(first);
    }
    out << "\n";
  }
}

}  // namespace

std::string disassemble(const AppletImage& image, const SourceLineLookup& lookup) {
  std::ostringstream out;
  LineTable lines = lineTableOf(image);
  size_t nextRow = 0, nextFunction = 0;
  out << "version " << image.header.version << ", window mode " << image.header.windowMode << "\n";
  out << "code: " << image.code.size() << " instructions\n";
  int32_t base = 0;
  for (size_t i = 0; i < image.code.size(); ++i) {
    const Instruction& in = image.code[i];
    // Jump operands count from the most recent Link, so base is reset there. For example, a Link
    // at 40 followed by JmpZ 7 prints "to 47".
    if (in.opcode == Link) {
      base = int32_t(i);
      out << "\n";
    }
    const auto& functions = lines.functions();
    while (nextFunction < functions.size() && size_t(functions[nextFunction].instruction) <= i) {
      const auto& f = functions[nextFunction++];
      if (size_t(f.instruction) == i) out << "        ; function " << utf8FromUtf16(f.name) << "\n";
    }
    sourceNote(out, lines, nextRow, i, lookup);
    char head[32];
    // The instruction index is right-aligned in six columns.
    std::snprintf(head, sizeof head, "%6zu  ", i);
    out << head << opcodeName(in.opcode);
    int size = operandSize(in.opcode);
    if (in.opcode == CFloat) {
      out << " " << utf8FromUtf16(formatFloat(in.operand.d));
    } else if (size == 4) {
      int32_t n = in.operand.i;
      out << " " << n;
      if (isJump(in.opcode)) {
        out << "   ; to " << base + n;
      } else if (in.opcode == CString && n >= 0 && size_t(n) < image.strings.size()) {
        out << "   ; " << quoted(image.strings[size_t(n)]);
      } else if (in.opcode == LibraryCall) {
        auto [library, argc, function] = unpackCallOperand(n);
        out << "   ; ";
        // Library 0 refers to rows of the built-in catalog; an index past the catalog, or an
        // unnamed row, prints as its row number.
        if (library == 0) {
          auto rows = catalog::rows();
          if (size_t(function) < rows.size() && !rows[size_t(function)].name.empty()) {
            out << rows[size_t(function)].name;
          } else {
            out << "row " << function;
          }
        } else {
          out << "library " << library;
          if (size_t(library) < image.libraries.size()) out << " " << quoted(image.libraries[size_t(library)].name);
          out << " function " << function;
        }
        out << ", " << argc << " argument" << (argc == 1 ? "" : "s");
      }
    }
    out << "\n";
  }
  out << "\nstrings: " << image.strings.size() << "\n";
  for (size_t i = 0; i < image.strings.size(); ++i) out << "  " << i << "  " << quoted(image.strings[i]) << "\n";
  out << "\nglobal blocks: " << image.globals.size() << "\n";
  // Global addresses start at 1, and each block advances the address by its cell count.
  int64_t address = 1;
  for (const GlobalBlock& b : image.globals) {
    out << "  at " << address << ": " << b.fields << " field" << (b.fields == 1 ? "" : "s") << " x " << b.elements
        << " element" << (b.elements == 1 ? "" : "s") << ", types";
    // Field types 0 to 3 print as the matching letter of this string, and any higher type prints
    // as '?'.
    for (uint8_t t : b.fieldTypes) out << " " << "icfs?"[t < 4 ? t : 4];
    out << ", " << b.initialisers.size() << " initialised\n";
    for (size_t k = 0; k < b.initialisers.size(); ++k) {
      out << "    [" << k << "] " << valueText(b.initialisers[k].value) << "\n";
    }
    address += b.cellCount();
  }
  out << "\nlibraries: " << image.libraries.size() << "\n";
  for (size_t i = 0; i < image.libraries.size(); ++i) {
    out << "  " << i << "  " << quoted(image.libraries[i].name) << (i == 0 ? "   ; never loaded" : "") << "\n";
  }
  out << "\nresources: " << image.resources.size() << "\n";
  for (const ResourceEntry& r : image.resources) {
    out << "  " << r.id << "  " << r.data.size() << " bytes";
    if (r.id == kLineTableResourceId) out << "   ; line table";
    out << "\n";
  }
  return out.str();
}

}  // namespace vantic::compiler
