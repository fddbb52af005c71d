// The control, window and menu rows against a real main window: each row
// is called as a LibraryCall would call it, and the controls get
// synthesized Qt input. The test thread is the user-interface thread, so
// the rows' calls into the window run at once.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "builtins/all_builtins.h"
#include "builtins/test_support/call_row.h"
#include "builtins/ui/control_messages.h"
#include "host/control_service.h"
#include "host/controls/control.h"
#include "host/tests/window_fixture.h"
#include "host/ui_bridge.h"

namespace vantic {
namespace {

using testing::callRow;
using testing::waitUntil;

// Shorthands for the integer and string arguments the rows take.
Value I(int32_t v) { return Value::ofInt(v); }
Value S(std::u16string_view s) { return Value::ofString(s); }

// Adds to the window fixture a ControlService registered as the machine's ControlHost and binds
// every built-in, so each test calls rows by catalog name against the fixture's window, window
// table and dialogs.
class ControlRows : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    service = std::make_unique<ControlService>(bridge, *window, windows, dialogs);
    machine.setService<ControlHost>(service.get());
    bindAllBuiltins(machine.builtins());
  }
  void TearDown() override {
    // The service keeps references to the fixture's window and window table, so it is dropped
    // before the fixture tears them down.
    service.reset();
    WindowFixture::TearDown();
  }

  Value row(std::string_view name, const std::vector<Value>& args) { return callRow(machine, name, args); }
  // Arguments go in ctl_create's order: class, text, style, 0, x, y, width, height, identifier;
  // the result is the identifier, or -1 when the control is refused.
  int32_t create(std::u16string_view cls, int32_t id, uint32_t style = WS_VISIBLE, std::u16string_view text = u"",
                 int32_t x = 10, int32_t y = 10, int32_t w = 100, int32_t h = 60) {
    return row("ctl_create", {S(cls), S(text), I(int32_t(style)), I(0), I(x), I(y), I(w), I(h), I(id)}).asInt();
  }
  // An identifier becomes a handle through the window table, and the handle becomes the widget.
  QWidget* widget(int32_t id) { return windows.widget(windows.findById(id)); }
  // The next event as the applet fetches it.
  int32_t fetch() {
    // Lets the event queue turn the handle in each message into an identifier through the table;
    // the out-of-memory notice is ignored.
    struct Ids : EventWindows {
      WindowTable& t;
      explicit Ids(WindowTable& table) : t(table) {}
      int32_t windowId(uint32_t w) override { return t.idOf(w); }
      void outOfMemoryNotice() override {}
    } ids(windows);
    // Argument 0 asks for no wait: with nothing queued the fetch gives EV_NONE.
    return host.events.fetch(0, ids);
  }
  // Drains the queue and keeps the notification code of each WM_COMMAND, the upper 16 bits of its
  // wParam.
  std::vector<int32_t> commandCodes() {
    std::vector<int32_t> codes;
    for (const QueuedMessage& m : drain())
      if (m.message == WM_COMMAND) codes.push_back(int32_t(m.wParam >> 16));
    return codes;
  }

  UiBridge bridge;
  std::unique_ptr<ControlService> service;
};

TEST_F(ControlRows, TapOnAButtonGivesPenDownPenUpAndItsCommand) {
  ASSERT_EQ(create(u"button", 50, WS_VISIBLE | BS_PUSHBUTTON, u"OK", 20, 30, 60, 24), 50);
  drain();
  // Pressed at (5, 6) inside the button; the pen position is reported in the control's own
  // coordinates, with the button's identifier as the source.
  QTest::mouseClick(widget(50), Qt::LeftButton, {}, QPoint(5, 6));

  EXPECT_EQ(fetch(), EV_PENDOWN);
  EXPECT_EQ(host.events.state().sourceId, 50);
  EXPECT_EQ(host.events.state().penX, 5);
  EXPECT_EQ(host.events.state().penY, 6);
  EXPECT_EQ(fetch(), EV_PENUP);
  EXPECT_EQ(host.events.state().sourceId, 50);
  EXPECT_EQ(fetch(), EV_COMMAND);
  EXPECT_EQ(host.events.state().eventId, 50);
  EXPECT_EQ(host.events.state().notifyCode, BN_CLICKED);
  EXPECT_EQ(host.events.state().sourceId, 50);
  EXPECT_EQ(fetch(), EV_NONE);

  // The scripted tap takes the same path.
  window->sendPen(QEvent::MouseButtonPress, 25, 35);
  window->sendPen(QEvent::MouseButtonRelease, 25, 35);
  EXPECT_EQ(commandCodes(), std::vector<int32_t>{BN_CLICKED});
}

TEST_F(ControlRows, TypingIntoAnEditStillEditsIt) {
  ASSERT_EQ(create(u"EDIT", 60, WS_VISIBLE | WS_BORDER, u"ab"), 60);
  EXPECT_EQ(row("win_get_text", {I(60)}).textView(), u"ab");
  window->sendPen(QEvent::MouseButtonPress, 50, 20);  // the tap gives it the focus
  window->sendPen(QEvent::MouseButtonRelease, 50, 20);
  drain();
  // Typing goes to the edit that took the focus from the tap.
  window->sendCharacter(u'c');
  auto queued = drain();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued[0].message, WM_CHAR);  // forwarded naming the edit
  EXPECT_EQ(queued[0].window, windows.findById(60));
  EXPECT_EQ(queued.back().message, WM_COMMAND);
  EXPECT_EQ(queued.back().wParam >> 16, EN_CHANGE);
  EXPECT_EQ(row("win_get_text", {I(60)}).textView(), u"abc");

  EXPECT_NE(row("win_set_text", {I(60), S(u"new")}).asInt(), 0);
  EXPECT_EQ(row("win_get_text", {I(60)}).textView(), u"new");
  // No control has identifier 61: its text is empty and setting it gives 0.
  EXPECT_EQ(row("win_get_text", {I(61)}).textView(), u"");
  EXPECT_EQ(row("win_set_text", {I(61), S(u"x")}).asInt(), 0);
}

// The pen reaches the main window procedure before the control takes the
// focus: a tap on an edit gives pen-down (4), the focus notice (8) and
// pen-up (5), whether the window system or an input script brings it.
TEST_F(ControlRows, ATapOnAnEditGivesPenDownThenItsFocusThenPenUp) {
  // Two edits 22 high at y 10 and 40, so y 20 falls in the first and y 50 in the second.
  ASSERT_EQ(create(u"EDIT", 60, WS_VISIBLE | WS_BORDER, u"", 10, 10, 100, 22), 60);
  ASSERT_EQ(create(u"EDIT", 61, WS_VISIBLE | WS_BORDER, u"", 10, 40, 100, 22), 61);
  drain();
  auto expectCommand = [this](int32_t id, uint16_t code) {
    EXPECT_EQ(fetch(), EV_COMMAND);
    EXPECT_EQ(host.events.state().sourceId, id);
    EXPECT_EQ(host.events.state().notifyCode, code);
  };
  auto expectPen = [this](int32_t event, int32_t id) {
    EXPECT_EQ(fetch(), event);
    EXPECT_EQ(host.events.state().sourceId, id);
  };

  // As the window system delivers it: through the window, which gives the
  // focus before the edit sees the press.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, window->screen()->mapTo(window.get(), QPoint(20, 20)));
  QCoreApplication::processEvents();
  // The click went to the window's native handle at the screen widget's point (20, 20), and
  // processing events has let the focus move to the first edit before the queue is read.
  ASSERT_TRUE(widget(60)->hasFocus());
  expectPen(EV_PENDOWN, 60);
  expectCommand(60, EN_SETFOCUS);
  expectPen(EV_PENUP, 60);
  EXPECT_EQ(fetch(), EV_NONE);

  // As an input script gives it, on the other edit: the first one's loss
  // of the focus is told after the pen-down too.
  window->sendPen(QEvent::MouseButtonPress, 20, 50);
  window->sendPen(QEvent::MouseButtonRelease, 20, 50);
  ASSERT_TRUE(widget(61)->hasFocus());
  expectPen(EV_PENDOWN, 61);
  expectCommand(60, EN_KILLFOCUS);
  expectCommand(61, EN_SETFOCUS);
  expectPen(EV_PENUP, 61);
  EXPECT_EQ(fetch(), EV_NONE);

  // Focus given by the applet is told at once.
  EXPECT_EQ(row("ctl_set_focus", {I(60)}).asInt(), 61);
  // The row answered 61, the identifier that had the focus; the change is queued at once, without
  // any pen event.
  expectCommand(61, EN_KILLFOCUS);
  expectCommand(60, EN_SETFOCUS);
}

// Texts with a character 0 inside reach the platform up to the zero, as
// it reads them, for every row that hands it a text.
TEST_F(ControlRows, TextsEndAtAZero) {
  // Builds before, a character 0, then after, as one string value.
  auto zeroed = [](std::u16string_view before, std::u16string_view after) {
    std::u16string text(before);
    text += u'\0';
    text += after;
    return Value::ofString(text);
  };
  ASSERT_EQ(create(u"LISTBOX", 70, WS_VISIBLE), 70);
  // Only one and three are added, at 0 and 1; the search text thr stops at its zero too and finds
  // three as a prefix.
  EXPECT_EQ(row("ctl_list_add", {I(70), zeroed(u"one", u"two")}).asInt(), 0);
  EXPECT_EQ(row("ctl_list_insert", {I(70), I(-1), zeroed(u"three", u"four")}).asInt(), 1);
  EXPECT_EQ(row("ctl_list_get_text", {I(70), I(0)}).textView(), u"one");
  EXPECT_EQ(row("ctl_list_get_text", {I(70), I(1)}).textView(), u"three");
  EXPECT_EQ(row("ctl_list_find", {I(70), I(-1), zeroed(u"thr", u"zzz")}).asInt(), 1);

  ASSERT_EQ(create(u"COMBOBOX", 71, WS_VISIBLE | CBS_DROPDOWN), 71);
  EXPECT_EQ(row("ctl_combo_add", {I(71), zeroed(u"small", u"large")}).asInt(), 0);
  EXPECT_EQ(row("ctl_combo_insert", {I(71), I(-1), zeroed(u"red", u"blue")}).asInt(), 1);
  EXPECT_EQ(row("ctl_combo_get_text", {I(71), I(0)}).textView(), u"small");
  EXPECT_EQ(row("ctl_combo_get_text", {I(71), I(1)}).textView(), u"red");

  ASSERT_EQ(create(u"EDIT", 72, WS_VISIBLE | WS_BORDER, u"x"), 72);
  EXPECT_NE(row("win_set_text", {I(72), zeroed(u"ab", u"cd")}).asInt(), 0);
  EXPECT_EQ(row("win_get_text", {I(72)}).textView(), u"ab");
  // WM_SETTEXT answers 1 and keeps xy; EM_REPLACESEL answers 0 and inserts only the exclamation
  // mark.
  EXPECT_EQ(row("ctl_send", {I(72), I(WM_SETTEXT), I(0), zeroed(u"xy", u"z")}).asInt(), 1);
  EXPECT_EQ(row("win_get_text", {I(72)}).textView(), u"xy");
  EXPECT_EQ(row("ctl_send", {I(72), I(EM_REPLACESEL), I(0), zeroed(u"!", u"?")}).asInt(), 0);
  EXPECT_EQ(row("win_get_text", {I(72)}).textView().find(u'?'), std::u16string_view::npos);

  // The main window's title is cut at the zero the same way.
  EXPECT_NE(row("win_set_text", {I(kMainWindowId), zeroed(u"Game", u"junk")}).asInt(), 0);
  EXPECT_EQ(row("win_get_text", {I(kMainWindowId)}).textView(), u"Game");

  // Both the class name and the text stop at their zero: a BUTTON with the text OK.
  ASSERT_EQ(row("ctl_create", {zeroed(u"BUTTON", u"X"), zeroed(u"OK", u"Cancel"), I(WS_VISIBLE), I(0), I(10),
                               I(10), I(60), I(24), I(73)})
                .asInt(),
            73);
  EXPECT_EQ(row("win_get_text", {I(73)}).textView(), u"OK");

  ASSERT_NE(window->menuBar(), nullptr);
  // The item is named Save; the text after the zero is dropped.
  EXPECT_EQ(row("menu_insert", {I(0), I(0), I(int32_t(MF_BYPOSITION)), I(500), zeroed(u"Save", u"All")}).asInt(), 1);
  ASSERT_NE(window->menuBar()->actionFor(500), nullptr);
  EXPECT_EQ(window->menuBar()->actionFor(500)->text(), QStringLiteral("Save"));
}

TEST_F(ControlRows, EditStylesShapeWhatIsTyped) {
  struct Case {
    uint32_t style;
    std::u16string typed, expected;
  };
  // ES_NUMBER drops letters and ES_READONLY takes nothing typed; each case gets a fresh edit with
  // the next identifier and the focus.
  const Case cases[] = {
      {0, u"aB1", u"aB1"},
      {ES_UPPERCASE, u"aB1", u"AB1"},
      {ES_LOWERCASE, u"aB1", u"ab1"},
      {ES_NUMBER, u"a1b2", u"12"},
      {ES_READONLY, u"ab", u""},
  };
  int32_t id = 70;
  for (const Case& c : cases) {
    ASSERT_EQ(create(u"EDIT", id, WS_VISIBLE | c.style), id);
    row("ctl_set_focus", {I(id)});
    for (char16_t ch : c.typed) window->sendCharacter(ch);
    EXPECT_EQ(row("win_get_text", {I(id)}).textView(), c.expected) << "style " << c.style;
    drain();
    ++id;
  }
  // The limit holds for typing and tells EN_MAXTEXT.
  ASSERT_EQ(create(u"EDIT", 80), 80);
  // Edit 80 has the default style WS_VISIBLE; EM_LIMITTEXT caps it at 2 characters.
  row("ctl_send", {I(80), I(EM_LIMITTEXT), I(2), I(0)});
  row("ctl_set_focus", {I(80)});
  drain();
  for (char16_t ch : u"xyz") window->sendCharacter(ch);
  EXPECT_EQ(row("win_get_text", {I(80)}).textView(), u"xy");
  auto codes = commandCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
}

TEST_F(ControlRows, MultiLineEditTextAndPositionsUseCarriageReturnLineFeed) {
  ASSERT_EQ(create(u"EDIT", 90, WS_VISIBLE | ES_MULTILINE), 90);
  row("win_set_text", {I(90), S(u"one\r\ntwo\r\nthree")});
  EXPECT_EQ(row("win_get_text", {I(90)}).textView(), u"one\r\ntwo\r\nthree");
  auto send = [&](int32_t message, int32_t w, int32_t l) {
    return row("ctl_send", {I(90), I(message), I(w), I(l)}).asInt();
  };
  EXPECT_EQ(send(EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(send(EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(send(EM_LINEINDEX, 3, 0), -1);
  EXPECT_EQ(send(EM_LINELENGTH, 10, 0), 5);
  send(EM_SETSEL, 5, 8);  // "two"
  EXPECT_EQ(send(EM_GETSEL, 0, 0), makeLong(5, 8));
  // The selection 5 to 8 is replaced by 2, and one undo step brings two back.
  row("ctl_send", {I(90), I(EM_REPLACESEL), I(0), S(u"2")});
  EXPECT_EQ(row("win_get_text", {I(90)}).textView(), u"one\r\n2\r\nthree");
  EXPECT_EQ(send(EM_CANUNDO, 0, 0), 1);
  EXPECT_EQ(send(EM_UNDO, 0, 0), 1);
  EXPECT_EQ(row("win_get_text", {I(90)}).textView(), u"one\r\ntwo\r\nthree");
}

// Runs the same steps on a sorted list box and a sorted drop-down list through each family's row
// names.
TEST_F(ControlRows, ListRowsAsATable) {
  ASSERT_EQ(create(u"LISTBOX", 100, WS_VISIBLE | LBS_SORT | LBS_NOTIFY), 100);
  ASSERT_EQ(create(u"COMBOBOX", 101, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT), 101);
  struct Family {
    int32_t id;
    const char* add;
    const char* insert;
    const char* count;
    const char* text;
    const char* find;
    const char* del;
    const char* getSel;
    const char* setSel;
  };
  const Family families[] = {
      {100, "ctl_list_add", "ctl_list_insert", "ctl_list_count", "ctl_list_get_text", "ctl_list_find",
       "ctl_list_delete", "ctl_list_get_sel", "ctl_list_set_sel"},
      {101, "ctl_combo_add", "ctl_combo_insert", "ctl_combo_count", "ctl_combo_get_text", "ctl_combo_find",
       "ctl_combo_delete", "ctl_combo_get_sel", "ctl_combo_set_sel"},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.id);
    // Sorted adding without regard to case; insertion does not sort.
    EXPECT_EQ(row(f.add, {I(f.id), S(u"pear")}).asInt(), 0);
    EXPECT_EQ(row(f.add, {I(f.id), S(u"Apple")}).asInt(), 0);
    EXPECT_EQ(row(f.add, {I(f.id), S(u"banana")}).asInt(), 1);
    // After the adds the order is Apple, banana, pear; zucchini goes in front and end at the back,
    // giving 5 items, and position 9 is refused with -1.
    EXPECT_EQ(row(f.insert, {I(f.id), I(0), S(u"zucchini")}).asInt(), 0);
    EXPECT_EQ(row(f.insert, {I(f.id), I(-1), S(u"end")}).asInt(), 4);
    EXPECT_EQ(row(f.insert, {I(f.id), I(9), S(u"far")}).asInt(), -1);
    EXPECT_EQ(row(f.count, {I(f.id)}).asInt(), 5);
    EXPECT_EQ(row(f.getSel, {I(f.id)}).asInt(), -1);  // adding selects nothing

    struct Text {
      int32_t index;
      std::u16string_view text;
    };
    // Position 5 is past the last item and -1 names none: both give an empty text.
    for (Text t : {Text{0, u"zucchini"}, Text{1, u"Apple"}, Text{4, u"end"}, Text{5, u""}, Text{-1, u""}})
      EXPECT_EQ(row(f.text, {I(f.id), I(t.index)}).textView(), t.text) << t.index;

    struct Find {
      int32_t start;
      std::u16string_view text;
      int32_t found;
    };
    // A search starts after the given position, ignores case, matches a prefix and wraps round:
    // from 2, b is found at 2 only after wrapping; from 1, zu is found at 0; from 99, pear is
    // still found at 3.
    for (Find c : {Find{-1, u"APP", 1}, Find{-1, u"b", 2}, Find{2, u"b", 2}, Find{1, u"zu", 0},
                   Find{-1, u"kiwi", -1}, Find{99, u"pear", 3}})
      EXPECT_EQ(row(f.find, {I(f.id), I(c.start), S(c.text)}).asInt(), c.found) << c.start;

    // set_sel answers the index it set, and -1 clears the selection.
    EXPECT_EQ(row(f.setSel, {I(f.id), I(3)}).asInt(), 3);
    EXPECT_EQ(row(f.getSel, {I(f.id)}).asInt(), 3);
    EXPECT_EQ(row(f.setSel, {I(f.id), I(-1)}).asInt(), -1);
    EXPECT_EQ(row(f.getSel, {I(f.id)}).asInt(), -1);
    // Deleting answers the count left, 4 once zucchini goes; a position past the end gives -1.
    EXPECT_EQ(row(f.del, {I(f.id), I(0)}).asInt(), 4);
    EXPECT_EQ(row(f.del, {I(f.id), I(7)}).asInt(), -1);
    // Deleting the selected item leaves none selected.
    row(f.setSel, {I(f.id), I(1)});
    EXPECT_EQ(row(f.del, {I(f.id), I(1)}).asInt(), 3);
    EXPECT_EQ(row(f.getSel, {I(f.id)}).asInt(), -1);
  }
  // Left in both: Apple, pear, end.
  EXPECT_EQ(row("ctl_combo_select", {I(101), I(-1), S(u"PE")}).asInt(), 1);
  // PE matched pear at index 1 as a prefix without regard to case, and the chosen item became the
  // combo's text.
  EXPECT_EQ(row("win_get_text", {I(101)}).textView(), u"pear");
  // Exact finding through ctl_send.
  EXPECT_EQ(row("ctl_send", {I(100), I(LB_FINDSTRINGEXACT), I(-1), S(u"APPLE")}).asInt(), 0);
  // Exact finding ignores case but not length, so App finds nothing.
  EXPECT_EQ(row("ctl_send", {I(100), I(LB_FINDSTRINGEXACT), I(-1), S(u"App")}).asInt(), -1);
  // Changes the applet makes tell the parent nothing.
  EXPECT_TRUE(commandCodes().empty());
  // Clearing answers 0 and leaves an empty list.
  EXPECT_EQ(row("ctl_list_clear", {I(100)}).asInt(), 0);
  EXPECT_EQ(row("ctl_list_count", {I(100)}).asInt(), 0);

  // Rows on an identifier that names no window give LB_ERR (= CB_ERR), not
  // a 0 that reads as the first item or an empty list; texts give "".
  struct Missing {
    const char* name;
    std::vector<Value> args;
  };
  const Missing missing[] = {
      {"ctl_list_add", {I(555), S(u"a")}},        {"ctl_list_count", {I(555)}},
      {"ctl_list_delete", {I(555), I(0)}},        {"ctl_list_insert", {I(555), I(0), S(u"a")}},
      {"ctl_list_clear", {I(555)}},               {"ctl_list_get_sel", {I(555)}},
      {"ctl_list_set_sel", {I(555), I(0)}},       {"ctl_list_find", {I(555), I(-1), S(u"a")}},
      {"ctl_combo_add", {I(555), S(u"a")}},       {"ctl_combo_count", {I(555)}},
      {"ctl_combo_delete", {I(555), I(0)}},       {"ctl_combo_insert", {I(555), I(0), S(u"a")}},
      {"ctl_combo_clear", {I(555)}},              {"ctl_combo_get_sel", {I(555)}},
      {"ctl_combo_set_sel", {I(555), I(0)}},      {"ctl_combo_find", {I(555), I(-1), S(u"a")}},
      {"ctl_combo_select", {I(555), I(-1), S(u"a")}},
  };
  for (const Missing& c : missing) EXPECT_EQ(row(c.name, c.args).asInt(), LB_ERR) << c.name;
  EXPECT_EQ(row("ctl_list_get_text", {I(555), I(0)}).textView(), u"");
  EXPECT_EQ(row("ctl_combo_get_text", {I(555), I(0)}).textView(), u"");
}

TEST_F(ControlRows, CreationRefusals) {
  // Identifiers 0 and 1 are refused with a logged message.
  EXPECT_EQ(create(u"BUTTON", 0), -1);
  EXPECT_EQ(create(u"BUTTON", 1), -1);
  EXPECT_NE(logText().find("Error CreateCtrl: Window ID 0 and 1 are reserved for MainWindow and Console WIndow"),
            std::string::npos);
  EXPECT_EQ(create(u"BUTTON", kConsoleId), -1);  // the console carries it
  ASSERT_EQ(create(u"BUTTON", 20), 20);
  EXPECT_EQ(create(u"EDIT", 20), -1);  // in use
  // An unknown class is refused, logged, and leaves no entry in the table.
  EXPECT_EQ(create(u"NoSuchClass", 21), -1);
  EXPECT_NE(logText().find("Error: Failed to Create Control"), std::string::npos);
  EXPECT_EQ(windows.findById(21), 0u);

  // Every class can be created; the six standard ones forward their input.
  const char16_t* classes[] = {u"edit", u"Button", u"COMBOBOX", u"listbox", u"scrollbar", u"static",
                               u"SysListView32", u"msctls_progress32", u"msctls_trackbar32", u"msctls_updown32"};
  // Identifiers 30 to 39 follow the order of the classes: the static is 35 and the trackbar 38.
  int32_t id = 30;
  for (const char16_t* cls : classes) {
    EXPECT_EQ(create(cls, id), id) << QString::fromUtf16(cls).toStdString();
    ++id;
  }
  drain();
  QTest::mouseClick(widget(38), Qt::LeftButton, {}, QPoint(3, 3));  // trackbar: not forwarded
  QTest::mouseClick(widget(35), Qt::LeftButton, {}, QPoint(3, 3));  // static: forwarded
  auto queued = drain();
  // Only the static's click reaches the queue: two messages, the first naming the static.
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].window, windows.findById(35));
}

TEST_F(ControlRows, DestroyingControls) {
  for (int32_t id : {5, 6, 10}) ASSERT_EQ(create(u"STATIC", id), id);
  // A range whose first identifier is above its last destroys nothing and answers 0; 5 to 6
  // destroys both ends and leaves 10.
  EXPECT_EQ(row("ctl_destroy_range", {I(10), I(5)}).asInt(), 0);
  for (int32_t id : {5, 6, 10}) EXPECT_NE(windows.findById(id), 0u);
  row("ctl_destroy_range", {I(5), I(6)});
  EXPECT_EQ(windows.findById(5), 0u);
  EXPECT_EQ(windows.findById(6), 0u);
  // ctl_destroy answers 1 whether or not the control existed.
  EXPECT_EQ(row("ctl_destroy", {I(10)}).asInt(), 1);
  EXPECT_EQ(windows.findById(10), 0u);
  EXPECT_EQ(row("ctl_destroy", {I(10)}).asInt(), 1);  // nothing to destroy
}

TEST_F(ControlRows, ButtonKindsAndTheirChecks) {
  struct Case {
    uint32_t kind;
    std::vector<int32_t> afterClicks;  // the check state after each click
  };
  // Plain check boxes and radio buttons stay 0 when clicked, while the automatic ones change: the
  // three-state one goes 1, 2, 0, and the automatic radio button stays 1.
  const Case cases[] = {
      {BS_CHECKBOX, {0, 0}},
      {BS_AUTOCHECKBOX, {1, 0}},
      {BS_AUTO3STATE, {1, 2, 0}},
      {BS_RADIOBUTTON, {0}},
      {BS_AUTORADIOBUTTON, {1, 1}},
  };
  int32_t id = 40;
  for (const Case& c : cases) {
    // Buttons stand 25 apart vertically, identifiers 40 to 44 in the order of the cases.
    ASSERT_EQ(create(u"BUTTON", id, WS_VISIBLE | c.kind, u"b", 10, 10 + 25 * (id - 40), 100, 20), id);
    for (int32_t expected : c.afterClicks) {
      row("ctl_send", {I(id), I(BM_CLICK), I(0), I(0)});
      EXPECT_EQ(row("ctl_get_check", {I(id)}).asInt(), expected) << "kind " << c.kind;
    }
    // Every BM_CLICK is told as BN_CLICKED, whether or not the check changed.
    EXPECT_EQ(commandCodes(), std::vector<int32_t>(c.afterClicks.size(), BN_CLICKED));
    ++id;
  }
  // The applet sets any state, also on the kinds that do not change by themselves.
  EXPECT_EQ(row("ctl_set_check", {I(40), I(1)}).asInt(), 0);
  EXPECT_EQ(row("ctl_get_check", {I(40)}).asInt(), 1);
  // Button 42 is the automatic three-state one and 44 the automatic radio button.
  row("ctl_set_check", {I(42), I(BST_INDETERMINATE)});
  EXPECT_EQ(row("ctl_get_check", {I(42)}).asInt(), 2);
  row("ctl_set_check", {I(44), I(0)});  // an automatic radio button can be cleared
  EXPECT_EQ(row("ctl_get_check", {I(44)}).asInt(), 0);
  // A group box is a button that is never clicked.
  ASSERT_EQ(create(u"BUTTON", 49, WS_VISIBLE | BS_GROUPBOX, u"Group"), 49);
  EXPECT_EQ(row("win_get_text", {I(49)}).textView(), u"Group");
}

TEST_F(ControlRows, AControlInsideAControlProducesNoEvent) {
  ASSERT_EQ(create(u"STATIC", 50, WS_VISIBLE, u"", 0, 0, 200, 100), 50);
  ASSERT_EQ(row("ctl_create_child", {S(u"BUTTON"), S(u"in"), I(WS_VISIBLE), I(0), I(5), I(5), I(50), I(20), I(51),
                                     I(50)})
                .asInt(),
            51);
  EXPECT_EQ(windows.findById(51), 0u);  // not a child of the main window
  QWidget* inner = widget(50)->findChild<QPushButton*>();
  ASSERT_NE(inner, nullptr);
  drain();
  QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(2, 2));
  // The inner button's click queues no WM_COMMAND.
  EXPECT_TRUE(commandCodes().empty());
}

TEST_F(ControlRows, CtlSendPassesIntsCharactersAndTexts) {
  ASSERT_EQ(create(u"EDIT", 60, WS_VISIBLE, u"hello"), 60);
  EXPECT_EQ(row("ctl_send", {I(60), I(WM_GETTEXTLENGTH), I(0), I(0)}).asInt(), 5);
  EXPECT_EQ(row("ctl_send", {I(60), I(WM_SETTEXT), I(0), S(u"abc")}).asInt(), 1);
  EXPECT_EQ(row("win_get_text", {I(60)}).textView(), u"abc");
  // A message that would write through its string parameter writes nothing.
  Value buffer = S(u"xxxxxxxx");
  EXPECT_EQ(row("ctl_send", {I(60), I(WM_GETTEXT), I(8), buffer}).asInt(), 0);
  EXPECT_EQ(buffer.textView(), u"xxxxxxxx");
  // The password character goes in as a character value and comes back as its code.
  row("ctl_send", {I(60), I(EM_SETPASSWORDCHAR), Value::ofChar(u'#'), I(0)});
  EXPECT_EQ(row("ctl_send", {I(60), I(EM_GETPASSWORDCHAR), I(0), I(0)}).asInt(), u'#');
  EXPECT_EQ(row("ctl_send", {I(60), I(WM_SETTEXT), I(0), Value::ofFloat(1.5)}).asInt(), 0);
  EXPECT_EQ(row("win_get_text", {I(60)}).textView(), u"abc");  // not sent
  // A message the edit does not handle answers 0.
  EXPECT_EQ(row("ctl_send", {I(60), I(0x7777), I(1), I(2)}).asInt(), 0);
  // The main window's private messages cannot be reached.
  EXPECT_EQ(row("ctl_send", {I(1), I(HM_DESTROYCONTROL), I(60), I(0)}).asInt(), 0);
  EXPECT_NE(windows.findById(60), 0u);
  // A public message on the main window still works: WM_SETTEXT sets its title.
  row("ctl_send", {I(1), I(WM_SETTEXT), I(0), S(u"Title")});
  EXPECT_EQ(row("win_get_text", {I(1)}).textView(), u"Title");
}

TEST_F(ControlRows, RangeControls) {
  ASSERT_EQ(create(u"SCROLLBAR", 70, WS_VISIBLE | SBS_VERT), 70);
  auto send = [&](int32_t id, int32_t message, int32_t w, int32_t l) {
    return row("ctl_send", {I(id), I(message), I(w), I(l)}).asInt();
  };
  EXPECT_EQ(send(70, SBM_SETRANGE, 0, 50), 0);
  // SBM_SETPOS answers the previous position: 0 for the first call, 20 for the second.
  EXPECT_EQ(send(70, SBM_SETPOS, 20, 1), 0);
  EXPECT_EQ(send(70, SBM_SETPOS, 80, 1), 20);
  EXPECT_EQ(send(70, SBM_GETPOS, 0, 0), 50);  // kept inside the range
  EXPECT_EQ(send(70, SBM_GETRANGE, 0, 0), makeLong(0, 50));

  ASSERT_EQ(create(u"msctls_progress32", 71), 71);
  // Setting a range answers the old one, the default 0 to 100, and setting the step answers the
  // old step, 10; two steps of 4 then reach 8.
  EXPECT_EQ(send(71, PBM_SETRANGE, 0, makeLong(0, 10)), makeLong(0, 100));
  EXPECT_EQ(send(71, PBM_SETSTEP, 4, 0), 10);
  send(71, PBM_STEPIT, 0, 0);
  send(71, PBM_STEPIT, 0, 0);
  EXPECT_EQ(send(71, PBM_GETPOS, 0, 0), 8);
  send(71, PBM_STEPIT, 0, 0);  // past the end: from the beginning
  EXPECT_EQ(send(71, PBM_GETPOS, 0, 0), 0);
  // PBM_GETRANGE answers 10, the upper bound set above.
  EXPECT_EQ(send(71, PBM_GETRANGE, 0, 0), 10);

  ASSERT_EQ(create(u"msctls_trackbar32", 72), 72);
  send(72, TBM_SETRANGE, 1, makeLong(5, 15));
  send(72, TBM_SETPOS, 1, 12);
  EXPECT_EQ(send(72, TBM_GETPOS, 0, 0), 12);
  EXPECT_EQ(send(72, TBM_GETRANGEMAX, 0, 0), 15);

  ASSERT_EQ(create(u"msctls_updown32", 73), 73);
  EXPECT_EQ(send(73, UDM_GETRANGE, 0, 0), makeLong(0, 100));  // 100 down to 0
  // The range is set as 9 down to 1; UDM_SETPOS answers 1, and the position reads back as 4.
  send(73, UDM_SETRANGE, 0, makeLong(9, 1));
  EXPECT_EQ(send(73, UDM_SETPOS, 0, 4), 1);
  EXPECT_EQ(send(73, UDM_GETPOS, 0, 0), 4);
}

TEST_F(ControlRows, ListViewRowsInColumns) {
  ASSERT_EQ(create(u"SysListView32", 80), 80);
  auto send = [&](int32_t message, int32_t w, Value l) {
    return row("ctl_send", {I(80), I(message), I(w), l}).asInt();
  };
  // A column position past the end appends, so 5 becomes column 1, as item position 9 becomes row
  // 1; a tab splits an item's text into its columns.
  EXPECT_EQ(send(LVM_INSERTCOLUMN, 0, S(u"Task")), 0);
  EXPECT_EQ(send(LVM_INSERTCOLUMN, 5, S(u"Due")), 1);
  EXPECT_EQ(send(LVM_INSERTITEM, 0, S(u"Write\tMonday")), 0);
  EXPECT_EQ(send(LVM_INSERTITEM, 9, S(u"Test\tTuesday")), 1);
  EXPECT_EQ(send(LVM_GETITEMCOUNT, 0, I(0)), 2);
  auto* tree = qobject_cast<QTreeWidget*>(widget(80));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("Tuesday"));
  // The selection is made on the widget itself; LVM_GETNEXTITEM from -1 finds it at row 1.
  tree->topLevelItem(1)->setSelected(true);
  EXPECT_EQ(send(LVM_GETNEXTITEM, -1, I(LVNI_SELECTED)), 1);
  EXPECT_EQ(send(LVM_GETSELECTEDCOUNT, 0, I(0)), 1);
  // LVM_DELETEITEM answers 1 on success, and one row is left.
  EXPECT_EQ(send(LVM_DELETEITEM, 0, I(0)), 1);
  EXPECT_EQ(send(LVM_GETITEMCOUNT, 0, I(0)), 1);
}

TEST_F(ControlRows, WindowsShowMoveHandleAndFocus) {
  ASSERT_EQ(create(u"EDIT", 90, 0), 90);  // created hidden
  // win_show answers whether the window was visible before: 0 while hidden, nonzero once shown.
  EXPECT_EQ(row("win_show", {I(90), I(SW_SHOW)}).asInt(), 0);
  EXPECT_TRUE(widget(90)->isVisible());
  EXPECT_NE(row("win_show", {I(90), I(SW_HIDE)}).asInt(), 0);
  EXPECT_TRUE(widget(90)->isHidden());
  row("win_show", {I(90), I(SW_SHOWNORMAL)});
  EXPECT_NE(row("win_move", {I(90), I(5), I(6), I(70), I(20)}).asInt(), 0);
  EXPECT_EQ(widget(90)->geometry(), QRect(5, 6, 70, 20));
  // For an unknown identifier both win_move and win_handle give 0.
  EXPECT_EQ(row("win_move", {I(91), I(5), I(6), I(70), I(20)}).asInt(), 0);

  int32_t handle = row("win_handle", {I(90)}).asInt();
  // The handle the applet gets is the window table's handle.
  EXPECT_EQ(uint32_t(handle), windows.findById(90));
  EXPECT_EQ(row("win_handle", {I(91)}).asInt(), 0);

  window->screen()->setFocus();
  EXPECT_EQ(row("ctl_get_focus", {}).asInt(), kMainWindowId);
  drain();
  // ctl_set_focus answers the previous focus, here the main window, and queues EN_SETFOCUS; an
  // unknown identifier gives -1.
  EXPECT_EQ(row("ctl_set_focus", {I(90)}).asInt(), kMainWindowId);
  EXPECT_EQ(row("ctl_get_focus", {}).asInt(), 90);
  EXPECT_EQ(commandCodes(), std::vector<int32_t>{EN_SETFOCUS});
  EXPECT_EQ(row("ctl_set_focus", {I(91)}).asInt(), -1);
}

TEST_F(ControlRows, AppletMenuItems) {
  ASSERT_NE(window->menuBar(), nullptr);
  QMenu* menu = window->menuBar()->fileMenu();
  int before = int(menu->actions().size());
  // Arguments: menu 0, a position or, without MF_BYPOSITION, a command to insert before, the
  // flags, the new command and its text; 1 means inserted.
  EXPECT_EQ(row("menu_insert", {I(0), I(0), I(int32_t(MF_BYPOSITION)), I(500), S(u"Save")}).asInt(), 1);
  // Inserted before command 500, so Print ends up ahead of Save.
  EXPECT_EQ(row("menu_insert", {I(0), I(500), I(int32_t(MF_GRAYED)), I(501), S(u"Print")}).asInt(), 1);
  EXPECT_EQ(row("menu_insert", {I(0), I(-1), I(int32_t(MF_BYPOSITION | MF_SEPARATOR)), I(0), S(u"")}).asInt(), 1);
  EXPECT_EQ(row("menu_insert", {I(0), I(-1), I(int32_t(MF_BYPOSITION | MF_CHECKED)), I(502), S(u"Sound")}).asInt(),
            1);
  // Command 777 is not in the menu and a popup item is refused; both answer 0, so four items were
  // added.
  EXPECT_EQ(row("menu_insert", {I(0), I(777), I(0), I(503), S(u"Nowhere")}).asInt(), 0);  // no such command
  EXPECT_EQ(row("menu_insert", {I(0), I(0), I(int32_t(MF_BYPOSITION | MF_POPUP)), I(504), S(u"Sub")}).asInt(), 0);
  ASSERT_EQ(int(menu->actions().size()), before + 4);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Print"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Save"));
  EXPECT_TRUE(menu->actions().last()->isChecked());

  drain();
  // Choosing 500 queues one EV_COMMAND with identifier 500, and 501 adds none.
  window->chooseMenuCommand(500);
  window->chooseMenuCommand(501);  // grayed: cannot be chosen
  EXPECT_EQ(fetch(), EV_COMMAND);
  EXPECT_EQ(host.events.state().eventId, 500);
  EXPECT_EQ(fetch(), EV_NONE);

  // Deleting by command 500 removes its action.
  EXPECT_EQ(row("menu_delete", {I(0), I(0), I(500)}).asInt(), 1);
  EXPECT_EQ(window->menuBar()->actionFor(500), nullptr);
  EXPECT_EQ(row("menu_show_bar", {}).asInt(), 0);  // the rebuilt bar has the runtime's items only
  EXPECT_EQ(window->menuBar()->actionFor(502), nullptr);
  EXPECT_EQ(int(window->menuBar()->fileMenu()->actions().size()), before);
}

// A main window of its own, with chosen dialog answers and menu bar.
struct Rig {
  // A second window with its own options, records and tables; shellMode is off, and the console
  // rectangle comes from the default 240 by 320 screen before the window is built.
  Rig(std::vector<std::u16string> answers, bool menuBar) : dialogs(std::move(answers), log) {
    options.shellMode = false;
    options.menuBarEnabled = menuBar;
    app.consoleRect = consoleRectangle(options.screenWidth, options.screenHeight);
    window = std::make_unique<MainWindow>(MainWindow::Parts{options, app, host, windows, dialogs, machine});
    service = std::make_unique<ControlService>(bridge, *window, windows, dialogs);
    machine.setService<ControlHost>(service.get());
    bindAllBuiltins(machine.builtins());
  }
  // The service goes before the window it refers to; the log, which the dialogs write to, is
  // closed last.
  ~Rig() {
    service.reset();
    window.reset();
    std::fclose(log);
  }
  Value row(std::string_view name, const std::vector<Value>& args) { return callRow(machine, name, args); }

  // Declared before dialogs, which are built with it, so it is already open by then.
  std::FILE* log = std::tmpfile();
  StartupOptions options;
  RuntimeApp app;
  HostState host;
  WindowTable windows;
  AnsweredDialogs dialogs;
  Machine machine;
  UiBridge bridge;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<ControlService> service;
};

TEST(AppletMenu, NoMenuBarNoItems) {
  Rig rig({}, false);
  // Without a menu bar, insertion and deletion both answer 0, even for the runtime's own exit
  // command.
  EXPECT_EQ(rig.row("menu_insert", {I(0), I(0), I(int32_t(MF_BYPOSITION)), I(500), S(u"Save")}).asInt(), 0);
  EXPECT_EQ(rig.row("menu_delete", {I(0), I(0), I(kCommandExit)}).asInt(), 0);
}

TEST(AppletMenu, RowsWithoutAHostGiveTheirFailureValues) {
  // No ControlHost is set, so each row answers its failure value, yet every row of the Controls
  // family still has a handler bound.
  Machine machine;
  bindAllBuiltins(machine.builtins());
  EXPECT_EQ(callRow(machine, "ctl_create", {S(u"EDIT"), S(u""), I(0), I(0), I(0), I(0), I(9), I(9), I(5)}).asInt(),
            -1);
  EXPECT_EQ(callRow(machine, "win_get_text", {I(5)}).textView(), u"");
  EXPECT_EQ(callRow(machine, "ctl_set_focus", {I(5)}).asInt(), -1);
  EXPECT_EQ(callRow(machine, "menu_popup", {S(u"A|1")}).asInt(), 0);
  for (const catalog::Row& r : catalog::rows()) {
    if (r.family != catalog::Family::Controls) continue;
    EXPECT_NE(machine.builtins().row(r.index).handler, nullptr) << r.name;
  }
}

TEST(PopupMenus, TheChoiceComesFromTheAnswers) {
  // Each menu_popup call takes the next answer; items alternate label and command, and the log
  // shows the labels only.
  Rig rig({u"2", u"open", u"0x10", u"Nothing", u"cancel"}, true);
  struct Case {
    const char16_t* items;
    int32_t chosen;
  };
  const Case cases[] = {
      {u"Open|1|---|0|Quit|2", 2},  // by command
      {u"Open|1|Quit|2", 1},        // by label, without regard to case
      {u"Hex|0x10|Tail", 16},       // hexadecimal command; the trailing label is not shown
      {u"Open|1|Quit|2", 0},        // an answer that names no item dismisses the menu
      {u"Open|1", 0},               // so does "cancel"
      {u"Open|1", 0},               // and no answer left
  };
  for (const Case& c : cases)
    EXPECT_EQ(rig.row("menu_popup", {S(c.items)}).asInt(), c.chosen) << QString::fromUtf16(c.items).toStdString();
  EXPECT_EQ(rig.row("menu_popup_at", {S(u""), I(0), I(0)}).asInt(), 0);  // no items: no menu
  // Reads back what the dialogs logged, at most 2047 bytes, ending in a zero.
  std::fflush(rig.log);
  std::rewind(rig.log);
  char text[2048] = {};
  text[std::fread(text, 1, sizeof text - 1, rig.log)] = 0;
  std::string shown(text);
  // The separator shows as ---, and Hex's trailing label is left out.
  EXPECT_NE(shown.find("Menu: Open|---|Quit"), std::string::npos);
  EXPECT_NE(shown.find("Menu: Hex\n"), std::string::npos);
}

// The item text is read up to a zero: what follows is not offered.
TEST(PopupMenus, ItemsEndAtAZero) {
  Rig rig({u"2", u"quit"}, true);
  // Length 14 keeps the zero and Quit|2 after it; the assertion checks that.
  const std::u16string items(u"Open|1\0|Quit|2", 14);
  ASSERT_EQ(items.substr(6), std::u16string_view(u"\0|Quit|2", 8));
  // Only Open|1 is offered, so answer 2 names no command and quit names no item: both calls give
  // 0.
  EXPECT_EQ(rig.row("menu_popup_at", {S(items), I(10), I(10)}).asInt(), 0);  // no command 2
  EXPECT_EQ(rig.row("menu_popup", {S(items)}).asInt(), 0);                   // no item Quit
  std::fflush(rig.log);
  std::rewind(rig.log);
  char text[2048] = {};
  text[std::fread(text, 1, sizeof text - 1, rig.log)] = 0;
  std::string shown(text);
  EXPECT_NE(shown.find("Menu: Open\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Quit|"), std::string::npos) << shown;
}

}  // namespace
}  // namespace vantic
