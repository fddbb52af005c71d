// Helpers for the host tests: a throw-away device root, applets written
// with the assembler, and waiting while the event loop runs.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <QCoreApplication>

#include "host/tests/applet_assembly.h"

namespace vantic::testing {

class TempRoot {
 public:
  explicit TempRoot(const std::string& tag) {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vantic-host-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempRoot() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }
  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Instructions that write the top of the stack (converted to text) as a
// console line.
inline void writeTopLine(AppletAssembly& a) {
  a.op(ToString);
  a.callDrop("con_write_line", 1);
}

// Writes a line of text to the console.
inline void writeLine(AppletAssembly& a, std::u16string_view text) {
  a.text(text);
  a.callDrop("con_write_line", 1);
}

// Loops on evt_get(1) until it returns `code`; the code is dropped.
inline void waitForCode(AppletAssembly& a, int32_t code) {
  int loop = a.here();
  a.op(CInt, 1);
  a.call("evt_get", 1);
  a.op(CInt, code);
  a.op(NEq);
  a.op(JmpNZ, loop);
}

}  // namespace vantic::testing
