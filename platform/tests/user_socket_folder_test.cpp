// The folder where one user's programs meet: made under $XDG_RUNTIME_DIR,
// closed to everyone else, refused when it is not a folder of this user.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/user_socket_folder.h"

namespace vantic {
namespace {

// Points XDG_RUNTIME_DIR at a folder named after this process id for one test, so
// userSocketFolder() works under it, then restores the old value and removes the folder.
class UserSocketFolderTest : public ::testing::Test {
 protected:
  UserSocketFolderTest() {
    base_ = std::filesystem::temp_directory_path() / ("vantic-sockets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base_);
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous) previous_ = previous;
    ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
  }
  ~UserSocketFolderTest() override {
    // An empty previous_ stands for an unset variable, so a variable that held an empty string
    // comes back unset.
    if (previous_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    std::filesystem::remove_all(base_);
  }
  // Masks off all but the permission bits, so a folder made with 0700 compares equal to 0700u.
  static unsigned mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
  }

  std::filesystem::path base_;
  std::string previous_;
};

TEST_F(UserSocketFolderTest, MadeUnderTheRuntimeFolderForThisUserOnly) {
  std::string folder = userSocketFolder();
  EXPECT_EQ(folder, (base_ / "vantic").string());
  EXPECT_EQ(mode(folder), 0700u);
}

TEST_F(UserSocketFolderTest, AnOpenFolderIsClosedAndAFileRefused) {
  std::filesystem::create_directory(base_ / "vantic");
  ::chmod((base_ / "vantic").c_str(), 0777);
  EXPECT_EQ(userSocketFolder(), (base_ / "vantic").string());
  EXPECT_EQ(mode((base_ / "vantic").string()), 0700u);

  std::filesystem::remove_all(base_ / "vantic");
  std::ofstream(base_ / "vantic") << "not a folder";
  EXPECT_EQ(userSocketFolder(), "");
}

}  // namespace
}  // namespace vantic
