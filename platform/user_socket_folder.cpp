/*
 * Finds or makes one user's local-socket folder and tells whether a socket peer runs as the same
 * uid. The folder is returned only as a directory owned by this uid, with its group and other bits
 * already clear or cleared.
 */
#include "platform/user_socket_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vantic {

std::string userSocketFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  std::string folder = xdg && *xdg && std::filesystem::is_directory(xdg, error)
                           ? std::string(xdg) + "/vantic"
                           : std::filesystem::temp_directory_path(error).string() + "/vantic-" +
                                 std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  // lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR.
  struct stat info {};
  // Only a folder of this user's own, closed to everyone else, is used.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

bool socketPeerIsThisUser(int descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

}  // namespace vantic
