// The editing view: Goto, word picking, Find, tabs, indentation, the line
// indicator and the error mark.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "editor/ce_view.h"
#include "editor/tests/editor_fixture.h"
#include "editor/texts.h"
#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic::editor {
namespace {

// The constructor body runs after every member is built, so settings and prompts already exist
// when the view is made. The view is declared last, so it is destroyed first, while settings is
// still alive.
class ViewTest : public ::testing::Test {
 protected:
  ViewTest() {
    view = std::make_unique<ceView>(settings, prompts);
    // Showing the view gives its viewport a real size, which the scrolling and pointer tests rely
    // on.
    view->resize(400, 300);
    view->show();
  }
  // Block n, counted from 0, holds "line n+1", and the lines are joined with CRLF as in a file.
  void setLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines.append(QStringLiteral("line %1").arg(i));
    view->setFileText(lines.join("\r\n"));
  }
  // blockNumber counts from 0, and the view's lines count from 1.
  int caretLine() const { return view->textCursor().blockNumber() + 1; }

  testing::TempDevice device;
  DeviceFiles files{device.root().toStdString()};
  Registry registry{files};
  EditorSettings settings{registry};
  testing::ScriptedPrompts prompts;
  std::unique_ptr<ceView> view;
};

TEST_F(ViewTest, GotoLandsOnTheLineStartOrReportsTheEnd) {
  struct Case {
    int from, line, caret;
    bool exceeds;
  };
  const Case cases[] = {
      {5, 1, 1, false}, {1, 10, 10, false}, {1, 50, 10, true}, {7, 0, 7, false}, {3, 11, 10, true},
  };
  setLines(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    prompts.messages.clear();
    QTextCursor at(view->document()->findBlockByNumber(c.from - 1));
    at.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(at);
    view->goToLine(c.line);
    EXPECT_EQ(caretLine(), c.caret);
    EXPECT_EQ(view->textCursor().positionInBlock(), 0);
    EXPECT_FALSE(view->textCursor().hasSelection());
    ASSERT_EQ(prompts.messages.size(), c.exceeds ? 1u : 0u);
    if (c.exceeds) {
      EXPECT_EQ(prompts.messages[0].text, "exceed file's length");
    }
  }
}

TEST_F(ViewTest, GotoKeepsContextAroundTheTarget) {
  setLines(400);
  view->goToLine(200);
  // The vertical scroll bar counts lines: its value is the first one shown.
  int top = view->verticalScrollBar()->value();
  // This is how many whole lines fit in the viewport. It must leave room for four lines on each
  // side of the target.
  int shown = view->viewport()->height() / view->fontMetrics().lineSpacing();
  ASSERT_GT(shown, 9);
  EXPECT_LE(top, 199 - 4);               // four lines above the target
  EXPECT_GE(top + shown - 1, 199 + 4);   // and four below
  view->goToLine(1);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST_F(ViewTest, DoubleClickPicksAWordOrSelectsOneCharacter) {
  struct Case {
    int column;
    QString selected;
    QString picked;  // empty: the word picked before stays
  };
  const QString line = "x = count_1 + 2;";
  // In "x = count_1 + 2;", column 4 is 'c', 8 is 't', 2 is '=', 9 is the '_' inside count_1, and
  // 14 is '2'. Clicking on that '_' selects only that character, even though it lies inside the
  // word.
  const Case cases[] = {
      {4, "count_1", "count_1"},  // on "c"
      {8, "count_1", "count_1"},  // in the middle
      {2, "=", ""},               // not a word: one character
      {9, "_", ""},               // "_" extends words but does not start one
      {14, "2", "2"},             // digits make words
  };
  view->setFileText("first\r\n" + line);
  int start = view->document()->findBlockByNumber(1).position();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // When nothing is picked, the word from the case before must stay, so it is read first.
    QString before = view->pickedWord();
    view->pickWordAt(start + c.column);
    EXPECT_EQ(view->textCursor().selectedText(), c.selected);
    EXPECT_EQ(view->pickedWord(), c.picked.isEmpty() ? before : c.picked);
  }
}

TEST_F(ViewTest, DoubleClickWithThePointer) {
  view->setFileText("int value;");
  QTextCursor at(view->document());
  at.setPosition(6);
  // The click lands a few pixels right of the caret at position 6, which is inside "value".
  QRect rect = view->cursorRect(at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.x() + 2, rect.center().y()));
  EXPECT_EQ(view->pickedWord(), "value");
  EXPECT_EQ(view->textCursor().selectedText(), "value");
}

TEST_F(ViewTest, FindGoesInItsDirectionWithItsCase) {
  view->setFileText("main Main main\r\nmain");
  FindData& find = view->findData();
  // Searching down with case from the start finds 0, and the next search skips "Main" at 5 to find
  // 10. Searching up without case from 10 finds "Main" at 5. A search that fails leaves the
  // selection where it was.
  find = {true, true, "main"};
  EXPECT_TRUE(view->findNext());
  EXPECT_EQ(view->textCursor().selectionStart(), 0);
  EXPECT_TRUE(view->findNext());
  EXPECT_EQ(view->textCursor().selectionStart(), 10);  // "Main" skipped: case matters
  find.matchCase = false;
  find.down = false;
  EXPECT_TRUE(view->findNext());
  EXPECT_EQ(view->textCursor().selectionStart(), 5);
  find.text = "absent";
  QTextCursor kept = view->textCursor();
  EXPECT_FALSE(view->findNext());
  EXPECT_EQ(view->textCursor().selectionStart(), kept.selectionStart());
}

TEST_F(ViewTest, TabStopsFollowTheTabSize) {
  ViewSettings settings4 = view->viewSettings();
  settings4.tabSize = 4;
  view->applyViewSettings(settings4);
  qreal width = QFontMetricsF(view->font()).averageCharWidth();
  // The tab stop distance is the tab size times the current font's average character width.
  EXPECT_DOUBLE_EQ(view->tabStopDistance(), 4 * width);
  EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(ViewTest, TextKeepsCrLfLineBreaksAndLoadsUnmodified) {
  // CRLF, LF and CR each end a block. fileText writes every break back as CRLF, and loading does
  // not count as a change.
  view->setFileText("a\r\nb\nc\rd");
  EXPECT_EQ(view->document()->blockCount(), 4);
  EXPECT_EQ(view->fileText(), "a\r\nb\r\nc\r\nd");
  EXPECT_FALSE(view->document()->isModified());
}

TEST_F(ViewTest, NewLinesKeepTheIndentationAndBracesStepIt) {
  view->setFocus();
  view->setFileText("void main() {");
  view->moveCursor(QTextCursor::End);
  QTest::keyClick(view.get(), Qt::Key_Return);
  QTest::keyClicks(view.get(), "x = 1;");
  QTest::keyClick(view.get(), Qt::Key_Return);
  QTest::keyClicks(view.get(), "}");
  // Return after a line ending in "{" adds one tab. Typing "}" on an indented line removes one
  // tab. toPlainText shows the breaks as "\n".
  EXPECT_EQ(view->toPlainText(), "void main() {\n\tx = 1;\n}");
}

TEST_F(ViewTest, LineIndicatorFollowsTheCaret) {
  int shown = 0;
  // The signal carries the caret's line, counted from 1.
  QObject::connect(view.get(), &ceView::lineIndicatorChanged, [&](int line) { shown = line; });
  setLines(5);
  view->goToLine(4);
  EXPECT_EQ(shown, 4);
  QTest::keyClick(view.get(), Qt::Key_Up);
  EXPECT_EQ(shown, 3);
}

TEST_F(ViewTest, ErrorMarkLastsUntilTheNextEdit) {
  setLines(5);
  view->markErrorLine(3);
  view->goToLine(2);  // moving does not clear it
  EXPECT_EQ(view->markedErrorLine(), 3);
  // Any edit clears the mark, and a value of 0 means no line is marked.
  view->insertPlainText("x");
  EXPECT_EQ(view->markedErrorLine(), 0);
}

TEST_F(ViewTest, FontSettingsAreWrittenWhenTheViewGoes) {
  // The settings reach the registry only when the view is destroyed, which reset() does here.
  view->applyViewSettings({"DejaVu Sans Mono", 12, 5});
  view.reset();
  ViewSettings stored = settings.view();
  EXPECT_EQ(stored.fontName, "DejaVu Sans Mono");
  EXPECT_EQ(stored.fontSize, 12);
  EXPECT_EQ(stored.tabSize, 5);
}

}  // namespace
}  // namespace vantic::editor
