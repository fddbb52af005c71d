// The editor's settings live in the device registry that vnreg and applets
// see, under the editor's own key.
#include <gtest/gtest.h>

#include "editor/editor_settings.h"
#include "editor/tests/editor_fixture.h"
#include "platform/device_files.h"
#include "platform/registry.h"

namespace vantic::editor {
namespace {

// The CurrentUser key where EditorSettings keeps its values. The tests write and read it directly
// to check what the settings object reports.
constexpr std::u16string_view kSection = u"Software\\Vantic Development\\DEdarezi\\Initialization";

// Each test gets a fresh temporary device, so the registry starts empty. The members are built in
// declaration order, and each one needs the member above it.
class EditorSettingsTest : public ::testing::Test {
 protected:
  testing::TempDevice device;
  DeviceFiles files{device.root().toStdString()};
  Registry registry{files};
  EditorSettings settings{registry};
};

// Nothing is stored yet, so every getter gives its fallback: both switches on, Courier New at size
// 10 with tabs of 3, and no recent files.
TEST_F(EditorSettingsTest, DefaultsWhenNothingIsStored) {
  EXPECT_TRUE(settings.autoSave());
  EXPECT_TRUE(settings.statusBar());
  ViewSettings view = settings.view();
  EXPECT_EQ(view.fontName, "Courier New");
  EXPECT_EQ(view.fontSize, 10);
  EXPECT_EQ(view.tabSize, 3);
  EXPECT_TRUE(settings.recentFiles().isEmpty());
}

TEST_F(EditorSettingsTest, ReadsAndWritesTheRegistryValues) {
  // These switches are stored as numbers, and a stored 0 reads back as off.
  registry.writeNumber(RegistryRoot::CurrentUser, kSection, u"autosave", 0);
  registry.writeNumber(RegistryRoot::CurrentUser, kSection, u"status", 0);
  EXPECT_FALSE(settings.autoSave());
  EXPECT_FALSE(settings.statusBar());

  settings.writePreferences(true, true, "\\windows\\other.htp");
  settings.writeView({"DejaVu Sans Mono", 12, 4});
  // A second store on the same file (another process, vnreg) sees them.
  Registry other(files);
  uint32_t number = 0;
  std::u16string text;
  // readNumber returns 0 when the value is found. The boolean true was stored as the number 1.
  EXPECT_EQ(other.readNumber(RegistryRoot::CurrentUser, kSection, u"autosave", number), 0);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(other.readNumber(RegistryRoot::CurrentUser, kSection, u"TabSize", number), 0);
  EXPECT_EQ(number, 4u);
  EXPECT_EQ(other.readText(RegistryRoot::CurrentUser, kSection, u"helppath", text), 0);
  EXPECT_EQ(text, u"\\windows\\other.htp");
  EXPECT_EQ(other.readText(RegistryRoot::CurrentUser, kSection, u"FontName", text), 0);
  EXPECT_EQ(text, u"DejaVu Sans Mono");
  EXPECT_EQ(settings.view().fontSize, 12);
}

// A tab size of 0, a font size of 100000 and an empty font name are each replaced by their
// defaults instead of reaching the view.
TEST_F(EditorSettingsTest, ValuesNoDialogCouldWriteFallBack) {
  registry.writeNumber(RegistryRoot::CurrentUser, kSection, u"TabSize", 0);
  registry.writeNumber(RegistryRoot::CurrentUser, kSection, u"FontSize", 100000);
  registry.writeText(RegistryRoot::CurrentUser, kSection, u"FontName", u"");
  ViewSettings view = settings.view();
  EXPECT_EQ(view.tabSize, 3);
  EXPECT_EQ(view.fontSize, 10);
  EXPECT_EQ(view.fontName, "Courier New");
}

TEST_F(EditorSettingsTest, RecentFilesKeepTheFourLatestFirst) {
  QStringList list;
  // withRecentFile puts the path first, drops any earlier copy and keeps four entries. After a, b,
  // c, adding a gives a, c, b; adding d and then e pushes b out, leaving e, d, a, c.
  for (const char* path : {"/a.vn", "/b.vn", "/c.vn", "/a.vn", "/d.vn", "/e.vn"}) list = withRecentFile(list, path);
  EXPECT_EQ(list, QStringList({"/e.vn", "/d.vn", "/a.vn", "/c.vn"}));
  settings.writeRecentFiles(list);
  EXPECT_EQ(settings.recentFiles(), list);
  // Writing replaces the whole stored list, so no entries from the longer list are left behind.
  settings.writeRecentFiles({"/z.vn"});
  EXPECT_EQ(settings.recentFiles(), QStringList({"/z.vn"}));
}

}  // namespace
}  // namespace vantic::editor
