// For harnesses whose code under test reads a file: the input is written to
// one private temporary file for the whole run, rewritten for each input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vantic::fuzz {

// The file's path, or "" when it could not be written.
inline std::string writeInputFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/vantic-fuzz-input-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return std::string();
    close(fd);
    return std::string(name);
  }();
  if (path.empty()) return {};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return {};
  bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return {};
  return path;
}

}  // namespace vantic::fuzz
