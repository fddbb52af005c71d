// The help viewer: addresses, a page shown at its anchor, the navigation,
// find in page, the topic search, and one viewer per user.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/device_files.h"
#include "platform/tests/temp_device_root.h"
#include "viewer/help_address.h"
#include "viewer/help_instance.h"
#include "viewer/help_window.h"

namespace vantic::testing {
namespace {

// A help file with three topics, far enough apart that each needs scrolling.
std::string helpPage() {
  std::string filler;
  for (int i = 0; i < 120; ++i) filler += "<p>filler line " + std::to_string(i) + "</p>\n";
  return "<html><head><title>Fixture Help</title></head><body>\n"
         "<h1><a name=\"Main-Contents\"></a>Contents</h1>\n" +
         filler + "<h2><a name=\"str_len\"></a>str_len</h2><p>Gives the length of a string. lengthword</p>\n" +
         filler + "<h2><a name=\"str_find\"></a>str_find</h2><p>Finds a text in a string. findword</p>\n" + filler +
         "</body></html>\n";
}

class HelpViewerTest : public ::testing::Test {
 protected:
  HelpViewerTest() {
    // The tests address this file as \windows\VNHELP.htp and in other letter cases. The first
    // address case expects each of them to resolve to this exact native path.
    std::ofstream(root.path() + "/Windows/vnhelp.htp") << helpPage();
    // visible() measures against the viewport, so the window size sets how much of the page counts
    // as shown.
    window.resize(600, 400);
    window.show();
  }
  // Parses against the temporary root's device files, so device paths such as \windows\... resolve
  // under that root.
  HelpAddress address(const QString& text) { return parseHelpAddress(text, root.files()); }
  // True when the paragraph holding `word` lies inside the visible page.
  bool visible(const QString& word) {
    // QTextDocument::find searches from the start of the document and ignores case by default. It
    // finds the first occurrence, or returns a null cursor when there is none.
    QTextCursor at = window.browser()->document()->find(word);
    if (at.isNull()) return false;
    // cursorRect is in viewport coordinates. Text scrolled above the view has a negative top, and
    // text below it has a bottom past the viewport height.
    QRect place = window.browser()->cursorRect(at);
    return place.top() >= 0 && place.bottom() <= window.browser()->viewport()->height();
  }
  // Empty after opening an address that has no anchor.
  QString anchorShown() const { return window.browser()->source().fragment(); }

  TempDeviceRoot root;
  HelpWindow window;
};

// The cases cover a scheme in either case, a native absolute path with or without the scheme, a
// missing anchor (an empty anchor), and an anchor with no file (an empty file).
TEST_F(HelpViewerTest, AddressesNameADeviceOrNativeFileAndAnAnchor) {
  std::string native = root.path() + "/Windows/vnhelp.htp";
  struct Case {
    QString text;
    std::string file;
    QString anchor;
  } cases[] = {
      {"file:\\windows\\VNHELP.htp#Main-Contents", native, "Main-Contents"},
      {"FILE:" + QString::fromStdString(native) + "#str_len", native, "str_len"},
      {"file:\\Windows\\vnhelp.htp", native, ""},
      {QString::fromStdString(native), native, ""},
      {"file:#only", "", "only"},
  };
  for (const Case& c : cases) {
    HelpAddress a = address(c.text);
    // The streamed text names the failing case.
    EXPECT_EQ(a.file.toStdString(), c.file) << c.text.toStdString();
    EXPECT_EQ(a.anchor, c.anchor) << c.text.toStdString();
  }
}

TEST_F(HelpViewerTest, APageOpensScrolledToItsAnchor) {
  ASSERT_TRUE(window.open(address("file:\\windows\\vnhelp.htp#str_find")));
  EXPECT_EQ(window.windowTitle(), "Fixture Help - Vantic Help");
  // A value above 0 shows that the browser scrolled down to the anchor rather than staying at the
  // top.
  EXPECT_GT(window.browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(visible("findword"));
  EXPECT_FALSE(visible("lengthword"));
  EXPECT_FALSE(visible("Contents"));

  ASSERT_TRUE(window.open(address("file:\\windows\\vnhelp.htp#str_len")));
  EXPECT_TRUE(visible("lengthword"));
  // A missing file makes open fail and leaves the page and anchor that were already shown.
  EXPECT_FALSE(window.open(address("file:\\windows\\missing.htp#x")));
  EXPECT_EQ(anchorShown(), "str_len");  // the page stays
}

// Three opens of one file with different anchors make three history entries. home() returns to the
// first one, #Main-Contents.
TEST_F(HelpViewerTest, BackForwardAndHome) {
  window.open(address("file:\\windows\\vnhelp.htp#Main-Contents"));
  window.open(address("file:\\windows\\vnhelp.htp#str_len"));
  window.open(address("file:\\windows\\vnhelp.htp#str_find"));
  window.browser()->backward();
  EXPECT_EQ(anchorShown(), "str_len");
  EXPECT_TRUE(visible("lengthword"));
  window.browser()->forward();
  EXPECT_EQ(anchorShown(), "str_find");
  window.browser()->home();
  EXPECT_EQ(anchorShown(), "Main-Contents");
  EXPECT_TRUE(visible("Contents"));
}

TEST_F(HelpViewerTest, FindInPageAndTheTopicSearch) {
  window.open(address("file:\\windows\\vnhelp.htp"));
  EXPECT_EQ(window.anchors(), QStringList({"Main-Contents", "str_len", "str_find"}));
  // The topic filter matches part of a name and ignores case. An empty text shows every anchor
  // again.
  window.searchAnchors("STR_");
  EXPECT_EQ(window.shownAnchors(), QStringList({"str_len", "str_find"}));
  window.searchAnchors("find");
  EXPECT_EQ(window.shownAnchors(), QStringList({"str_find"}));
  window.searchAnchors("");
  EXPECT_EQ(window.shownAnchors().size(), 3);

  // The page search ignores case and selects the text as it is written in the page.
  EXPECT_TRUE(window.findInPage("FINDWORD"));
  EXPECT_EQ(window.browser()->textCursor().selectedText(), "findword");
  EXPECT_TRUE(visible("findword"));
  EXPECT_TRUE(window.findInPage("lengthword"));  // behind the selection: found round the end
  EXPECT_EQ(window.browser()->textCursor().selectedText(), "lengthword");
  // A failed search leaves the earlier selection in place.
  EXPECT_FALSE(window.findInPage("nowhere"));
  EXPECT_EQ(window.browser()->textCursor().selectedText(), "lengthword");
}

// A second start hands its address to the running viewer (here this test's
// window) and ends.
TEST_F(HelpViewerTest, ASecondStartShowsItsAddressInTheFirstViewer) {
  // XDG_RUNTIME_DIR points into the temporary root before the listener is made, and the child
  // processes inherit it.
  std::string runtime = root.path() + "/run";
  std::filesystem::create_directories(runtime);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  window.open(address("file:\\windows\\vnhelp.htp#Main-Contents"));
  // Held in an optional so that reset() can destroy the listener in the middle of the test.
  std::optional<HelpInstance> instance;
  // Each address text that arrives is opened in this test's window, so the second process's
  // address shows up here.
  instance.emplace([this](const QString& text) { window.open(address(text)); });
  ASSERT_TRUE(instance->listen());

  QProcess second;
  // The --root argument makes the child resolve the device address under the same temporary root.
  second.start(VNHELP_PATH, {"--root", QString::fromStdString(root.path()), "file:\\Windows\\vnhelp.htp#str_find"});
  QElapsedTimer waited;
  waited.start();
  // Events are processed between short waits so this process can take in the handoff while the
  // child runs. waitForFinished alone would block the event loop for its whole timeout. The wait
  // gives up after 20 seconds.
  while (second.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.waitForFinished(10);
  }
  ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second viewer did not end";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(anchorShown(), "str_find");
  EXPECT_TRUE(visible("findword"));

  // With no viewer listening, a start becomes the viewer and stays.
  instance.reset();
  QProcess first;
  first.start(VNHELP_PATH, {"--root", QString::fromStdString(root.path()), "file:\\Windows\\vnhelp.htp"});
  // A start that is still running after 1.5 seconds counts as having become the viewer. It is then
  // killed so it does not outlive the test.
  EXPECT_FALSE(first.waitForFinished(1500));
  first.kill();
  first.waitForFinished(3000);
}

}  // namespace
}  // namespace vantic::testing
