// Start-up decisions: command line, the applet's first bytes, window modes,
// the geometry records, and the text formats the host reads.
#include <gtest/gtest.h>

#include "host/applet_probe.h"
#include "host/dialogs.h"
#include "host/input_script.h"
#include "host/popup_items.h"
#include "host/startup_options.h"
#include "host/state_records.h"
#include "host/tests/test_support.h"

namespace vantic {
namespace {

using testing::TempRoot;

// Options may come in any order, and the single argument that is not an option becomes the applet
// path.
TEST(CommandLine, OptionsAndTheOneAppletPath) {
  CommandLine c = parseCommandLine({"--headless", "--screen", "320x240", "--root", "/r", "--input", "s.txt", "a b.app"});
  ASSERT_EQ(c.action, CommandAction::Run);
  EXPECT_TRUE(c.options.headless);
  EXPECT_EQ(c.options.screenWidth, 320);
  EXPECT_EQ(c.options.screenHeight, 240);
  EXPECT_EQ(c.options.deviceRoot, "/r");
  EXPECT_EQ(c.options.inputScript, "s.txt");
  EXPECT_EQ(c.options.appletPath, "a b.app");

  // Taken as it is: quotes and blanks stay; "--" lets a path start with dashes.
  EXPECT_EQ(parseCommandLine({"\"x.app\" "}).options.appletPath, "\"x.app\" ");
  EXPECT_EQ(parseCommandLine({"--", "--odd.app"}).options.appletPath, "--odd.app");
  EXPECT_EQ(parseCommandLine({}).options.appletPath, "");
  // With no options the screen width defaults to 240.
  EXPECT_EQ(parseCommandLine({}).options.screenWidth, 240);
  EXPECT_EQ(parseCommandLine({"--help"}).action, CommandAction::Help);
  EXPECT_EQ(parseCommandLine({"--version"}).action, CommandAction::Version);

  CommandLine screen = parseCommandLine({"--depth", "16", "--zoom", "3", "--screenshot", "s.png"});
  EXPECT_EQ(screen.options.bitsPerPixel, 16);
  EXPECT_EQ(screen.options.zoom, 3);
  EXPECT_EQ(screen.options.screenshot, "s.png");
  EXPECT_EQ(parseCommandLine({}).options.bitsPerPixel, 24);
  EXPECT_EQ(parseCommandLine({}).options.zoom, 1);
  // Ports for the run, several at once.
  c = parseCommandLine({"--serial", "COM1:=pty", "--serial", "com12=/dev/ttyUSB0", "x.app"});
  ASSERT_EQ(c.action, CommandAction::Run);
  ASSERT_EQ(c.options.serialPorts.size(), 2u);
  EXPECT_EQ(c.options.serialPorts[0].port, "COM1:");
  EXPECT_EQ(c.options.serialPorts[0].target, "pty");
  EXPECT_EQ(c.options.serialPorts[1].port, "com12");
  EXPECT_EQ(c.options.serialPorts[1].target, "/dev/ttyUSB0");
}

// Refused: an unknown option, a second path, a malformed or refused screen size, an option with
// its value missing, a 1024-character path (1023 passes, see below), depth 8 or text, zoom 0, 9 or
// 2.5, an empty screenshot name, and serial values with no target, an empty port, LPT1, COM0 or
// COM100, while COM1 and com12 pass.
TEST(CommandLine, Refusals) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"a.app", "b.app"}, {"--screen", "240"}, {"--screen", "10x10"},
      {"--screen", "240x320x"}, {"--root"}, {"--input"}, {std::string(1024, 'a')},
      {"--depth", "8"}, {"--depth", "24bit"}, {"--depth"}, {"--zoom", "0"}, {"--zoom", "9"},
      {"--zoom", "2.5"}, {"--screenshot"}, {"--screenshot", ""},
      {"--serial"}, {"--serial", "COM1:"}, {"--serial", "COM1:="}, {"--serial", "COM0:=pty"},
      {"--serial", "LPT1:=pty"}, {"--serial", "COM100:=pty"}, {"--serial", "=pty"},
  };
  // args[0] is printed to show which case failed.
  for (const auto& args : bad) EXPECT_EQ(parseCommandLine(args).action, CommandAction::Error) << args[0];
  EXPECT_EQ(parseCommandLine({std::string(1023, 'a')}).action, CommandAction::Run);
}

// Builds a zero-filled buffer of the given size with version as little-endian bytes at offset 0
// and windowMode at offset 64, each byte written only where the buffer is long enough; 3000
// (0x0BB8) gives B8 0B 00 00.
std::string bytesOf(int32_t version, size_t size, int32_t windowMode = 0) {
  std::string b(size, '\0');
  for (int i = 0; i < 4 && size_t(i) < size; ++i) b[size_t(i)] = char((uint32_t(version) >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4 && 64 + size_t(i) < size; ++i) b[64 + size_t(i)] = char((uint32_t(windowMode) >> (8 * i)) & 0xFF);
  return b;
}

TEST(AppletProbe, VersionDecidesTheRuntime) {
  TempRoot root("probe");
  struct Case {
    std::string name;
    std::string bytes;
    AppletKind kind;
    int32_t windowMode;
  };
  // Versions 1976, 1999 and 2000 give Legacy, 3000 gives Current, and 5 or a 2-byte file gives
  // None. The 40-byte file ends before offset 64, so its window mode reads as 0.
  const Case cases[] = {
      {"current.app", bytesOf(3000, 96, 3), AppletKind::Current, 3},
      {"short.app", bytesOf(3000, 40), AppletKind::Current, 0},
      {"v1999.app", bytesOf(1999, 96), AppletKind::Legacy, 0},
      {"v1976.app", bytesOf(1976, 8), AppletKind::Legacy, 0},
      {"v2000.app", bytesOf(2000, 8), AppletKind::Legacy, 0},
      {"v5.app", bytesOf(5, 96), AppletKind::None, 0},
      {"tiny.app", "ab", AppletKind::None, 0},
  };
  for (const Case& c : cases) {
    root.write(c.name, c.bytes);
    AppletProbe p = probeApplet(readAppletBytes(root.file(c.name)));
    EXPECT_EQ(p.kind, c.kind) << c.name;
    EXPECT_EQ(p.windowMode, c.windowMode) << c.name;
  }
  // A missing file, a folder and an empty path all read as no bytes, and no bytes probe as None.
  EXPECT_TRUE(readAppletBytes(root.file("missing.app")).empty());
  EXPECT_TRUE(readAppletBytes(root.str()).empty());  // a folder
  EXPECT_TRUE(readAppletBytes("").empty());
  EXPECT_EQ(probeApplet({}).kind, AppletKind::None);
}

TEST(WindowModes, MenuBarAndFullScreen) {
  struct Case {
    int32_t mode;
    bool menuBar, fullScreen;
  };
  // Modes 1 and 3 hide the menu bar and modes 2 and 3 are full screen; 4 and -1 behave like 0.
  const Case cases[] = {{0, true, false}, {1, false, false}, {2, true, true}, {3, false, true}, {4, true, false},
                        {-1, true, false}};
  for (const Case& c : cases) {
    WindowModeFlags f = windowModeFlags(c.mode);
    EXPECT_EQ(f.menuBar, c.menuBar) << c.mode;
    EXPECT_EQ(f.fullScreen, c.fullScreen) << c.mode;
  }
}

// Expected rectangles for two screen sizes; the prompt rectangle is worked out from the console
// rectangle.
TEST(Geometry, ConsoleAndPromptRectangles) {
  ScreenRect console = consoleRectangle(240, 320);
  EXPECT_EQ(console, (ScreenRect{0, 33, 240, 201}));
  EXPECT_EQ(promptRectangle(console), (ScreenRect{0, 16, 240, 60}));
  console = consoleRectangle(480, 640);
  EXPECT_EQ(console, (ScreenRect{0, 73, 480, 441}));
  EXPECT_EQ(promptRectangle(console), (ScreenRect{0, 36, 480, 132}));
}

TEST(PopupItems, PairsSeparatorsAndCommands) {
  // Tokens alternate label and command; the label "---" makes a separator and its command token
  // "0" is used up with it.
  auto items = parsePopupItems(u"Open|1|---|0|Quit|2");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].label, u"Open");
  EXPECT_EQ(items[0].command, 1);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].command, 2);

  // Runs of delimiters count as one; a trailing label without command is dropped.
  items = parsePopupItems(u"^^A,,0x1F\t\nB|-7|Tail");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].command, 0x1F);
  EXPECT_EQ(items[1].command, -7);
  EXPECT_TRUE(parsePopupItems(u"").empty());

  struct Case {
    std::u16string_view token;
    int32_t value;
  };
  // Leading blanks and a sign are allowed, 0x or 0X starts hex, parsing stops at the first
  // character that is not a digit ("12ab" gives 12), and no digits at all gives 0; here "-0x10"
  // gives 16.
  const Case commands[] = {{u"  42", 42}, {u"+5", 5}, {u"-0x10", 16}, {u"0XfF", 255}, {u"12ab", 12},
                           {u"abc", 0}, {u"0x", 0}, {u"-", 0}};
  for (const Case& c : commands) EXPECT_EQ(parseMenuCommand(c.token), c.value);
}

TEST(InputScript, LinesAndErrors) {
  struct Case {
    std::string line;
    bool ok;
    ScriptStep::Kind kind;
    int32_t a, b;
  };
  using K = ScriptStep::Kind;
  // "key" takes a number up to 255 or a letter, which becomes its uppercase code. "char" takes a
  // letter, a decimal code or a UTF-8 character (λ gives 0x3BB). A missing or extra argument, an
  // unknown word or a negative wait is refused.
  const Case cases[] = {
      {"tap 10 20", true, K::Tap, 10, 20}, {"  move -3 4 ", true, K::Move, -3, 4}, {"key 0x41", true, K::Key, 65, 0},
      {"key a", true, K::Key, 'A', 0},     {"char x", true, K::Char, 'x', 0},      {"char 955", true, K::Char, 955, 0},
      {"char λ", true, K::Char, 0x3BB, 0}, {"menu 40003", true, K::Menu, 40003, 0}, {"wait 50", true, K::Wait, 50, 0},
      {"close", true, K::Close, 0, 0},     {"tap 10", false, K::Tap, 0, 0},          {"key 300", false, K::Key, 0, 0},
      {"jump 1", false, K::Tap, 0, 0},     {"close now", false, K::Close, 0, 0},    {"wait -1", false, K::Wait, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptStep step;
    bool empty = false;
    EXPECT_EQ(parseScriptLine(c.line, step, empty), c.ok) << c.line;
    // When a line is refused, the fields of step are not checked.
    if (!c.ok) continue;
    EXPECT_EQ(step.kind, c.kind) << c.line;
    EXPECT_EQ(step.a, c.a) << c.line;
    EXPECT_EQ(step.b, c.b) << c.line;
  }
  ScriptStep step;
  bool empty = false;
  // A comment line parses as success with empty set, so it adds no step.
  EXPECT_TRUE(parseScriptLine("# a comment", step, empty));
  EXPECT_TRUE(empty);

  TempRoot root("script");
  root.write("s.txt", "tap 1 2\n\nbogus\n");
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(readInputScript(root.file("s.txt"), steps, error));
  EXPECT_NE(error.find("s.txt:3:"), std::string::npos) << error;
}

TEST(Answers, ListAndHeadlessDialogs) {
  // Answers are split only at commas, and blanks inside an answer are kept.
  auto answers = parseAnswerList("yes,hello there,cancel");
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[1], u"hello there");
  EXPECT_TRUE(parseAnswerList(nullptr).empty());

  std::FILE* log = std::tmpfile();
  AnsweredDialogs dialogs(parseAnswerList("no,typed,cancel,maybe"), log);
  // Answers are used across all dialog kinds in order: ask takes "no", prompt "typed", chooseFile
  // "cancel", which gives an empty path.
  EXPECT_EQ(dialogs.ask({u"Sure?", u"Q", MessageIcon::None, MessageButtons::YesNoCancel}, nullptr), DialogAnswer::No);
  EXPECT_EQ(dialogs.prompt(u"Name", {}, nullptr), u"typed");
  EXPECT_EQ(dialogs.chooseFile(FileDialogKind::Open, {}, nullptr), u"");
  // An answer the dialog has no button for gives its default.
  EXPECT_EQ(dialogs.ask({u"t", u"c", MessageIcon::None, MessageButtons::OkCancel}, nullptr), DialogAnswer::Ok);
  // The list has run out: defaults, cancel and empty text.
  EXPECT_EQ(dialogs.ask({u"t", u"c", MessageIcon::None, MessageButtons::YesNo}, nullptr), DialogAnswer::Yes);
  EXPECT_EQ(dialogs.prompt(u"Again", {}, nullptr), u"");
  // A prompt closed with "cancel" gives what was typed: nothing.
  AnsweredDialogs closed(parseAnswerList("cancel,Cancel,cancelled"), log);
  EXPECT_EQ(closed.prompt(u"Name", {}, nullptr), u"");
  EXPECT_EQ(closed.prompt(u"Name", {}, nullptr), u"");
  EXPECT_EQ(closed.prompt(u"Name", {}, nullptr), u"cancelled");
  // A notice writes its message to the log on a line of its own.
  dialogs.notice(u"runtime error at 3 Div", u"Vantic Runtime", nullptr);

  // rewind flushes the pending output, so the read sees every logged line.
  std::rewind(log);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), log));
  std::fclose(log);
  // A question is logged as caption, then text.
  EXPECT_NE(text.find("Q: Sure?\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Name:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Open:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"maybe\" does not fit"), std::string::npos) << text;
  EXPECT_NE(text.find("\nruntime error at 3 Div\n"), std::string::npos) << text;
}

// Each filter becomes its description followed by its patterns in parentheses, with ';' turned
// into a blank. "*.*" becomes "*", and a description that already has parentheses is kept as it
// is.
TEST(FileFilters, AsQtNameFilters) {
  QStringList f = qtNameFilters({{u"Text", u"*.txt;*.log"}, {u"All Documents (*.*)", u"*.*"}});
  ASSERT_EQ(f.size(), 2);
  EXPECT_EQ(f[0], QStringLiteral("Text (*.txt *.log)"));
  EXPECT_EQ(f[1], QStringLiteral("All Documents (*.*) (*)"));
}

}  // namespace
}  // namespace vantic
