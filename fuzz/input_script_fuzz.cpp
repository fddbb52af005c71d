// The input scripts of headless runs, as files: any bytes must be read as
// steps or refused with a message naming the line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/input_script.h"

namespace {

// One file for the whole run, rewritten for each input.
std::string scriptFile() {
  static std::string path = [] {
    char name[] = "/tmp/vantic-fuzz-script-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scriptFile();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::vector<vantic::ScriptStep> steps;
  std::string error;
  if (!vantic::readInputScript(path, steps, error) && error.find(path + ":") != 0) std::abort();
  return 0;
}
