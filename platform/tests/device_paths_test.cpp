// Device paths under the device root, and where extension libraries are found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/library_locator.h"
#include "temp_device_root.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

using testing::TempDeviceRoot;

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(DevicePaths, CreatesTheRootAndItsFolders) {
  TempDeviceRoot temp;
  std::string nested = temp.path() + "/a/b";
  DeviceFiles files(nested + "/");
  EXPECT_TRUE(files.ready());
  EXPECT_EQ(files.root(), nested);
  for (const char* folder : {"My Documents", "temp", "Windows"}) {
    struct stat st;
    EXPECT_EQ(stat((nested + "/" + folder).c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
  }
}

// A relative root is taken against the working folder once: every path
// given out afterwards is absolute and names that folder, wherever the
// process goes next.
TEST(DevicePaths, ARelativeRootIsMadeAbsoluteOnce) {
  TempDeviceRoot temp;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  std::string here = std::filesystem::current_path().string();
  DeviceFiles files("dev/../dev/");
  std::filesystem::current_path(before);
  EXPECT_EQ(files.root(), here + "/dev");
  EXPECT_EQ(files.nativePath(u"\\My Documents\\a.txt"), here + "/dev/My Documents/a.txt");
  EXPECT_EQ(files.nativePath(u"x.txt"), here + "/dev/x.txt");
  EXPECT_EQ(files.registryFile(), here + "/dev/Windows/registry.db");
  EXPECT_EQ(files.devicePath(here + "/dev/temp/b"), u"\\temp\\b");
}

// Runtimes started together on a root that does not exist yet all find it
// ready, whichever of them creates each folder.
TEST(DevicePaths, RuntimesStartingTogetherAllFindTheRoot) {
  TempDeviceRoot temp;
  for (int round = 0; round < 20; ++round) {
    std::string fresh = temp.path() + "/round" + std::to_string(round) + "/device";
    std::atomic<int> failures{0};
    std::vector<std::thread> starts;
    for (int i = 0; i < 8; ++i) {
      starts.emplace_back([&] {
        if (!DeviceFiles(fresh).ready()) ++failures;
      });
    }
    for (std::thread& t : starts) t.join();
    EXPECT_EQ(failures, 0) << "round " << round;
  }
}

TEST(DevicePaths, MapsDeviceNativeAndRelativePaths) {
  TempDeviceRoot temp;
  const std::string& r = temp.path();
  ASSERT_EQ(mkdir((r + "/My Documents/Games").c_str(), 0755), 0);
  touch(r + "/My Documents/Games/Save.DAT");
  ASSERT_EQ(mkdir((r + "/\xC3\x89t\xC3\xA9").c_str(), 0755), 0);  // "Été"
  struct Case {
    std::u16string path;
    std::string native;
  };
  const Case cases[] = {
      {u"\\My Documents\\Games\\Save.DAT", r + "/My Documents/Games/Save.DAT"},
      {u"\\MY DOCUMENTS\\games\\save.dat", r + "/My Documents/Games/Save.DAT"},  // each component without case
      {u"\\my documents\\games\\new.txt", r + "/My Documents/Games/new.txt"},    // a new name as written
      {u"\\\u00E9T\u00C9\\x", r + "/\xC3\x89t\xC3\xA9/x"},                      // beyond ASCII
      {u"\\temp\\", r + "/temp"},
      {u"\\", r},
      {u"", r},
      {u"temp\\a.txt", r + "/temp/a.txt"},   // relative: from the root
      {u"temp/./a.txt", r + "/temp/a.txt"},  // either separator
      {u"/etc/hostname", "/etc/hostname"},   // native: as it is
      {u"/Etc/../x", "/Etc/../x"},
      {u"\\..\\..\\etc", r + "/etc"},        // ".." stops at the root
      {u"\\temp\\..\\Windows", r + "/Windows"},
      {std::u16string(u"\\temp\0\\..\\..", 10), r + "/temp"},  // the path ends at a zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(temp.files().nativePath(c.path), c.native) << utf8FromUtf16(c.path);
  }
  EXPECT_EQ(temp.files().nativePath(std::string_view("\\my documents")), r + "/My Documents");
}

TEST(DevicePaths, DevicePathOfANativePath) {
  TempDeviceRoot temp;
  EXPECT_EQ(temp.files().devicePath(temp.path() + "/My Documents/a.txt"), u"\\My Documents\\a.txt");
  EXPECT_EQ(temp.files().devicePath(temp.path()), u"\\");
  EXPECT_EQ(temp.files().devicePath(temp.path() + "x/a"), u"");
  EXPECT_EQ(temp.files().devicePath("/etc"), u"");
}

TEST(DevicePaths, FindEntryPrefersTheExactName) {
  TempDeviceRoot temp;
  std::string folder = temp.path() + "/Windows";
  touch(folder + "/Lib.so");
  touch(folder + "/lib.SO");
  EXPECT_EQ(DeviceFiles::findEntry(folder, u"lib.SO"), folder + "/lib.SO");
  EXPECT_EQ(DeviceFiles::findEntry(folder, u"Lib.so"), folder + "/Lib.so");
  std::string other = DeviceFiles::findEntry(folder, u"LIB.so");
  EXPECT_TRUE(other == folder + "/Lib.so" || other == folder + "/lib.SO") << other;
  EXPECT_EQ(DeviceFiles::findEntry(folder, u"other.so"), "");
  EXPECT_EQ(DeviceFiles::findEntry(temp.path(), u"Windows/Lib.so"), "");
}

TEST(LibraryLocator, LooksInTheAppletFolderBesideTheProgramThenInWindows) {
  TempDeviceRoot temp;
  const std::string& r = temp.path();
  ASSERT_EQ(mkdir((r + "/apps").c_str(), 0755), 0);
  touch(r + "/apps/Both.so");
  touch(r + "/Windows/both.so");
  touch(r + "/Windows/OnlyHere.so");
  ASSERT_EQ(mkdir((r + "/Windows/folder.so").c_str(), 0755), 0);
  std::string applet = r + "/apps/game.app";
  struct Case {
    std::u16string name;
    std::string found;
  };
  const Case cases[] = {
      {u"both.so", r + "/apps/Both.so"},                // the applet's folder first
      {u"onlyhere.SO", r + "/Windows/OnlyHere.so"},     // then the device's Windows folder
      {u"libm.so.6", "libm.so.6"},                      // then the system's own search
      {u"folder.so", "folder.so"},                      // a folder is not a library
      {u"\\Windows\\ONLYHERE.so", r + "/Windows/OnlyHere.so"},  // a device path
      {u"/opt/x.so", "/opt/x.so"},                      // a native path
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locateExtensionLibrary(temp.files(), applet, c.name), c.found) << utf8FromUtf16(c.name);
  }
  // Beside the running program (this test).
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string program(self);
  std::string programName = program.substr(program.rfind('/') + 1);
  EXPECT_EQ(locateExtensionLibrary(temp.files(), applet, utf16FromUtf8(programName)), program);
}

}  // namespace
}  // namespace vantic
