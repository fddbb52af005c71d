// sys_shell_execute, sys_create_shortcut, sys_add_recent_doc and
// sys_show_help, with stand-ins for the programs they start.
#include <filesystem>

#include "builtins/system/recent_documents.h"
#include "builtins/system/system_host.h"
#include "builtins/system/tests/files_fixture.h"
#include "builtins/system/tests/stand_in_programs.h"

namespace vantic::testing {
namespace {

using Lines = std::vector<std::string>;

class ShellTest : public FilesTest {
 protected:
  // Returns 1 when the row accepted the request, and 0 when it did not.
  int32_t execute(std::u16string_view verb, std::u16string_view file, std::u16string_view parameters = u"") {
    return callInt("sys_shell_execute", {text(verb), text(file), text(parameters)});
  }
  StandInPrograms programs;
};

TEST_F(ShellTest, AnAppletStartsARuntimeWithTheSameDeviceRoot) {
  programs.add("vnrun");
  programs.add("xdg-open");
  put("My Documents/Game.APP", "applet");
  put("native.app", "applet");
  // Verbs match in any case, and an empty verb acts as `open`. The file name matches the stored
  // name in any case, but `vnrun` gets the stored spelling. A native path comes back as a device
  // path. The `-x` parameters are never passed on.
  struct Case {
    std::u16string verb, file;
    Lines arguments;
  } cases[] = {
      {u"open", u"\\my documents\\game.app", {"--root", root.path(), "--", "\\My Documents\\Game.APP"}},
      {u"", u"\\My Documents\\Game.APP", {"--root", root.path(), "--", "\\My Documents\\Game.APP"}},
      {u"OPEN", utf16FromUtf8(native("native.app")), {"--root", root.path(), "--", "\\native.app"}},
  };
  for (const Case& c : cases) {
    // Deleting the old record makes `arguments` wait for this run, not return the previous one.
    std::filesystem::remove(programs.folder() + "/vnrun.args");
    EXPECT_EQ(execute(c.verb, c.file, u"-x"), 1) << utf8FromUtf16(c.file);
    EXPECT_EQ(programs.arguments("vnrun"), c.arguments) << utf8FromUtf16(c.file);
  }
  // Applets never go to the desktop opener.
  EXPECT_FALSE(programs.ran("xdg-open"));
}

TEST_F(ShellTest, TheHostsRuntimeComesFirstAndGetsItsOptions) {
  StandInPrograms beside;  // a folder of its own, named by the host
  beside.add("vnrun");
  programs.add("vnrun");
  // `beside` set PATH to its own folder; this points it back, so a `vnrun` on PATH exists but must
  // not be chosen over the host's.
  setenv("PATH", programs.folder().c_str(), 1);
  SystemHost host{beside.folder(), {"--screen", "320x240", "--headless"}, true};
  machine.setService<SystemHost>(&host);
  put("a.app", "applet");
  EXPECT_EQ(execute(u"open", u"a.app"), 1);
  // The host's options sit between `--root` and `--`.
  EXPECT_EQ(beside.arguments("vnrun"),
            (Lines{"--root", root.path(), "--screen", "320x240", "--headless", "--", "\\a.app"}));
  EXPECT_FALSE(programs.ran("vnrun"));
}

TEST_F(ShellTest, OtherDocumentsGoToTheDesktopsOpener) {
  put("My Documents/notes.txt", "text");
  std::filesystem::create_directories(native("My Documents/folder"));
  struct Case {
    int openerStatus;
    std::u16string verb, file;
    int32_t result;
    std::optional<Lines> opened;
  } cases[] = {
      {0, u"open", u"\\My Documents\\NOTES.txt", 1, Lines{native("My Documents/notes.txt")}},
      {0, u"explore", u"\\My Documents\\folder", 1, Lines{native("My Documents/folder")}},
      {0, u"open", u"https://example.org/a b", 1, Lines{"https://example.org/a b"}},
      {4, u"open", u"\\My Documents\\notes.txt", 0, Lines{native("My Documents/notes.txt")}},  // the opener refuses
      {0, u"open", u"\\My Documents\\missing.txt", 0, std::nullopt},
      {0, u"print", u"\\My Documents\\notes.txt", 0, std::nullopt},
      {0, u"open", u"", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(programs.folder() + "/xdg-open.args");
    // Rewrites the script with this case's exit status.
    programs.add("xdg-open", c.openerStatus);
    EXPECT_EQ(execute(c.verb, c.file), c.result) << utf8FromUtf16(c.file);
    if (c.opened) {
      EXPECT_EQ(programs.arguments("xdg-open"), c.opened) << utf8FromUtf16(c.file);
    } else {
      EXPECT_FALSE(programs.ran("xdg-open")) << utf8FromUtf16(c.file);
    }
  }
}

TEST_F(ShellTest, WithoutAnOpenerOrRuntimeNothingIsAccepted) {
  put("a.txt", "text");
  put("a.app", "applet");
  // No opener and no runtime are on PATH, so both requests are refused.
  EXPECT_EQ(execute(u"open", u"a.txt"), 0);
  EXPECT_EQ(execute(u"open", u"a.app"), 0);
  programs.add("gio");  // the second opener, used when the first is missing
  EXPECT_EQ(execute(u"open", u"a.txt"), 1);
  EXPECT_EQ(programs.arguments("gio"), (Lines{"open", native("a.txt")}));
}

TEST_F(ShellTest, ShortcutFilesHoldTheTargetsLengthAndTheTarget) {
  struct Case {
    std::u16string target;
    std::string bytes;
  } cases[] = {
      {u"\\Windows\\notes.txt", "18#\\Windows\\notes.txt"},
      {u"\"\\My Documents\\a.app\" -x", "24#\"\\My Documents\\a.app\" -x"},
      {u"\\caf\u00e9.txt", "9#\\caf\xe9.txt"},  // the ANSI code page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callInt("sys_create_shortcut", {text(u"\\s.lnk"), text(c.target)}), 1);
    EXPECT_EQ(contentOf("s.lnk"), c.bytes);
  }
  // Nothing that could not be read back, and no file that is not a shortcut
  // is replaced.
  EXPECT_EQ(callInt("sys_create_shortcut", {text(u"\\t.lnk"), text(u"\\\u4e2d.txt")}), 0);
  EXPECT_EQ(callInt("sys_create_shortcut", {text(u"\\t.lnk"), text(u"")}), 0);
  EXPECT_FALSE(std::filesystem::exists(native("t.lnk")));
  put("My Documents/letter.doc", "my letter");
  EXPECT_EQ(callInt("sys_create_shortcut", {text(u"\\My Documents\\letter.doc"), text(u"\\x")}), 0);
  EXPECT_EQ(contentOf("My Documents/letter.doc"), "my letter");
  // A shortcut whose folder is missing is not created.
  EXPECT_EQ(callInt("sys_create_shortcut", {text(u"\\No Folder\\s.lnk"), text(u"\\x")}), 0);
}

TEST_F(ShellTest, ExecutingAShortcutOpensItsTarget) {
  programs.add("vnrun");
  programs.add("xdg-open");
  put("My Documents/a game.app", "applet");
  put("notes.txt", "text");
  // The quotes mark the file, so `vnrun` gets the path without quotes and without `-x`.
  ASSERT_EQ(callInt("sys_create_shortcut", {text(u"\\game.lnk"), text(u"\"\\My Documents\\a game.app\" -x")}), 1);
  ASSERT_EQ(callInt("sys_create_shortcut", {text(u"\\notes.LNK"), text(u"\\notes.txt")}), 1);
  // `via.lnk` leads through `notes.lnk` to `notes.txt`; `loop.lnk` points at itself.
  ASSERT_EQ(callInt("sys_create_shortcut", {text(u"\\via.lnk"), text(u"\\notes.lnk")}), 1);
  ASSERT_EQ(callInt("sys_create_shortcut", {text(u"\\loop.lnk"), text(u"\\loop.lnk")}), 1);

  EXPECT_EQ(execute(u"open", u"\\game.lnk"), 1);
  EXPECT_EQ(programs.arguments("vnrun"), (Lines{"--root", root.path(), "--", "\\My Documents\\a game.app"}));
  EXPECT_EQ(execute(u"open", u"\\via.lnk"), 1);  // a shortcut to a shortcut
  EXPECT_EQ(programs.arguments("xdg-open"), Lines{native("notes.txt")});
  EXPECT_EQ(execute(u"open", u"\\loop.lnk"), 0);  // ends instead of going round for ever
}

TEST_F(ShellTest, RecentDocumentsGetAShortcutAndADesktopEntry) {
  std::string home = root.path() + "/home";
  std::filesystem::create_directories(home + "/.local/share");
  setenv("HOME", home.c_str(), 1);
  // With `XDG_DATA_HOME` unset, the list is looked up under `HOME/.local/share`.
  unsetenv("XDG_DATA_HOME");
  std::string list = home + "/.local/share/recently-used.xbel";
  std::ofstream(list) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
                         " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n</xbel>\n";
  put("My Documents/My notes.txt", "text");

  EXPECT_TRUE(untouchedResult(call("sys_add_recent_doc", {text(u"\\My Documents\\My notes.txt")})));
  EXPECT_TRUE(untouchedResult(call("sys_add_recent_doc", {text(u"\\My Documents\\My notes.txt")})));
  // The shortcut is named after the document plus `.lnk`. Its content is 26, the length of the
  // target, then `#` and the target.
  EXPECT_EQ(contentOf("Windows/Recent/My notes.txt.lnk"), "26#\\My Documents\\My notes.txt");
  std::string entries = contentOf("home/.local/share/recently-used.xbel");
  // Spaces in the path appear as `%20` in the href.
  std::string href = "href=\"file://" + root.path() + "/My%20Documents/My%20notes.txt\"";
  EXPECT_NE(entries.find(href), std::string::npos) << entries;
  EXPECT_EQ(entries.find(href), entries.rfind(href));  // once, however often added
  // The entry goes before the closing `</xbel>`.
  EXPECT_TRUE(entries.ends_with("</bookmark>\n</xbel>\n")) << entries;

  // A list that is not there is not made.
  std::filesystem::remove(list);
  call("sys_add_recent_doc", {text(u"\\My Documents\\My notes.txt")});
  EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(ShellTest, TheHelpViewerGetsFileAndTheArgumentUpTo514Characters) {
  programs.add("vnhelp");
  // The 15-character prefix plus 499 `a` makes exactly 514 characters.
  std::u16string at514 = u"\\windows\\x.htp#" + std::u16string(514 - 15, u'a');
  EXPECT_EQ(callInt("sys_show_help", {text(u"\\windows\\x.htp#Main")}), 1);
  EXPECT_EQ(programs.arguments("vnhelp"), (Lines{"--root", root.path(), "file:\\windows\\x.htp#Main"}));
  std::filesystem::remove(programs.folder() + "/vnhelp.args");
  EXPECT_EQ(callInt("sys_show_help", {text(at514)}), 1);
  EXPECT_EQ(programs.arguments("vnhelp"), (Lines{"--root", root.path(), "file:" + utf8FromUtf16(at514)}));
  std::filesystem::remove(programs.folder() + "/vnhelp.args");
  // At 515 characters the row refuses and starts nothing.
  EXPECT_EQ(callInt("sys_show_help", {text(at514 + u"a")}), 0);
  // With the script gone, no viewer can be found.
  std::filesystem::remove(programs.folder() + "/vnhelp");
  EXPECT_EQ(callInt("sys_show_help", {text(u"x.htp")}), 0);  // no viewer
  // This also covers the 515-character call, made after the record was removed.
  EXPECT_FALSE(programs.ran("vnhelp"));
}

}  // namespace
}  // namespace vantic::testing
