// The runtime's main window: the device screen (the client area where
// applets draw, with the console and the applet's controls on it), the menu
// bar at the bottom, and the window procedure that turns input into events,
// carries out the private messages and runs the close protocol.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "builtins/ui/control_host.h"
#include "builtins/ui/ui_host.h"
#include "host/control_classes.h"
#include "host/menu_bar.h"
#include "host/startup_options.h"
#include "host/state_records.h"
#include "host/window_table.h"

namespace vantic {

class DialogPresenter;
class Machine;

// The client area: shows the window's picture.
class ScreenView : public QWidget {
 public:
  ScreenView(DrawingState& drawing, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawingState& drawing_;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  struct Parts {
    const StartupOptions& options;
    RuntimeApp& app;
    HostState& host;
    WindowTable& windows;
    DialogPresenter& dialogs;
    Machine& machine;
  };
  explicit MainWindow(const Parts& parts);
  ~MainWindow() override;

  uint32_t handle() const { return handle_; }
  ScreenView* screen() const { return screen_; }
  QPlainTextEdit* console() const { return console_; }
  MenuBarStrip* menuBar() const { return menuBar_; }
  ControlClasses& controlClasses() { return controlClasses_; }
  // The global position of a point of the device screen.
  QPoint devicePointToGlobal(int32_t x, int32_t y) const;

  // Asked by the close protocol while an applet may run: true when the
  // running applet was told to stop (the window stays for now).
  void setStopRequest(std::function<bool()> request) { stopRequest_ = std::move(request); }
  // Builds the shell when HM_STARTSHELL arrives; runs the shell's commands.
  void setShellHandlers(std::function<void()> build, std::function<void(int32_t)> command);

  // The window procedure, for messages addressed to the main window or
  // forwarded by a control (then `window` names the control).
  int32_t windowProc(uint32_t window, int32_t message, uint32_t wParam, int32_t lParam);
  int32_t privateMessage(const PrivateMessage& message);
  // A window message to one of the runtime's windows: the main window
  // answers its text and takes the rest into its procedure (private
  // messages excepted); a control's adapter answers for the control.
  int32_t sendMessage(uint32_t window, const WindowMessage& message);
  // win_show and win_move: non-zero if it was visible before, non-zero on
  // success.
  int32_t showWindow(uint32_t window, int32_t command);
  int32_t moveWindow(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height);
  // An item of the applet menu; 0 without a menu bar or when refused.
  int32_t insertMenuItem(uint32_t position, uint32_t flags, uint32_t command, std::u16string_view text);

  // Start-up: picture cleared, backing surface created (applet mode).
  void createBackingSurface();
  // The close protocol (WM_CLOSE).
  void closeRequest();
  // Clean-up: resources, timers, menu bar, console, window; then shutDown.
  void cleanUp();
  bool cleanedUp() const { return cleanedUp_; }

  // Console and texts.
  void consoleInsert(std::u16string_view text);
  void consoleClear();
  void toggleConsole();
  void showAbout();
  void setTitle(std::u16string_view title);
  void setAboutText(std::u16string_view text) { app_.aboutText = text; }
  // Shows the window (before a message box it owns).
  void showForDialog();
  // The window's picture had to be restored: runs the paint rule soon.
  void pictureRestored();
  // The same at once: after a dialog or menu that the applet opened, so
  // that the picture is repainted before the applet goes on drawing.
  void repaintNow();
  // Start-up, before the applet's program begins: the first paint (its
  // paint event is the first event), after which the window's first
  // showing restores nothing.
  void firstPaint();
  // The drawing built-ins changed the picture: the changed area is shown at
  // the next display frame (at most one repaint a frame).
  void showPictureChanges();

  // Timers.
  int32_t setTimer(uint32_t id, int32_t milliseconds);
  int32_t killTimer(uint32_t id);
  size_t timerCount() const { return timers_.size(); }

  // Input as a user gives it, through the same path as real input.
  void sendPen(QEvent::Type type, int32_t x, int32_t y);
  void sendKey(uint8_t virtualKey, bool down);
  void sendCharacter(char16_t character);
  void chooseMenuCommand(int32_t command);
  void postKey(uint8_t virtualKey, uint8_t scanCode, bool down);

  // The handle of the window with the keyboard focus (0: none of ours).
  uint32_t focusHandle() const;

  // Notices of controls (WM_COMMAND to their parent) while a pen press is
  // on its way: held from before the press changes the focus until it was
  // forwarded to the window procedure, then sent in order.
  void holdNotices();
  void releaseNotices();

 signals:
  void shutDown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void layoutParts();
  void createConsole();
  void createMenuBar(bool visible);
  void runPaintRule();
  void repaintChangedArea();
  void queue(uint32_t window, int32_t message, uint32_t wParam, int32_t lParam);
  int32_t appletWindowProc(uint32_t window, int32_t message, uint32_t wParam, int32_t lParam);
  void sendNotice(std::function<void()> send);
  int32_t createControl(uint32_t id, ControlCreateRecord* record);
  int32_t destroyWindow(uint32_t handle);
  int32_t popupMenu(const PlatformText* text, int32_t x, int32_t y);
  int32_t mainWindowText(const WindowMessage& message);
  void setWaitCursor(bool on);
  QWidget* keyTarget() const;

  const StartupOptions& options_;
  RuntimeApp& app_;
  HostState& host_;
  WindowTable& windows_;
  DialogPresenter& dialogs_;
  Machine& machine_;

  uint32_t handle_ = 0;
  ScreenView* screen_ = nullptr;
  QPointer<QPlainTextEdit> console_;
  QPointer<MenuBarStrip> menuBar_;
  ControlClasses controlClasses_;
  std::map<uint32_t, QTimer*> timers_;
  QTimer frameTimer_;
  QElapsedTimer lastFrame_;
  std::function<bool()> stopRequest_;
  std::function<void()> buildShell_;
  std::function<void(int32_t)> shellCommand_;
  std::vector<std::function<void()>> heldNotices_;
  bool holdingNotices_ = false;
  bool paintPending_ = false;
  bool firstPainted_ = false;
  bool exposedBefore_ = false;  // the window system has shown the window
  bool exposedNow_ = false;
  bool waitCursor_ = false;
  bool cleanedUp_ = false;
  int32_t clientHeight_ = 0;
  int32_t deviceTop_ = 0;  // device screen y of the window's top edge
};

}  // namespace vantic
