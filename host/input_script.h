// Scripted input for headless runs: one event a line, handed to the window
// through the same path as real input, each when the applet asks for input.
//   tap X Y | down X Y | up X Y | move X Y   pen at client coordinates
//   key VK                                    key down, its character, key up
//   char C                                    a character (one character or its code)
//   menu ID                                   a menu command
//   wait MS                                   let time pass
//   close                                     close the window
// A close is handed over at once, but not before the applet first asked for
// input or a wait has passed (so that it cannot come before the program runs).
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

namespace vantic {

class EventInput;
class MainWindow;

struct ScriptStep {
  enum class Kind { Tap, Down, Up, Move, Key, Char, Menu, Wait, Close };
  Kind kind = Kind::Close;
  int32_t a = 0;
  int32_t b = 0;
};

// Reads a script; on failure `error` says which line and why.
bool readInputScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);
bool parseScriptLine(const std::string& line, ScriptStep& step, bool& empty);

// Plays the steps, each once the applet asks for input: it began a wait or
// found the queue empty since the last step, or it still waits with nothing
// queued a moment after the last step (which then gave it nothing); and it
// has taken what was queued and asked again since. With `closeWhenDone`
// (headless runs), when they have run out and no timer runs, it closes the
// window as a user would once the applet is idle: it waits for input, or it
// has polled an empty queue for half a second while nothing arrived (a game
// loop polls without waiting). While the exit handler runs (`inExitHandler`),
// it closes only a handler that waits for input: any other ends by itself,
// and a close would stop it halfway. Whenever a close does not end the
// program within `giveUpAfter`, `giveUp` is called.
class ScriptPlayer : public QObject {
 public:
  ScriptPlayer(MainWindow& window, EventInput& input, std::vector<ScriptStep> steps, bool closeWhenDone,
               std::function<void()> giveUp, std::function<bool()> inExitHandler,
               std::chrono::milliseconds giveUpAfter = std::chrono::seconds(3));
  void start();

 private:
  void tick();
  bool inputAsked() const;
  bool doneWithInput(std::chrono::steady_clock::time_point now);
  bool appletIdle(std::chrono::steady_clock::time_point now);
  bool mayCloseWhenDone() const;
  void play(const ScriptStep& step);
  void closeWindow();

  MainWindow& window_;
  EventInput& input_;
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  uint64_t requestsSeen_ = 0;
  std::chrono::steady_clock::time_point pausedUntil_{};
  std::chrono::steady_clock::time_point deadline_{};
  std::chrono::steady_clock::time_point delivered_{};
  std::optional<std::chrono::steady_clock::time_point> drainedSince_;
  uint64_t requestsWhenDrained_ = 0;
  // Polling without anything arriving: since when, and the counts last seen.
  std::chrono::steady_clock::time_point pollingSince_{};
  bool polling_ = false;
  uint64_t pollsSeen_ = 0;
  uint64_t arrivalsSeen_ = 0;
  bool closed_ = false;
  bool waited_ = false;
  // An input step was played and no wait step came after it: a close step
  // waits, as the next input step would, until the applet has taken it.
  bool inputUnsettled_ = false;
  bool playing_ = false;
  bool closeWhenDone_;
  std::function<void()> giveUp_;
  std::function<bool()> inExitHandler_;
  std::chrono::milliseconds giveUpAfter_;
  QTimer timer_;
};

}  // namespace vantic
