/*
 * Converts between a source file's bytes and its text. decodeSource chooses a decoding from the
 * first two bytes, or else from whether the bytes are valid UTF-8, and reports which decoding it
 * used. encodeSource always writes the FF FE form, and encodeAnsi goes through the code page
 * converter, so a file that is read and saved again ends up as UTF-16 little-endian.
 */
#include "editor/source_format.h"

#include <string>

#include <QStringDecoder>

#include "platform/ansi_code_page.h"

namespace vantic::editor {
namespace {

QString utf16Units(const QByteArray& bytes, bool bigEndian) {
  // Callers have already checked for a two-byte mark, so the size is at least 2. One unit is
  // dropped for the mark, and integer division drops an odd last byte: 7 bytes give 7 / 2 - 1 = 2
  // units.
  qsizetype units = bytes.size() / 2 - 1;
  QString text(units, Qt::Uninitialized);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
  for (qsizetype i = 0; i < units; ++i) {
    unsigned char first = data[2 * i], second = data[2 * i + 1];
    // Little-endian puts the low byte first: bytes 41 00 give 0x0041.
    text[i] = bigEndian ? QChar(char16_t(first << 8 | second)) : QChar(char16_t(second << 8 | first));
  }
  return text;
}

bool startsWith(const QByteArray& bytes, unsigned char a, unsigned char b) {
  return bytes.size() >= 2 && uchar(bytes[0]) == a && uchar(bytes[1]) == b;
}

}  // namespace

DecodedSource decodeSource(const QByteArray& bytes) {
  if (startsWith(bytes, 0xFF, 0xFE)) return {utf16Units(bytes, false), SourceEncoding::Utf16LittleEndian};
  if (startsWith(bytes, 0xFE, 0xFF)) return {utf16Units(bytes, true), SourceEncoding::Utf16BigEndian};
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);  // a UTF-8 mark is dropped by the decoder
  if (!utf8.hasError()) return {text, SourceEncoding::Utf8};
  // Only the bytes before the first zero byte are decoded; anything after it is dropped.
  qsizetype end = bytes.indexOf('\0');
  std::string_view ansi(bytes.constData(), size_t(end < 0 ? bytes.size() : end));
  std::u16string wide = utf16FromAnsi(ansi);
  return {QString::fromUtf16(wide.data(), qsizetype(wide.size())), SourceEncoding::Ansi};
}

QByteArray encodeSource(const QString& text) {
  QByteArray bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes.append(char(0xFF)).append(char(0xFE));
  // Low byte, then high byte for each unit: é (0x00E9) is written as E9 00.
  for (QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return bytes;
}

QByteArray encodeAnsi(const QString& text) {
  std::string bytes = ansiFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace vantic::editor
