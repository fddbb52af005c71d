// Stand-in programs for the ones the system rows start (vnrun, vnhelp, the
// desktop's opener, the schedulers): small shell scripts in a folder of
// their own that record their arguments and standard input and exit with a
// chosen status. While the object lives, PATH names that folder only, so no
// real program of this machine is ever started.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantic::testing {

class StandInPrograms {
 public:
  StandInPrograms() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vantic-bin-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
    setenv("PATH", folder_.c_str(), 1);
  }
  ~StandInPrograms() {
    setenv("PATH", oldPath_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  StandInPrograms(const StandInPrograms&) = delete;
  StandInPrograms& operator=(const StandInPrograms&) = delete;

  const std::string& folder() const { return folder_; }

  // A program `name` that records what it was given and exits with
  // `status`; each run's record replaces the one before. Given an option it
  // does not know, it refuses it as a real program would: status 1, nothing
  // recorded.
  void add(const std::string& name, int status = 0, const std::string& unknownOption = {}) {
    std::string record = folder_ + "/" + name;
    std::ofstream script(record, std::ios::trunc);
    script << "#!/bin/sh\n";
    if (!unknownOption.empty())
      script << "for a in \"$@\"; do case \"$a\" in '" << unknownOption << "'*) exit 1;; esac; done\n";
    script << ": > '" << record << ".args'; : > '" << record << ".input'\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << ".args'; done\n"
           << "while IFS= read -r line; do printf '%s\\n' \"$line\" >> '" << record << ".input'; done\n"
           << "printf 'END\\n' >> '" << record << ".args'\n"
           << "exit " << status << "\n";
    script.close();
    ::chmod(record.c_str(), 0755);
  }

  // The arguments `name` was started with, one element each; waits up to five
  // seconds for a program that runs on its own. None when it never ran.
  std::optional<std::vector<std::string>> arguments(const std::string& name) const {
    std::string path = folder_ + "/" + name + ".args";
    for (int i = 0; i < 500; ++i) {
      std::string text = contentOf(path);
      if (text.ends_with("END\n")) {
        std::vector<std::string> lines;
        std::istringstream in(text.substr(0, text.size() - 4));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  // Whether `name` ran, without waiting.
  bool ran(const std::string& name) const { return std::filesystem::exists(folder_ + "/" + name + ".args"); }
  std::string input(const std::string& name) const { return contentOf(folder_ + "/" + name + ".input"); }

 private:
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string folder_;
  std::string oldPath_;
};

}  // namespace vantic::testing
