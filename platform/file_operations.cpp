/*
 * Carries out file changes on native paths with the device's rules: attribute bits come from a
 * file's mode and name, a lock probe checks for the shared flock an open FileStream holds, and
 * copies, moves, creation and deletion refuse read-only entries. A copy goes through copyBeside,
 * which fills a hidden temporary file in the destination's folder and then renames it into place,
 * with renameNoReplace when the destination must not exist. moveFile first tries a rename that
 * never replaces anything, and copies then deletes only when that rename fails with EXDEV for a
 * regular file.
 */
#include "platform/file_operations.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vantic {
namespace {

bool statPath(const std::string& path, struct stat& st) { return !path.empty() && stat(path.c_str(), &st) == 0; }

std::string baseName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  size_t start = path.rfind('/', end);
  // Trailing slashes are skipped before the last name is cut out: "/a/b/" gives end 3 and start 2,
  // so the result is "b"; a path made only of slashes gives an empty name.
  return path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// "a.txt" gives ".", "/a" gives "/", and "/x/a" gives "/x", so the result is always a folder that
// can take "/" plus a name.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames without replacing anything at the destination.
bool renameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the existence check and the rename one step; EINVAL or ENOSYS means the
  // flag or the call is not supported here, and any other error is a real failure.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: check, then rename.
  struct stat st;
  // lstat, not stat, so a link at the destination counts as existing even when it leads nowhere.
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// Reads until read returns 0, resuming short writes and retrying after EINTR; any other read or
// write error gives false.
bool copyBytes(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Writes the source's bytes, permissions and times into a new file beside
// `destination`; returns that file's path, or empty on failure.
std::string copyBeside(int source, const struct stat& sourceStat, const std::string& destination) {
  // The temporary file sits in the destination's own folder so that the final rename stays on one
  // file system: "/d/a.txt" becomes "/d/.a.txt.copy-" plus six characters that mkostemp fills in.
  std::string temp = folderOf(destination) + "/." + baseName(destination) + ".copy-XXXXXX";
  int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return {};
  const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
  // fsync runs before the rename, so the copy's bytes are on disk before the new name can appear.
  bool ok = copyBytes(source, out) && fchmod(out, sourceStat.st_mode & 07777) == 0 &&
            futimens(out, times) == 0 && fsync(out) == 0;
  // close is evaluated first, so the descriptor is closed even when an earlier step failed.
  ok = close(out) == 0 && ok;
  if (!ok) {
    unlink(temp.c_str());
    return {};
  }
  return temp;
}

}  // namespace

int32_t fileAttributes(const std::string& path) {
  struct stat st;
  if (!statPath(path, st)) return -1;
  int32_t bits;
  if (S_ISDIR(st.st_mode)) bits = file_attribute::kDirectory;
  else if (S_ISREG(st.st_mode)) bits = file_attribute::kArchive;
  else bits = file_attribute::kSystem;
  if (!(st.st_mode & S_IWUSR)) bits |= file_attribute::kReadOnly;
  std::string name = baseName(path);
  // "." is one character long and ".." is excluded, so only names such as ".x" are hidden.
  if (name.size() > 1 && name[0] == '.' && name != "..") bits |= file_attribute::kHidden;
  return bits;
}

bool isReadOnly(const std::string& path) {
  int32_t bits = fileAttributes(path);
  // The -1 test matters: -1 has every bit set, so a missing path would otherwise read as
  // read-only.
  return bits != -1 && (bits & file_attribute::kReadOnly);
}

bool isHeldByAnOpener(const std::string& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  // An exclusive lock is refused while any other open file carries the shared one.
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool copyFile(const std::string& source, const std::string& destination, bool failIfExists) {
  if (source.empty() || destination.empty()) return false;
  // Non-blocking: a pipe is refused below without waiting for a writer.
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  struct stat from, to;
  // fstat on the opened descriptor, so the checks apply to the same file that is copied.
  bool ok = fstat(in, &from) == 0 && S_ISREG(from.st_mode);
  if (ok && statPath(destination, to)) {
    bool sameFile = to.st_dev == from.st_dev && to.st_ino == from.st_ino;
    ok = !failIfExists && !S_ISDIR(to.st_mode) && !sameFile && !isReadOnly(destination) &&
         access(destination.c_str(), W_OK) == 0;
  }
  std::string temp = ok ? copyBeside(in, from, destination) : std::string();
  close(in);
  if (temp.empty()) return false;
  // With failIfExists, a destination created after the check above is still not replaced.
  bool placed = failIfExists ? renameNoReplace(temp, destination) : rename(temp.c_str(), destination.c_str()) == 0;
  if (!placed) unlink(temp.c_str());
  return placed;
}

bool moveFile(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return false;
  if (renameNoReplace(source, destination)) return true;
  if (errno != EXDEV) return false;
  struct stat st;
  if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // failIfExists is true, so the cross-device path keeps the same no-replace rule as the rename.
  if (!copyFile(source, destination, true)) return false;
  if (unlink(source.c_str()) == 0) return true;
  // The source stays: take the copy back so that the move did nothing.
  unlink(destination.c_str());
  return false;
}

bool createDirectory(const std::string& path) { return !path.empty() && mkdir(path.c_str(), 0777) == 0; }

bool removeDirectory(const std::string& path) {
  return !path.empty() && !isReadOnly(path) && rmdir(path.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
  struct stat st;
  // lstat, so a link is removed as itself and never its target.
  if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || isReadOnly(path)) return false;
  return unlink(path.c_str()) == 0;
}

}  // namespace vantic
