// Operations on files and directories named by native paths, with the
// device's rules: copies and moves never replace a file by accident, and
// attributes are the device's bits, read from a file's mode and name.
#pragma once

#include <cstdint>
#include <string>

namespace vantic {

namespace file_attribute {
inline constexpr int32_t kReadOnly = 0x1;
inline constexpr int32_t kHidden = 0x2;
inline constexpr int32_t kSystem = 0x4;
inline constexpr int32_t kDirectory = 0x10;
inline constexpr int32_t kArchive = 0x20;
}  // namespace file_attribute

// The attribute bits of a path, or -1 when it does not exist: directory for a
// directory, archive for a regular file, system for anything else (devices,
// pipes, sockets); read-only when the owner may not write it; hidden when
// its name starts with a dot.
int32_t fileAttributes(const std::string& path);

// True when the path exists and carries the read-only attribute. The
// operations below check it themselves: a read-only entry is not deleted,
// removed, replaced or opened for writing, also when the process could
// (running as root).
bool isReadOnly(const std::string& path);

// Every file a FileStream opens carries a shared advisory lock (flock) for
// as long as it is open. True when a regular file at `path` carries one now,
// taken by any process on this machine (this one included), so that the
// runtimes sharing a device root refuse to destroy a file another holds.
bool isHeldByAnOpener(const std::string& path);

// Copies a regular file with its permissions and modification time. Fails
// when the source is not a regular file, when the destination is a
// directory, the source itself, read-only or not writable, and when it exists and
// `failIfExists` is set. The copy is written beside the destination and
// renamed over it, so a failed copy leaves an existing destination intact.
bool copyFile(const std::string& source, const std::string& destination, bool failIfExists);

// Renames a file or directory; fails when the destination exists. A file
// moved to another file system is copied, then the source is deleted.
bool moveFile(const std::string& source, const std::string& destination);

bool createDirectory(const std::string& path);
// Removes an empty directory that is not read-only.
bool removeDirectory(const std::string& path);
// Deletes a file (not a directory) that is not read-only.
bool deleteFile(const std::string& path);

}  // namespace vantic
