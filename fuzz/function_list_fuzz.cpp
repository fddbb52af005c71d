// The function list both ways: the compiler scans any source text for
// function definitions, and the editor reads the list text the component
// hands it. What the compiler writes must read back as whole pairs whose
// lines lie in the text; any other list text must be read without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QString>

#include "compiler/function_list.h"
#include "compiler/source_files.h"
#include "editor/function_list_items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string source = vantic::compiler::decodeSource(bytes);
  constexpr size_t kLimit = 1023;
  std::u16string list = vantic::compiler::functionList(source, kLimit);
  if (list.size() > kLimit) std::abort();

  int lines = 1;
  for (char16_t c : source) lines += c == u'\n';
  // (QString::fromUtf16 would take a leading U+FEFF or U+FFFE as a byte-order mark.)
  QString text = QStringView(list.data(), qsizetype(list.size())).toString();
  for (const vantic::editor::FunctionListItem& item : vantic::editor::parseFunctionList(text)) {
    if (item.name.isEmpty() || item.line < 1 || item.line > lines) std::abort();
  }

  // The editor's reader over text no compiler wrote.
  QString raw = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  for (const vantic::editor::FunctionListItem& item : vantic::editor::parseFunctionList(raw))
    (void)vantic::editor::lineTokenValue(item.name);
  return 0;
}
