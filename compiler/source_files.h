// Reading source and resource files, and decoding source text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vantic::compiler {

// Where the compiler gets the bytes of the files it opens. The real one reads
// the file system; tests and the fuzzer hand in files from memory.
class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // The whole content of a regular file; false when it cannot be read.
  virtual bool read(const std::string& path, std::string& bytes) = 0;
};

// Regular files only (a device or a directory is refused), at most 256 MiB.
class DiskFiles : public SourceFiles {
 public:
  bool read(const std::string& path, std::string& bytes) override;
};

// Files held in memory, by exact path.
class MemoryFiles : public SourceFiles {
 public:
  void add(std::string path, std::string bytes) { files_[std::move(path)] = std::move(bytes); }
  bool read(const std::string& path, std::string& bytes) override;

 private:
  std::map<std::string, std::string> files_;
};

// Source text in UTF-16, read as the editor reads it: UTF-16 little-endian
// with its mark FF FE, big-endian with FE FF (an odd last byte is ignored),
// UTF-8 with or without its mark, or plain ASCII. Bytes that are not valid
// UTF-8 are read as Windows-1252, the code page older files were saved in, up
// to the first zero byte.
std::u16string decodeSource(std::string_view bytes);

// The directory part of a path ("" for a bare name), with its last '/'.
std::string directoryOf(const std::string& path);
// A file named in a directive: an absolute name as it is, else relative to
// the directory of the file that names it. Backslashes count as '/'.
std::string resolveRelative(const std::string& includingFile, std::u16string_view name);

}  // namespace vantic::compiler
