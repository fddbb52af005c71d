// A control as applets know it: a small adapter over a Qt widget that
// answers the platform's window messages and tells its parent about what
// the user did (WM_COMMAND notifications). The adapter is a child of its
// widget and goes away with it.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>
#include <QWidget>

#include "builtins/ui/control_host.h"

namespace vantic {

class Control : public QObject {
  Q_OBJECT
 public:
  // Tells the parent a notification code (WM_COMMAND with the control's
  // identifier and this code).
  using Notify = std::function<void(uint16_t code)>;

  explicit Control(QWidget* widget);
  // The adapter of a widget, or null.
  static Control* of(const QWidget* widget);

  QWidget* widget() const { return widget_; }
  void setNotify(Notify notify) { notify_ = std::move(notify); }

  // The messages every window answers (WM_SETTEXT, WM_GETTEXT,
  // WM_GETTEXTLENGTH, WM_ENABLE); a class adds its own. Unknown messages
  // give 0.
  virtual int32_t send(const WindowMessage& message);

  // The window text in the platform's form (line breaks "\r\n").
  virtual QString text() const;
  virtual void setText(const QString& text);

  // A text parameter as a string (none: empty).
  static QString textOf(const PlatformText* text);
  // Writes `text` for a message that reads one out: at most `capacity - 1`
  // code units into the message's reply (nothing without one). Returns the
  // number of code units written.
  static int32_t readOut(const QString& text, const WindowMessage& message, uint32_t capacity);

 protected:
  void notify(uint16_t code) const {
    if (notify_) notify_(code);
  }

 private:
  QWidget* widget_;
  Notify notify_;
};

// Watches a widget's focus changes and reports them with two codes.
void notifyFocus(Control& control, QWidget* watched, std::function<void(bool in)> changed);

}  // namespace vantic
