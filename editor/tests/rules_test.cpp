// The editor's fixed rules as data: the command line, the source file
// format, the save and applet path rules, the function-list text.
#include <gtest/gtest.h>

#include "editor/command_line.h"
#include "editor/function_list_items.h"
#include "editor/path_rules.h"
#include "editor/source_format.h"
#include "editor/tests/editor_fixture.h"
#include "platform/device_files.h"

namespace vantic::editor {
namespace {

using testing::TempDevice;

// Each case gives a raw command line and what parseEditorCommandLine must extract from it. A
// switch is recognised anywhere, even inside the file name, and is cut out without leaving a
// space, so "a[-directbuild]b.vn" gives "ab.vn". Only then is the remaining text trimmed. A
// repeated switch counts once. A switch with other capitals, or without its brackets, is not
// recognised and stays in the file text.
TEST(EditorCommandLine, SwitchesAnywhereAndTheRestTrimmed) {
  struct Case {
    QString line;
    bool multi, build, run;
    QString file;
  };
  const Case cases[] = {
      {"", false, false, false, ""},
      {"  game.vn  ", false, false, false, "game.vn"},
      {"[-directrun] \\My Documents\\t.vn", false, false, true, "\\My Documents\\t.vn"},
      {"\\My Documents\\t.vn[-directbuild]", false, true, false, "\\My Documents\\t.vn"},
      {"[-directbuild] a.vn [-directrun]", false, true, true, "a.vn"},
      {"[-multisession][-multisession] x", true, false, false, "x"},
      {"a[-directbuild]b.vn", false, true, false, "ab.vn"},
      {"[-DirectBuild] x.vn", false, false, false, "[-DirectBuild] x.vn"},  // case-sensitive
      {"-directbuild x.vn", false, false, false, "-directbuild x.vn"},      // brackets belong to it
  };
  for (const Case& c : cases) {
    EditorCommandLine line = parseEditorCommandLine(c.line);
    // The trace carries the input line, so a failed expectation names the case it came from.
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(line.multisession, c.multi);
    EXPECT_EQ(line.directBuild, c.build);
    EXPECT_EQ(line.directRun, c.run);
    EXPECT_EQ(line.file, c.file);
  }
  // Arguments are one command line: a quoted path with spaces stays whole.
  EditorCommandLine split = parseEditorArguments({"[-directbuild]", "/tmp/my game.vn"});
  EXPECT_TRUE(split.directBuild);
  EXPECT_EQ(split.file, "/tmp/my game.vn");
}

// Each int is cut to a char, so the tables below can write bytes above 0x7F as plain hex values.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

// The first bytes choose the encoding: FF FE is UTF-16 little-endian and FE FF is big-endian,
// while EF BB BF is UTF-8 with the mark dropped. As the cases show, 'i',0,0xAC,0x20 reads as "i"
// and U+20AC. A trailing odd byte is ignored. Text that is not valid UTF-8 is read as ANSI, which
// stops at the first zero byte, so 'a',0xE9,0,'z' gives "a" and U+00E9.
TEST(SourceFormat, ReadsEachEncodingByItsFirstBytes) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString text;
    SourceEncoding encoding;
  };
  const Case cases[] = {
      {"little-endian mark", bytes({0xFF, 0xFE, 'i', 0, 0xAC, 0x20}), QString::fromUtf16(u"i\u20AC"),
       SourceEncoding::Utf16LittleEndian},
      {"mark alone", bytes({0xFF, 0xFE}), "", SourceEncoding::Utf16LittleEndian},
      {"odd last byte ignored", bytes({0xFF, 0xFE, 'a', 0, 'b'}), "a", SourceEncoding::Utf16LittleEndian},
      {"big-endian mark", bytes({0xFE, 0xFF, 0, 'i', 0x20, 0xAC}), QString::fromUtf16(u"i\u20AC"),
       SourceEncoding::Utf16BigEndian},
      {"plain ASCII", QByteArray("int main()"), "int main()", SourceEncoding::Utf8},
      {"empty file", QByteArray(), "", SourceEncoding::Utf8},
      {"one byte", QByteArray("x"), "x", SourceEncoding::Utf8},
      {"UTF-8", QByteArray("caf\xC3\xA9"), QString::fromUtf16(u"caf\u00E9"), SourceEncoding::Utf8},
      {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBFok"), "ok", SourceEncoding::Utf8},
      // 0x80-0x9F are Windows-1252's, at the start of the file as well;
      // its five undefined bytes stay the characters of their number.
      {"ANSI 0x80-0x9F", bytes({0x80, 0x93, 'x', 0x94, 0x81, 0x9F}),
       QString::fromUtf16(u"\u20AC\u201Cx\u201D\u0081\u0178"), SourceEncoding::Ansi},
      {"ANSI up to a zero byte", bytes({'a', 0xE9, 0, 'z'}), QString::fromUtf16(u"a\u00E9"), SourceEncoding::Ansi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedSource decoded = decodeSource(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.encoding);
  }
}

// encodeSource always starts with FF FE and then writes little-endian UTF-16, so even empty text
// gives two bytes. encodeAnsi writes one byte per character: the euro sign becomes 0x80, é becomes
// 0xE9, and a character with no one-byte form, such as U+4E2D, becomes '?'.
TEST(SourceFormat, WritesUtf16WithItsMarkAndAnsiOneByteACharacter) {
  EXPECT_EQ(encodeSource("int"), bytes({0xFF, 0xFE, 'i', 0, 'n', 0, 't', 0}));
  EXPECT_EQ(encodeSource(""), bytes({0xFF, 0xFE}));
  EXPECT_EQ(encodeSource(QString::fromUtf16(u"\u20AC")), bytes({0xFF, 0xFE, 0xAC, 0x20}));
  EXPECT_EQ(encodeAnsi("abc"), QByteArray("abc"));
  EXPECT_EQ(encodeAnsi(QString::fromUtf16(u"\u20AC\u00E9\u4E2D")), bytes({0x80, 0xE9, '?'}));
  // What is written reads back the same.
  QString text = QString::fromUtf16(u"void main() {\r\n  con_write_line(\"\u00FC\u20AC\");\r\n}");
  EXPECT_EQ(decodeSource(encodeSource(text)).text, text);
}

// savePathRule adds ".vn" only when the path has no dot at all. A trailing dot is completed, so
// "game." becomes "game.vn", and a leading doubled backslash is reduced to one. appletPathRule
// drops everything from the dot on, even when the dot is in a folder name, and then adds ".app":
// "\x.y\game" gives "\x.app". An empty path stays empty.
TEST(PathRules, SaveNamesAndAppletPaths) {
  struct Case {
    QString in, out;
  };
  const Case saveCases[] = {
      {"\\My Documents\\game", "\\My Documents\\game.vn"},
      {"game.", "game.vn"},
      {"\\\\My Documents\\a.vn", "\\My Documents\\a.vn"},
      {"\\dir.x\\game", "\\dir.x\\game"},  // a dot anywhere counts
      {"\\a\\b.txt", "\\a\\b.txt"},
  };
  for (const Case& c : saveCases) EXPECT_EQ(savePathRule(c.in), c.out) << c.in.toStdString();
  const Case appletCases[] = {
      {"\\My Documents\\game.vn", "\\My Documents\\game.app"},
      {"\\My Documents\\game", "\\My Documents\\game.app"},
      {"\\x.y\\game", "\\x.app"},
      {"", ""},
  };
  for (const Case& c : appletCases) EXPECT_EQ(appletPathRule(c.in), c.out) << c.in.toStdString();
}

// Under the device root the rules read the device path, so dots in the
// folders above the root (~/.local/share) change nothing.
TEST(PathRules, UnderTheDeviceRootTheDevicePathDecides) {
  // The temporary folder's path includes "dotted.folder", so any rule that read the whole native
  // path would cut at that dot and fail these checks.
  QTemporaryDir dir;
  QString root = dir.path() + "/dotted.folder/device";
  QDir().mkpath(root + "/My Documents");
  DeviceFiles files(root.toStdString());
  QString docs = root + "/My Documents/";
  EXPECT_EQ(savePathFor(files, docs + "game"), docs + "game.vn");
  // A device-style backslash path is first mapped under the root, then given its ".vn".
  EXPECT_EQ(savePathFor(files, "\\My Documents\\game"), docs + "game.vn");
  EXPECT_EQ(appletPathFor(files, docs + "game"), docs + "game.app");
  EXPECT_EQ(appletPathFor(files, docs + "game.vn"), docs + "game.app");
  QDir().mkpath(root + "/x.y");
  // Here the dot is inside the device path itself, so the applet rule still cuts there:
  // root/x.y/game becomes root/x.app.
  EXPECT_EQ(appletPathFor(files, root + "/x.y/game"), root + "/x.app");
  // Outside the root the native path is the one the rule reads.
  EXPECT_EQ(appletPathFor(files, dir.path() + "/proj/game.vn"), dir.path() + "/proj/game.app");
  EXPECT_EQ(nativeFilePath(files, "\\my documents\\A.vn"), docs + "A.vn");  // any case, as the device
}

// Tokens are split on |, ^, comma, tab and newline, and empty tokens are skipped. They are read in
// name and line pairs, and an unpaired last token is dropped. A name starting with "---" marks a
// separator. The line token is read by lineTokenValue, so "0x1F" gives 31.
TEST(FunctionListText, PairsOfNameAndLine) {
  struct Case {
    QString text;
    std::vector<std::tuple<QString, int, bool>> items;
  };
  const Case cases[] = {
      {"main|12|---|0|draw|40|", {{"main", 12, false}, {"---", 0, true}, {"draw", 40, false}}},
      {"a|1|b", {{"a", 1, false}}},  // odd token count: the last is dropped
      {"a^1,b\t2\nc|3", {{"a", 1, false}, {"b", 2, false}, {"c", 3, false}}},
      {"||a||5||", {{"a", 5, false}}},  // empty tokens are no tokens
      {"---- part|7|x|0x1F", {{"---- part", 7, true}, {"x", 31, false}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    std::vector<FunctionListItem> items = parseFunctionList(c.text);
    ASSERT_EQ(items.size(), c.items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].name, std::get<0>(c.items[i]));
      EXPECT_EQ(items[i].line, std::get<1>(c.items[i]));
      EXPECT_EQ(items[i].separator, std::get<2>(c.items[i]));
    }
  }
}

// Leading spaces and tabs and an optional sign come first. A 0x or 0X prefix switches to hex, and
// reading stops at the first character that is not a digit. No digits gives 0, so "0x" and "abc"
// are both 0. A minus before hex is dropped: "-0x10" gives 16, while "-3" gives -3.
TEST(FunctionListText, LineTokensByTheIntegerRule) {
  const std::pair<QString, int> cases[] = {
      {"40", 40}, {"  7", 7},    {"+3", 3},       {"-3", -3},   {"12abc", 12}, {"abc", 0},
      {"", 0},    {"0x1f", 31},  {"0XFF", 255},   {"-0x10", 16}, {"0x", 0},    {" \t+0x2G", 2},
  };
  for (const auto& [token, value] : cases) EXPECT_EQ(lineTokenValue(token), value) << token.toStdString();
}

}  // namespace
}  // namespace vantic::editor
