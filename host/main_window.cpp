#include "host/main_window.h"

#include <algorithm>
#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "builtins/ui/control_messages.h"
#include "builtins/ui/window_messages.h"
#include "host/dialogs.h"
#include "host/input_forwarder.h"
#include "host/key_codes.h"
#include "host/controls/edit_control.h"
#include "host/controls/standard_classes.h"
#include "host/popup_items.h"
#include "vm/machine.h"

namespace vantic {
namespace {

QString qs(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

// The console: a hidden multi-line read-only edit with both scroll bars.
constexpr uint32_t kConsoleStyle = 0x40B009C4;

// The console shows line breaks as the edit control does: "\r\n" (and a lone
// "\r") do not show as characters of their own.
QString consoleText(std::u16string_view text) {
  QString out = qs(text);
  out.remove(u'\r');
  return out;
}

quint64 inputTime() {
  static const auto start = std::chrono::steady_clock::now();
  return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                     .count()) + 1;
}

}  // namespace

ScreenView::ScreenView(DrawingState& drawing, QWidget* parent) : QWidget(parent), drawing_(drawing) {
  setObjectName(QStringLiteral("screen"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScreenView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  std::lock_guard lock(drawing_.surfaceLock);
  painter.drawImage(area, drawing_.picture, area);
}

MainWindow::MainWindow(const Parts& parts)
    : options_(parts.options),
      app_(parts.app),
      host_(parts.host),
      windows_(parts.windows),
      dialogs_(parts.dialogs),
      machine_(parts.machine) {
  setObjectName(QStringLiteral("VANTIC_MAIN"));
  setWindowTitle(qs(app_.windowTitle));
  handle_ = windows_.add(this, kMainWindowId, WindowTable::Place::Main);
  registerStandardControls(controlClasses_);

  const int32_t w = options_.screenWidth, h = options_.screenHeight;
  // The device's task bar takes the top of the screen unless the window is
  // full screen; the menu bar takes the bottom of the rest.
  deviceTop_ = options_.fullScreen ? 0 : kMenuBarHeight;
  int32_t windowHeight = h - deviceTop_;
  clientHeight_ = windowHeight - (options_.menuBarEnabled && !options_.fullScreen ? kMenuBarHeight : 0);
  setFixedSize(w, windowHeight);
  host_.drawing.createPicture(w, h, QRect(0, 0, w, clientHeight_), options_.bitsPerPixel);
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, &MainWindow::repaintChangedArea);
  lastFrame_.start();

  screen_ = new ScreenView(host_.drawing, this);
  screen_->setGeometry(0, 0, w, clientHeight_);
  auto* forwarder = new InputForwarder(*this, screen_, handle_, true);
  screen_->installEventFilter(forwarder);
  screen_->setFocus();

  if (options_.menuBarEnabled) createMenuBar(!options_.fullScreen);
  createConsole();
}

MainWindow::~MainWindow() {
  setWaitCursor(false);
  // The base class's destructor still hides the controls, and a control
  // reports that (a combo box closing its list, an edit losing the focus)
  // through its notification, which calls into this window: by then only
  // the QWidget part of it is left. The controls stop notifying here, while
  // the whole window still exists.
  for (Control* control : findChildren<Control*>()) control->setNotify({});
}

QPoint MainWindow::devicePointToGlobal(int32_t x, int32_t y) const { return mapToGlobal(QPoint(x, y - deviceTop_)); }

void MainWindow::setShellHandlers(std::function<void()> build, std::function<void(int32_t)> command) {
  buildShell_ = std::move(build);
  shellCommand_ = std::move(command);
}

void MainWindow::createMenuBar(bool visible) {
  delete menuBar_;
  menuBar_ = new MenuBarStrip(options_.shellMode ? MenuBarStrip::Kind::Shell : MenuBarStrip::Kind::Applet, this);
  menuBar_->setGeometry(0, height() - kMenuBarHeight, width(), kMenuBarHeight);
  connect(menuBar_, &MenuBarStrip::command, this,
          [this](int32_t command) { windowProc(handle_, WM_COMMAND, uint32_t(uint16_t(command)), 0); });
  connect(menuBar_, &MenuBarStrip::menuClosed, this, &MainWindow::pictureRestored);
  menuBar_->setVisible(visible);
  menuBar_->raise();
}

void MainWindow::createConsole() {
  const ScreenRect& r = app_.consoleRect;
  console_ = EditControl::create(screen_, kConsoleStyle, QString())->multi();
  console_->setObjectName(QStringLiteral("console"));
  console_->setMaximumBlockCount(10000);
  console_->setGeometry(r.x, r.y, r.width, r.height);
  console_->hide();
  windows_.add(console_, kConsoleId, WindowTable::Place::Child);
  app_.consoleVisible = false;
}

void MainWindow::createBackingSurface() { host_.drawing.createBacking(); }

// --- the window procedure ----------------------------------------------------

void MainWindow::queue(uint32_t window, int32_t message, uint32_t wParam, int32_t lParam) {
  QueuedMessage m;
  m.window = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  host_.events.queueMessage(m);
}

int32_t MainWindow::windowProc(uint32_t window, int32_t message, uint32_t wParam, int32_t lParam) {
  if (message == WM_CLOSE) {
    closeRequest();
    return 0;
  }
  if (message >= HM_CREATECONTROL && message <= HM_STARTSHELL) {
    PrivateMessage pm;
    pm.number = message;
    pm.wParam = wParam;
    pm.lParam = lParam;
    return privateMessage(pm);
  }
  if (options_.shellMode) {
    if (message == WM_COMMAND && shellCommand_) shellCommand_(int32_t(wParam & 0xFFFF));
    return 0;
  }
  return appletWindowProc(window, message, wParam, lParam);
}

int32_t MainWindow::appletWindowProc(uint32_t window, int32_t message, uint32_t wParam, int32_t lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_PAINT:
    case HM_OUTOFMEMORY:
      queue(window, message, wParam, lParam);
      return 0;
    case WM_CHAR:
    case WM_LBUTTONUP: {
      QueuedMessage m;
      m.window = window;
      m.message = message;
      m.wParam = wParam;
      m.lParam = lParam;
      host_.events.deliver(m, windows_.idOf(focusHandle()));
      return 0;
    }
    case WM_COMMAND:
      switch (wParam & 0xFFFF) {
        case kCommandExit: QMetaObject::invokeMethod(this, &MainWindow::closeRequest, Qt::QueuedConnection); break;
        case kCommandAbout: showAbout(); break;
        case kCommandConsole: toggleConsole(); break;
        default: queue(window, message, wParam, lParam); break;
      }
      return 0;
    default:
      return 0;
  }
}

int32_t MainWindow::privateMessage(const PrivateMessage& m) {
  switch (m.number) {
    case HM_CREATECONTROL: return createControl(m.wParam, m.record);
    case HM_SETWAITCURSOR: setWaitCursor(m.wParam != 0); return 0;
    case HM_DESTROYCONTROL: {
      uint32_t target = windows_.findById(int32_t(m.wParam));
      return target ? destroyWindow(target) : 1;
    }
    case HM_DESTROYCONTROLRANGE:
      if (uint32_t(m.lParam) >= m.wParam)
        for (uint32_t target : windows_.handlesInRange(m.wParam, uint32_t(m.lParam))) destroyWindow(target);
      return 0;
    case HM_SHOWMENUBAR:
      if (options_.menuBarEnabled) createMenuBar(true);
      return 0;
    case HM_HIDEMENUBAR:
      if (options_.menuBarEnabled) {
        createMenuBar(false);
        if (host_.drawing.clearToWhite()) showPictureChanges();
      }
      return 0;
    case HM_POPUPATPEN:
      return popupMenu(m.text, host_.events.state().penX, host_.events.state().penY);
    case HM_POPUPAT:
      return popupMenu(m.text, int32_t(uint32_t(m.lParam) & 0xFFFF), int32_t(uint32_t(m.lParam) >> 16));
    case HM_DELETEMENUITEM:
      if (!options_.menuBarEnabled || !menuBar_) return 0;
      return menuBar_->removeItem(int32_t(m.wParam), (m.lParam & kMenuByPosition) != 0) ? 1 : 0;
    case HM_SETFOCUS: {
      uint32_t previous = focusHandle();
      QWidget* target = windows_.widget(m.wParam);
      if (target == this) target = screen_;
      if (target) target->setFocus(Qt::OtherFocusReason);
      return int32_t(previous);
    }
    case HM_GETFOCUS: return int32_t(focusHandle());
    case HM_STARTSHELL:
      if (buildShell_) buildShell_();
      return 0;
    default: return 0;
  }
}

uint32_t MainWindow::focusHandle() const {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (w == screen_ || w == this) return handle_;
    if (uint32_t h = windows_.handleOf(w)) return h;
  }
  return 0;
}

int32_t MainWindow::createControl(uint32_t id, ControlCreateRecord* record) {
  if (!record) return -1;
  record->className[ControlCreateRecord::kClassUnits - 1] = 0;
  record->text[ControlCreateRecord::kTextUnits - 1] = 0;
  QString upper = QString::fromUtf16(record->className).toUpper();
  for (qsizetype i = 0; i < upper.size() && i < qsizetype(ControlCreateRecord::kClassUnits) - 1; ++i)
    record->className[i] = upper[i].unicode();

  uint32_t parentHandle = windows_.findById(record->parentId);
  QWidget* parent = parentHandle == handle_ ? screen_ : windows_.widget(parentHandle);
  Control* control = parent ? controlClasses_.create(upper, parent, *record) : nullptr;
  if (!control) {
    dialogs_.notice(u"Failed to Create Control", u"Error", this);
    repaintNow();
    return -1;
  }
  QWidget* widget = control->widget();
  widget->setGeometry(record->x, record->y, std::max(record->width, 0), std::max(record->height, 0));
  widget->setEnabled((record->style & WS_DISABLED) == 0);
  // Only WS_TABSTOP controls are reached with the Tab key; the others take
  // the focus when tapped or given it.
  if (!(record->style & WS_TABSTOP) && (widget->focusPolicy() & Qt::TabFocus))
    widget->setFocusPolicy(Qt::ClickFocus);
  auto place = parent == screen_ ? WindowTable::Place::Child : WindowTable::Place::Nested;
  uint32_t handle = windows_.add(widget, int32_t(id), place);
  // Notifications go to the parent as WM_COMMAND; a parent control takes
  // them without an event.
  control->setNotify([this, parentHandle, id, handle](uint16_t code) {
    sendNotice([this, parentHandle, id, handle, code] {
      sendMessage(parentHandle, {WM_COMMAND, uint32_t(makeLong(int32_t(id), code)), int32_t(handle)});
    });
  });
  if (ControlClasses::forwardsInput(upper)) (new InputForwarder(*this, widget, handle, false))->watchAll();
  widget->setVisible((record->style & WS_VISIBLE) != 0);
  return int32_t(id);
}

// A pen press reaches the window procedure before the control under it
// takes the focus (the forwarding procedure runs first, then the control's
// own): the notices the focus change gives wait until the press was
// forwarded.
// Whatever happens to the press (a widget that forwards nothing, a menu
// that runs its own event loop), the notices go out once the event loop
// runs again.
void MainWindow::holdNotices() {
  holdingNotices_ = true;
  QMetaObject::invokeMethod(this, &MainWindow::releaseNotices, Qt::QueuedConnection);
}

void MainWindow::releaseNotices() {
  holdingNotices_ = false;
  std::vector<std::function<void()>> held;
  held.swap(heldNotices_);
  for (const auto& send : held) send();
}

void MainWindow::sendNotice(std::function<void()> send) {
  if (holdingNotices_) heldNotices_.push_back(std::move(send));
  else send();
}

int32_t MainWindow::sendMessage(uint32_t window, const WindowMessage& m) {
  if (window == handle_) {
    if (m.number == HM_OUTOFMEMORY || (m.number >= HM_CREATECONTROL && m.number <= HM_STARTSHELL)) return 0;
    if (m.number == WM_SETTEXT || m.number == WM_GETTEXT || m.number == WM_GETTEXTLENGTH) return mainWindowText(m);
    return windowProc(window, m.number, m.wParam, m.lParam);
  }
  Control* control = Control::of(windows_.widget(window));
  return control ? control->send(m) : 0;
}

int32_t MainWindow::mainWindowText(const WindowMessage& m) {
  QString title = QString::fromStdU16String(app_.windowTitle);
  switch (m.number) {
    case WM_SETTEXT: setTitle(Control::textOf(m.lText).toStdU16String()); return 1;
    case WM_GETTEXT: return Control::readOut(title, m, m.wParam);
    default: return int32_t(title.size());
  }
}

int32_t MainWindow::showWindow(uint32_t window, int32_t command) {
  QWidget* widget = windows_.widget(window);
  if (!widget) return 0;
  bool wasVisible = !widget->isHidden();
  switch (command) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (widget == this) showMinimized();
      else widget->show();
      break;
    default:
      if (widget == this && isMinimized()) showNormal();
      widget->show();
      break;
  }
  return wasVisible ? 1 : 0;
}

int32_t MainWindow::moveWindow(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
  QWidget* widget = windows_.widget(window);
  if (!widget) return 0;
  if (widget == this) {
    move(x, y);  // the main window keeps the size of the device screen
    return 1;
  }
  widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  return 1;
}

int32_t MainWindow::insertMenuItem(uint32_t position, uint32_t flags, uint32_t command, std::u16string_view text) {
  if (!options_.menuBarEnabled || !menuBar_) return 0;
  return menuBar_->insertItem(position, flags, int32_t(command), QString::fromStdU16String(std::u16string(text))) ? 1
                                                                                                                  : 0;
}

int32_t MainWindow::destroyWindow(uint32_t handle) {
  if (handle == handle_) {
    // Without its main window the runtime has nothing left to show: it
    // ends as a close ends it. A running program stops at its next
    // instruction, runs its exit handler and then closes the window; one
    // that has ended (or a second request) shuts down at once.
    closeRequest();
    return 1;
  }
  delete windows_.widget(handle);
  return 1;
}

int32_t MainWindow::popupMenu(const PlatformText* text, int32_t x, int32_t y) {
  std::vector<PopupItem> items = parsePopupItems(text ? text->view() : std::u16string_view());
  if (items.empty()) return 0;
  int32_t chosen = dialogs_.popupMenu(items, devicePointToGlobal(x, y), this);
  repaintNow();
  return chosen;
}

void MainWindow::setWaitCursor(bool on) {
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

// --- paint -------------------------------------------------------------------

void MainWindow::pictureRestored() {
  if (paintPending_ || cleanedUp_) return;
  paintPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (paintPending_) runPaintRule();  // unless repaintNow() ran it meanwhile
      },
      Qt::QueuedConnection);
}

void MainWindow::repaintNow() {
  if (cleanedUp_) return;
  runPaintRule();
}

void MainWindow::firstPaint() {
  repaintNow();
  firstPainted_ = true;
}

// The paint handler: the picture white, the backing surface over it while
// the retain flag is set (with the flag off nothing comes back), and the
// paint event queued for the applet.
void MainWindow::runPaintRule() {
  paintPending_ = false;
  if (options_.shellMode || cleanedUp_) return;
  host_.drawing.repaint();
  screen_->update();
  queue(handle_, WM_PAINT, 0, 0);
}

void MainWindow::showPictureChanges() {
  if (frameTimer_.isActive() || cleanedUp_) return;
  constexpr qint64 kFrameMs = 16;
  frameTimer_.start(int(std::max<qint64>(0, kFrameMs - lastFrame_.elapsed())));
}

void MainWindow::repaintChangedArea() {
  QRect area;
  {
    std::lock_guard lock(host_.drawing.surfaceLock);
    area = host_.drawing.takeChanged();
  }
  lastFrame_.restart();
  if (!area.isEmpty()) screen_->update(area);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWindow* w = windowHandle()) w->installEventFilter(this);
}

void MainWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  exposedNow_ = false;  // shown again, it comes back
}

// The window system shows the picture from its image, which nothing on the
// desktop can spoil; the picture counts as lost only when the window comes
// back after it was not shown at all (hidden, minimised), and then the
// paint rule runs as after a dialog. The window's first showing is not such
// a return: the start-up paint ran before the applet began (firstPaint), and
// a paint now would wipe what the applet drew since with the retain flag off.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) {
    switch (event->type()) {
      case QEvent::Expose: {
        bool exposed = windowHandle()->isExposed();
        if (exposed && !exposedNow_ && (exposedBefore_ || !firstPainted_)) pictureRestored();
        if (exposed) exposedBefore_ = true;
        exposedNow_ = exposed;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // A real pen press: the widget under it takes the focus before it
        // sees the press; its focus notices wait until the press has been
        // forwarded to the window procedure.
        holdNotices();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- close -------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  closeRequest();
}

void MainWindow::closeRequest() {
  if (cleanedUp_) return;
  if (!options_.shellMode && stopRequest_ && stopRequest_()) return;
  cleanUp();
}

void MainWindow::cleanUp() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  machine_.deleteResources();
  for (auto& [id, timer] : timers_) delete timer;
  timers_.clear();
  delete menuBar_;
  delete console_;
  setWaitCursor(false);
  hide();
  emit shutDown();
}

// --- console and texts ---------------------------------------------------------

void MainWindow::consoleInsert(std::u16string_view text) {
  if (!console_) return;
  QTextCursor cursor = console_->textCursor();
  cursor.clearSelection();
  cursor.insertText(consoleText(text));
  console_->setTextCursor(cursor);
}

void MainWindow::consoleClear() {
  if (console_) console_->clear();
}

void MainWindow::toggleConsole() {
  if (!console_) createConsole();
  bool requested = console_->isHidden();
  if (requested != app_.consoleVisible) {
    console_->setVisible(requested);
    if (requested) console_->raise();
    app_.consoleVisible = requested;
  }
}

void MainWindow::showForDialog() {
  if (!cleanedUp_) show();
}

void MainWindow::showAbout() {
  showForDialog();
  dialogs_.ask({app_.aboutText, app_.windowTitle, MessageIcon::None, MessageButtons::Ok}, this);
  pictureRestored();
}

void MainWindow::setTitle(std::u16string_view title) {
  app_.windowTitle = title.substr(0, kMaxTitleUnits);
  setWindowTitle(qs(app_.windowTitle));
}

// --- timers ------------------------------------------------------------------

int32_t MainWindow::setTimer(uint32_t id, int32_t milliseconds) {
  if (cleanedUp_) return 0;
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { windowProc(handle_, WM_TIMER, id, 0); });
  }
  timer->start(milliseconds < 0 ? std::numeric_limits<int>::max() : std::max(milliseconds, 10));
  return 1;
}

int32_t MainWindow::killTimer(uint32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return 0;
  delete it->second;
  timers_.erase(it);
  return 1;
}

// --- input as a user gives it -------------------------------------------------

void MainWindow::sendPen(QEvent::Type type, int32_t x, int32_t y) {
  QPoint at(x, y);
  QWidget* target = screen_->childAt(at);
  if (!target) target = screen_;
  QPoint local = target->mapFrom(screen_, at);
  if (type == QEvent::MouseButtonPress) {
    // A press gives the focus to the first widget under the pen that takes
    // it by click, as the platform's input handling would; what that
    // changes is told after the press itself.
    holdNotices();
    for (QWidget* w = target; w && w != screen_; w = w->parentWidget()) {
      if (w->focusPolicy() & Qt::ClickFocus) {
        w->setFocus(Qt::MouseFocusReason);
        break;
      }
    }
  }
  Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
  event.setTimestamp(inputTime());
  QApplication::sendEvent(target, &event);
  if (type == QEvent::MouseButtonPress) releaseNotices();
}

QWidget* MainWindow::keyTarget() const {
  // An open drop-down list (a combo box's) takes the keys first.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus)) ? focus : screen_;
}

void MainWindow::sendKey(uint8_t virtualKey, bool down) {
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKeyOf(virtualKey), Qt::NoModifier, 0,
                  virtualKey, 0, down ? textOfVirtualKey(virtualKey) : QString());
  event.setTimestamp(inputTime());
  QApplication::sendEvent(keyTarget(), &event);
}

void MainWindow::sendCharacter(char16_t character) {
  QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(character)));
  event.setTimestamp(inputTime());
  QApplication::sendEvent(keyTarget(), &event);
}

void MainWindow::postKey(uint8_t virtualKey, uint8_t scanCode, bool down) {
  auto* event = new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKeyOf(virtualKey), Qt::NoModifier,
                              scanCode, virtualKey, 0, down ? textOfVirtualKey(virtualKey) : QString());
  event->setTimestamp(inputTime());
  QApplication::postEvent(keyTarget(), event);
}

void MainWindow::chooseMenuCommand(int32_t command) {
  if (menuBar_) {
    if (QAction* action = menuBar_->actionFor(command)) {
      if (action->isEnabled()) action->trigger();  // a grayed item cannot be chosen
      return;
    }
  }
  windowProc(handle_, WM_COMMAND, uint32_t(uint16_t(command)), 0);
}

}  // namespace vantic
