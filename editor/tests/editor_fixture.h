// Helpers for the editor tests: a throw-away device root for each test,
// prompts answered from a script, files as bytes, and waiting while the
// event loop runs.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "editor/user_prompts.h"

namespace vantic::editor::testing {

// Modal questions answered from a script; everything asked is kept.
class ScriptedPrompts : public UserPrompts {
 public:
  struct Shown {
    QString caption;
    QString text;
    Buttons buttons;
  };

  std::vector<Shown> messages;
  std::deque<Answer> answers;  // when empty: Ok, or No for a question
  std::deque<QString> files;   // when empty: cancelled
  std::vector<FileRequest> fileRequests;
  std::function<bool(QDialog&)> onDialog = [](QDialog&) { return false; };
  std::function<QAction*(QMenu&)> onPopup = [](QMenu&) { return nullptr; };
  QPoint popupPosition;

  Answer message(const QString& caption, const QString& text, Buttons buttons, Icon) override {
    messages.push_back({caption, text, buttons});
    if (!answers.empty()) {
      Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
  }
  QString chooseFile(const FileRequest& request) override {
    fileRequests.push_back(request);
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    return f;
  }
  bool runDialog(QDialog& dialog) override { return onDialog(dialog); }
  QAction* runPopup(QMenu& menu, const QPoint& position) override {
    popupPosition = position;
    return onPopup(menu);
  }

  QStringList texts() const {
    QStringList list;
    for (const Shown& s : messages) list.append(s.text);
    return list;
  }
};

// A device root of its own, set as $VANTIC_ROOT for the test.
class TempDevice {
 public:
  TempDevice() : previous_(qEnvironmentVariable("VANTIC_ROOT")) {
    root_ = dir_.path() + QStringLiteral("/device");
    QDir().mkpath(root_ + QStringLiteral("/My Documents"));
    qputenv("VANTIC_ROOT", root_.toLocal8Bit());
  }
  ~TempDevice() { qputenv("VANTIC_ROOT", previous_.toLocal8Bit()); }
  const QString& root() const { return root_; }
  QString path(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }
  QString documents(const QString& name) const { return path(QStringLiteral("My Documents/") + name); }

 private:
  QTemporaryDir dir_;
  QString previous_;
  QString root_;
};

inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// The UTF-16 file of a text, as the editor writes it.
inline QByteArray utf16File(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return bytes;
}

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace vantic::editor::testing
