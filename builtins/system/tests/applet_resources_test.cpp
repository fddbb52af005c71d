// Resources of an applet: written to \temp while it loads, named by the
// applet key and the resource number, found again by file_resource_path and
// deleted at clean-up.
#include <unistd.h>

#include "files_fixture.h"
#include "vm/applet_format.h"

namespace vantic {
namespace {

using testing::Bytes;
using testing::FilesTest;
using testing::integer;
using testing::text;

// A host whose device paths are the temporary device root's.
class DeviceHost : public MachineHost {
 public:
  explicit DeviceHost(const DeviceFiles& files) : files_(files) {}
  void showMessage(std::u16string_view text, std::u16string_view caption) override {
    shown.push_back(std::u16string(caption) + u": " + std::u16string(text));
  }
  std::string nativePath(std::u16string_view devicePath) override { return files_.nativePath(devicePath); }

  std::vector<std::u16string> shown;

 private:
  const DeviceFiles& files_;
};

class AppletResourcesTest : public FilesTest {
 protected:
  AppletResourcesTest() { machine.setHost(&host); }
  ~AppletResourcesTest() override { machine.setHost(nullptr); }

  // Loads and runs an applet that only halts, with these resources.
  void load(std::vector<ResourceEntry> resources, const std::u16string& appletPath) {
    AppletImage image;
    image.code = {Instruction::make(Halt)};
    image.resources = std::move(resources);
    // Through the file format, as an applet really arrives.
    AppletImage read;
    std::vector<uint8_t> bytes = writeApplet(image);
    ASSERT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Ok);
    ASSERT_TRUE(machine.runImage(read, appletPath));
  }

  DeviceHost host{root.files()};
};

TEST_F(AppletResourcesTest, WrittenToTempUnderTheirNamesAndDeletedAtCleanUp) {
  // \x.app: 92 + 120 + 46 + 97 + 112 + 112 = 579.
  load({{7, {1, 2, 3}}, {3, {}}, {7, {9}}, {-4, {0x41}}}, u"\\x.app");
  const std::vector<std::u16string> names = {u"\\temp\\579_7.tmp", u"\\temp\\579_3.tmp", u"\\temp\\579_7.tmp",
                                             u"\\temp\\579_-4.tmp"};
  EXPECT_EQ(machine.tempFiles(), names);
  EXPECT_EQ(bytesOf("temp/579_7.tmp"), Bytes{9});  // the later of the same number
  EXPECT_TRUE(access(native("temp/579_3.tmp").c_str(), F_OK) == 0);
  EXPECT_EQ(bytesOf("temp/579_3.tmp"), Bytes{});  // size 0: an empty file
  EXPECT_EQ(bytesOf("temp/579_-4.tmp"), Bytes{0x41});
  EXPECT_TRUE(host.shown.empty());

  // The row names the same files, and the file rows open them.
  EXPECT_EQ(callText("file_resource_path", {integer(3)}), u"\\temp\\579_3.tmp");
  std::u16string path = callText("file_resource_path", {integer(-4)});
  int32_t handle = open(path, 0, 0);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(10)}), u"A");
  call("file_close", {integer(handle)});

  machine.deleteResources();
  EXPECT_TRUE(machine.tempFiles().empty());
  EXPECT_TRUE(callText("file_find", {integer(1), text(u"\\temp\\*.*")}).empty());
  machine.deleteResources();  // nothing left: nothing happens
}

TEST_F(AppletResourcesTest, TheKeyIsTheSumOfThePathAsReceived) {
  struct Case {
    std::u16string appletPath;
    std::u16string name;
  };
  // Different paths give different names, paths with equal sums share them;
  // the sum wraps as a 32-bit signed number.
  const Case cases[] = {
      {u"\\x.app", u"\\temp\\579_1.tmp"},
      {u"\\X.app", u"\\temp\\547_1.tmp"},
      {u"\\ab.app", u"\\temp\\" + utf16FromUtf8(std::to_string(92 + 97 + 98 + 46 + 97 + 112 + 112)) + u"_1.tmp"},
      {u"\\ba.app", u"\\temp\\" + utf16FromUtf8(std::to_string(92 + 97 + 98 + 46 + 97 + 112 + 112)) + u"_1.tmp"},
      {std::u16string(32769, u'\uFFFF'), u"\\temp\\-2147450881_1.tmp"},  // 32769 x 65535 - 2^32
  };
  for (const Case& c : cases) {
    machine.deleteResources();
    load({{1, {5}}}, c.appletPath);
    EXPECT_EQ(machine.tempFiles(), std::vector<std::u16string>{c.name});
    EXPECT_EQ(callText("file_resource_path", {integer(1)}), c.name);
    EXPECT_EQ(bytesOf(utf8FromUtf16(c.name.substr(1)).replace(4, 1, "/")), Bytes{5});
  }
}

TEST_F(AppletResourcesTest, AMissingTempFolderWritesNothingAndSaysNothing) {
  ASSERT_EQ(rmdir(native("temp").c_str()), 0);
  load({{2, {1}}}, u"\\x.app");
  EXPECT_EQ(machine.tempFiles(), std::vector<std::u16string>{u"\\temp\\579_2.tmp"});
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(open(callText("file_resource_path", {integer(2)}), 0, 0), -1);
  machine.deleteResources();
}

}  // namespace
}  // namespace vantic
