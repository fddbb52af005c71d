#include "host/input_script.h"

#include <fstream>
#include <sstream>

#include "builtins/ui/event_input.h"
#include "host/main_window.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

using Kind = ScriptStep::Kind;

// How long an applet polls an empty queue, with nothing arriving, before a
// headless run takes it as waiting for input.
constexpr std::chrono::milliseconds kIdlePolling(500);

struct Word {
  const char* name;
  Kind kind;
  int operands;
};

constexpr Word kWords[] = {
    {"tap", Kind::Tap, 2},   {"down", Kind::Down, 2}, {"up", Kind::Up, 2},     {"move", Kind::Move, 2},
    {"key", Kind::Key, 1},   {"char", Kind::Char, 1}, {"menu", Kind::Menu, 1}, {"wait", Kind::Wait, 1},
    {"close", Kind::Close, 0},
};

bool parseNumber(const std::string& text, int32_t& out) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    long long v = std::stoll(text, &used, 0);
    if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

bool parseScriptLine(const std::string& line, ScriptStep& step, bool& empty) {
  std::istringstream in(line);
  std::string word;
  empty = !(in >> word) || word[0] == '#';
  if (empty) return true;
  for (const Word& w : kWords) {
    if (word != w.name) continue;
    step.kind = w.kind;
    std::string rest;
    std::getline(in, rest);
    size_t start = rest.find_first_not_of(" \t");
    rest = start == std::string::npos ? std::string() : rest.substr(start);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    if (w.kind == Kind::Char) {
      std::u16string units = utf16FromUtf8(rest);
      if (units.size() == 1) {
        step.a = units[0];
        return true;
      }
      return parseNumber(rest, step.a) && step.a >= 0 && step.a <= 0xFFFF;
    }
    if (w.kind == Kind::Key && rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
      step.a = std::toupper(static_cast<unsigned char>(rest[0]));
      return true;
    }
    std::istringstream operands(rest);
    std::string token;
    int32_t* fields[] = {&step.a, &step.b};
    for (int i = 0; i < w.operands; ++i)
      if (!(operands >> token) || !parseNumber(token, *fields[i])) return false;
    if (operands >> token) return false;
    if (w.kind == Kind::Key && (step.a < 0 || step.a > 255)) return false;
    if (w.kind == Kind::Wait && step.a < 0) return false;
    return true;
  }
  return false;
}

bool readInputScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the input script " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    ScriptStep step;
    bool empty = false;
    if (!parseScriptLine(line, step, empty)) {
      error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
    if (!empty) steps.push_back(step);
  }
  return true;
}

ScriptPlayer::ScriptPlayer(MainWindow& window, EventInput& input, std::vector<ScriptStep> steps, bool closeWhenDone,
                           std::function<void()> giveUp, std::function<bool()> inExitHandler,
                           std::chrono::milliseconds giveUpAfter)
    : window_(window),
      input_(input),
      steps_(std::move(steps)),
      closeWhenDone_(closeWhenDone),
      giveUp_(std::move(giveUp)),
      inExitHandler_(std::move(inExitHandler)),
      giveUpAfter_(giveUpAfter) {
  connect(&timer_, &QTimer::timeout, this, &ScriptPlayer::tick);
}

void ScriptPlayer::start() { timer_.start(5); }

bool ScriptPlayer::inputAsked() const {
  InputWaits& waits = input_.waits();
  if (waits.inputRequests() != requestsSeen_) return true;
  bool waiting = waits.waitingForMessage() || waits.waitingForPen() || waits.waitingForChar();
  return waiting && input_.queue().count() == 0 &&
         std::chrono::steady_clock::now() - delivered_ > std::chrono::milliseconds(200);
}

// The applet has taken everything it was given (or waits for a pen or
// character, taking nothing from the queue) and then asked for input again,
// or has been waiting for a moment since. Only then is the next step played
// (a step's events, such as a tap's pen down and up, are not split by the
// next one) and, after the last, the window closed (the close does not cut
// off the handling of the last input).
bool ScriptPlayer::doneWithInput(std::chrono::steady_clock::time_point now) {
  InputWaits& waits = input_.waits();
  bool dedicatedWait = waits.waitingForPen() || waits.waitingForChar();
  if (input_.queue().count() != 0 && !dedicatedWait) {
    drainedSince_.reset();
    return false;
  }
  if (!drainedSince_) {
    drainedSince_ = now;
    requestsWhenDrained_ = waits.inputRequests();
    return false;
  }
  bool waiting = dedicatedWait || waits.waitingForMessage();
  return waits.inputRequests() != requestsWhenDrained_ ||
         (waiting && now - *drainedSince_ > std::chrono::milliseconds(200));
}

// Whether the applet is idle: it waits, or
// it has polled an empty queue for a while with nothing arriving (a game
// loop polls without ever waiting).
bool ScriptPlayer::appletIdle(std::chrono::steady_clock::time_point now) {
  InputWaits& waits = input_.waits();
  bool waiting = waits.waitingForMessage() || waits.waitingForPen() || waits.waitingForChar();
  // A program blocked in a wait is idle; doneWithInput says when it has
  // taken what it was given.
  if (waiting) return true;
  uint64_t arrivals = waits.arrivals();
  if (arrivals != arrivalsSeen_ || input_.queue().count() != 0) {
    arrivalsSeen_ = arrivals;
    polling_ = false;
    return false;
  }
  uint64_t polls = waits.emptyFetches();
  if (polls != pollsSeen_) {
    pollsSeen_ = polls;
    if (!polling_) pollingSince_ = now;
    polling_ = true;
  }
  return polling_ && now - pollingSince_ >= kIdlePolling;
}

// The last step has run and no timer will bring more input. An exit
// handler that is not waiting for input is still at work (it may have just
// stopped the last timer) and ends by itself.
bool ScriptPlayer::mayCloseWhenDone() const {
  if (window_.timerCount() != 0) return false;
  if (!inExitHandler_ || !inExitHandler_()) return true;
  InputWaits& waits = input_.waits();
  return waits.waitingForMessage() || waits.waitingForPen() || waits.waitingForChar();
}

void ScriptPlayer::closeWindow() {
  if (!closed_) deadline_ = std::chrono::steady_clock::now() + giveUpAfter_;
  closed_ = true;
  window_.close();
}

void ScriptPlayer::tick() {
  auto now = std::chrono::steady_clock::now();
  if (window_.cleanedUp()) {
    timer_.stop();
    return;
  }
  if (closed_ && now >= deadline_) {
    timer_.stop();
    giveUp_();
    return;
  }
  if (now < pausedUntil_ || playing_) return;
  if (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    if (step.kind == Kind::Wait) {
      pausedUntil_ = now + std::chrono::milliseconds(step.a);
      waited_ = true;
      inputUnsettled_ = false;
    } else if (step.kind == Kind::Close) {
      if (input_.waits().inputRequests() == 0 && !waited_) return;
      if (inputUnsettled_ && !(inputAsked() && doneWithInput(now))) return;
      closeWindow();
    } else if (inputAsked() && doneWithInput(now)) {
      // Played from the event loop, so that a modal dialog it opens (About)
      // does not hold up the rest of the script. Requests for input count
      // from the moment it is played.
      playing_ = true;
      inputUnsettled_ = true;
      QMetaObject::invokeMethod(
          this,
          [this, step] {
            playing_ = false;
            requestsSeen_ = input_.waits().inputRequests();
            delivered_ = std::chrono::steady_clock::now();
            drainedSince_.reset();
            play(step);
          },
          Qt::QueuedConnection);
    } else {
      return;
    }
    ++next_;
    return;
  }
  bool idle = appletIdle(now);
  if (closeWhenDone_ && !closed_ && doneWithInput(now) && idle && mayCloseWhenDone()) closeWindow();
}

void ScriptPlayer::play(const ScriptStep& step) {
  switch (step.kind) {
    case Kind::Tap:
      window_.sendPen(QEvent::MouseButtonPress, step.a, step.b);
      window_.sendPen(QEvent::MouseButtonRelease, step.a, step.b);
      break;
    case Kind::Down: window_.sendPen(QEvent::MouseButtonPress, step.a, step.b); break;
    case Kind::Up: window_.sendPen(QEvent::MouseButtonRelease, step.a, step.b); break;
    case Kind::Move: window_.sendPen(QEvent::MouseMove, step.a, step.b); break;
    case Kind::Key:
      window_.sendKey(uint8_t(step.a), true);
      window_.sendKey(uint8_t(step.a), false);
      break;
    case Kind::Char: window_.sendCharacter(char16_t(step.a)); break;
    case Kind::Menu: window_.chooseMenuCommand(step.a); break;
    default: break;
  }
}

}  // namespace vantic
