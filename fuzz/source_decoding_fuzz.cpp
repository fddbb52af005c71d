// Source files as bytes: UTF-16 with either mark, UTF-8 with or without its
// mark, Windows-1252. The editor shows the text its decoder gives and the
// compiler builds the text its own decoder gives: both must read the same
// bytes as the same text. And what the editor saves must read back as it
// was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QString>

#include "compiler/source_files.h"
#include "editor/source_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  vantic::editor::DecodedSource shown = vantic::editor::decodeSource(bytes);
  std::u16string built = vantic::compiler::decodeSource(std::string_view(bytes.constData(), size));
  if (shown.text != QStringView(built.data(), qsizetype(built.size()))) std::abort();

  if (vantic::editor::decodeSource(vantic::editor::encodeSource(shown.text)).text != shown.text) std::abort();
  // Export to the code page and back: one character a byte.
  QByteArray ansi = vantic::editor::encodeAnsi(shown.text);
  if (!ansi.contains('\0') && vantic::editor::decodeSource(ansi).text.size() > ansi.size()) std::abort();
  return 0;
}
