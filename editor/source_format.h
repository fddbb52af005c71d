// The bytes of a source file and the text they hold.
//
// Written: FF FE, then the text as UTF-16 little-endian; Export writes the
// text in the ANSI code page (Windows-1252), one byte a character. Read: FF FE
// is UTF-16 little-endian, FE FF UTF-16 big-endian (an odd last byte is
// ignored); other bytes are UTF-8 when they are valid UTF-8 (as the compiler
// takes them), else Windows-1252 up to the first zero byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantic::editor {

enum class SourceEncoding { Utf16LittleEndian, Utf16BigEndian, Utf8, Ansi };

struct DecodedSource {
  QString text;
  SourceEncoding encoding = SourceEncoding::Ansi;
};

DecodedSource decodeSource(const QByteArray& bytes);
QByteArray encodeSource(const QString& text);  // FF FE + UTF-16LE
QByteArray encodeAnsi(const QString& text);    // Windows-1252, '?' for what it cannot hold

}  // namespace vantic::editor
