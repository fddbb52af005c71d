// Placing the help file that comes with the programs into the device root:
// copied when the device has none or an older one, kept when it is as new
// or newer, and nothing at all without a bundled file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/help_file.h"
#include "platform/tests/temp_device_root.h"

namespace vantic::testing {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An install tree: <prefix>/bin for the programs, the help file in
// <prefix>/share/vantic.
class PlacingTheHelpFile : public ::testing::Test {
 protected:
  PlacingTheHelpFile() {
    fs::create_directories(programs());
    fs::create_directories(install.path() + "/share/vantic");
  }
  std::string programs() const { return install.path() + "/bin"; }
  fs::path bundled() const { return install.path() + "/share/vantic/vnhelp.htp"; }
  fs::path onDevice() const { return device.path() + "/Windows/vnhelp.htp"; }
  void writeBundled(const std::string& text, fs::file_time_type time) {
    std::ofstream(bundled(), std::ios::binary) << text;
    fs::last_write_time(bundled(), time);
  }

  TempDeviceRoot install;  // used as a plain folder
  TempDeviceRoot device;
  fs::file_time_type now = fs::file_time_type::clock::now();
};

TEST_F(PlacingTheHelpFile, CopiedWhenMissingOrOlderKeptOtherwise) {
  writeBundled("<html>one</html>", now - std::chrono::hours(2));
  EXPECT_EQ(bundledHelpFile(programs()), bundled().lexically_normal().string());

  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::Placed);
  EXPECT_EQ(contents(onDevice()), "<html>one</html>");
  EXPECT_EQ(fs::last_write_time(onDevice()), fs::last_write_time(bundled()));
  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::UpToDate);

  writeBundled("<html>two</html>", now - std::chrono::hours(1));
  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::Placed);
  EXPECT_EQ(contents(onDevice()), "<html>two</html>");

  // A copy the user changed since is newer, and stays.
  std::ofstream(onDevice(), std::ios::binary) << "<html>mine</html>";
  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::UpToDate);
  EXPECT_EQ(contents(onDevice()), "<html>mine</html>");

  for (const fs::directory_entry& entry : fs::directory_iterator(device.path() + "/Windows"))
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

TEST_F(PlacingTheHelpFile, TheDevicesWindowsFolderInAnyCase) {
  writeBundled("<html>help</html>", now);
  fs::rename(device.path() + "/Windows", device.path() + "/windows");
  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::Placed);
  EXPECT_EQ(contents(device.path() + "/windows/vnhelp.htp"), "<html>help</html>");
}

TEST_F(PlacingTheHelpFile, NothingWithoutABundledFileOrWhereItCannotBeWritten) {
  EXPECT_EQ(bundledHelpFile(programs()), "");
  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::NoBundled);
  EXPECT_FALSE(fs::exists(onDevice()));

  writeBundled("<html>help</html>", now);
  fs::create_directory(onDevice());  // a folder where the file would go
  EXPECT_EQ(placeHelpFile(device.files(), programs()), HelpFilePlacement::CannotWrite);
  EXPECT_TRUE(fs::is_directory(onDevice()));
  EXPECT_EQ(std::distance(fs::directory_iterator(device.path() + "/Windows"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vantic::testing
