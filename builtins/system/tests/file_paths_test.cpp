// The path rows: copy and move in both argument orders, folders, attributes,
// delete, directory search and the names of resource files.
#include <sys/stat.h>
#include <unistd.h>

#include "files_fixture.h"

namespace vantic {
namespace {

using testing::exists;
using testing::FilesTest;
using testing::integer;
using testing::text;

// Each copy row with its two paths in its own order.
struct CopyRow {
  // The row's name in the catalog, passed straight to callInt.
  const char* name;
  // True when the row takes the destination path before the source; the fixture helpers swap the
  // two paths on this flag, so every test can state source then destination.
  bool destinationFirst;
};
// Each case in the copy and move tests runs once against each of these rows, so both argument
// orders meet the same expectations.
constexpr CopyRow kCopyRows[] = {{"file_copy_to", true}, {"file_copy", false}};
constexpr CopyRow kMoveRows[] = {{"file_move_to", true}, {"file_move", false}};

// Adds helpers that put a source and destination into a row's own argument order.
class FilePathsTest : public FilesTest {
 protected:
  // For the same copy of a.txt to b.txt, file_copy_to gets (b, a, flag) and file_copy gets (a, b,
  // flag). A nonzero failIfExists makes the row refuse a destination that already exists,
  // returning 0.
  int32_t copy(const CopyRow& row, std::u16string_view source, std::u16string_view destination, int32_t failIfExists) {
    std::u16string_view first = row.destinationFirst ? destination : source;
    std::u16string_view second = row.destinationFirst ? source : destination;
    return callInt(row.name, {text(first), text(second), integer(failIfExists)});
  }
  // Moves take no flag: the test below shows a move refuses an existing destination.
  int32_t move(const CopyRow& row, std::u16string_view source, std::u16string_view destination) {
    std::u16string_view first = row.destinationFirst ? destination : source;
    std::u16string_view second = row.destinationFirst ? source : destination;
    return callInt(row.name, {text(first), text(second)});
  }
};

// Each row starts from a fresh a.txt and no b.txt, so the first copy with failIfExists 1 can
// succeed.
TEST_F(FilePathsTest, CopyInBothArgumentOrders) {
  for (const CopyRow& row : kCopyRows) {
    SCOPED_TRACE(row.name);
    put("a.txt", "source");
    std::remove(native("b.txt").c_str());
    EXPECT_NE(copy(row, u"\\a.txt", u"\\b.txt", 1), 0);
    EXPECT_EQ(contentOf("b.txt"), "source");
    EXPECT_EQ(contentOf("a.txt"), "source");

    put("b.txt", "older");
    EXPECT_EQ(copy(row, u"\\a.txt", u"\\b.txt", 1), 0);  // fail if it exists
    EXPECT_EQ(contentOf("b.txt"), "older");
    put("a.txt", "newer");
    // Differently cased paths still reach a.txt and b.txt, because device paths match without
    // regard to case.
    EXPECT_NE(copy(row, u"\\A.TXT", u"\\B.txt", 0), 0);  // replaces it
    EXPECT_EQ(contentOf("b.txt"), "newer");

    EXPECT_EQ(copy(row, u"\\missing.txt", u"\\c.txt", 0), 0);
    EXPECT_FALSE(exists(native("c.txt")));
    // Onto itself, onto a folder, from a folder: refused, nothing lost.
    EXPECT_EQ(copy(row, u"\\a.txt", u"\\a.txt", 0), 0);
    EXPECT_EQ(contentOf("a.txt"), "newer");
    // A folder as destination is refused, and so is a folder as source on the next line.
    EXPECT_EQ(copy(row, u"\\a.txt", u"\\temp", 0), 0);
    EXPECT_EQ(copy(row, u"\\temp", u"\\d.txt", 0), 0);
    // No copy left behind beside the destination.
    EXPECT_TRUE(callText("file_find", {integer(1), text(u"\\.*")}).empty());
  }
}

// The source has no write permission, and the copy keeps that mode; bit 0x1 of file_attributes is
// the read-only flag, as in AttributesFromModeAndName.
TEST_F(FilePathsTest, CopyKeepsPermissions) {
  put("ro.txt", "x");
  ASSERT_EQ(chmod(native("ro.txt").c_str(), 0444), 0);
  EXPECT_NE(callInt("file_copy", {text(u"\\ro.txt"), text(u"\\copy.txt"), integer(1)}), 0);
  EXPECT_EQ(callInt("file_attributes", {text(u"\\copy.txt")}) & 1, 1);
}

// b.txt is removed first so the first move has a free destination; the clean-up at the end of the
// loop restores that state for the next row.
TEST_F(FilePathsTest, MoveInBothArgumentOrders) {
  for (const CopyRow& row : kMoveRows) {
    SCOPED_TRACE(row.name);
    put("a.txt", "moving");
    std::remove(native("b.txt").c_str());
    EXPECT_NE(move(row, u"\\a.txt", u"\\My Documents\\b.txt"), 0);
    EXPECT_FALSE(exists(native("a.txt")));
    EXPECT_EQ(contentOf("My Documents/b.txt"), "moving");

    // A move never replaces a file.
    put("a.txt", "second");
    // B.TXT names the existing b.txt without regard to case, so the move is refused and both files
    // stay as they were.
    EXPECT_EQ(move(row, u"\\a.txt", u"\\My Documents\\B.TXT"), 0);
    EXPECT_EQ(contentOf("a.txt"), "second");
    EXPECT_EQ(contentOf("My Documents/b.txt"), "moving");
    std::remove(native("My Documents/b.txt").c_str());

    EXPECT_EQ(move(row, u"\\missing", u"\\other"), 0);
    // Folders move with their content.
    ASSERT_NE(callInt("file_create_dir", {text(u"\\folder")}), 0);
    // The file goes inside the folder that file_create_dir just made, so the move must carry
    // content along.
    put("folder/inside.txt", "in");
    EXPECT_NE(move(row, u"\\folder", u"\\renamed"), 0);
    EXPECT_EQ(contentOf("renamed/inside.txt"), "in");
    // The renamed folder must be emptied before rmdir can remove it, leaving the root as the next
    // row expects.
    std::remove(native("renamed/inside.txt").c_str());
    rmdir(native("renamed").c_str());
    std::remove(native("a.txt").c_str());
  }
}

// file_create_dir fails when the folder exists in any case or its parent is missing;
// file_remove_dir takes only an empty folder.
TEST_F(FilePathsTest, FoldersAreCreatedAndRemoved) {
  EXPECT_NE(callInt("file_create_dir", {text(u"\\new")}), 0);
  EXPECT_EQ(callInt("file_create_dir", {text(u"\\NEW")}), 0);  // exists
  EXPECT_EQ(callInt("file_create_dir", {text(u"\\no\\such\\parent")}), 0);
  put("new/f.txt", "x");
  EXPECT_EQ(callInt("file_remove_dir", {text(u"\\new")}), 0);  // not empty
  EXPECT_EQ(callInt("file_remove_dir", {text(u"\\new\\f.txt")}), 0);  // not a folder
  EXPECT_NE(callInt("file_delete", {text(u"\\New\\F.txt")}), 0);
  EXPECT_NE(callInt("file_remove_dir", {text(u"\\new")}), 0);
  EXPECT_FALSE(exists(native("new")));
  EXPECT_EQ(callInt("file_remove_dir", {text(u"\\new")}), 0);
}

TEST_F(FilePathsTest, DeleteRemovesFilesOnly) {
  put("gone.txt", "x");
  EXPECT_NE(callInt("file_delete", {text(u"\\gone.txt")}), 0);
  EXPECT_FALSE(exists(native("gone.txt")));
  EXPECT_EQ(callInt("file_delete", {text(u"\\gone.txt")}), 0);
  EXPECT_EQ(callInt("file_delete", {text(u"\\temp")}), 0);
  EXPECT_TRUE(exists(native("temp")));
}

// Expected bits: 0x20 for a plain file, 0x01 without write permission, 0x02 for a name starting
// with a dot, 0x10 for a folder. A path that is neither a file nor a folder, such as /dev/null,
// gives 0x4, and a missing path gives -1.
TEST_F(FilePathsTest, AttributesFromModeAndName) {
  put("plain.txt", "x");
  put("locked.txt", "x");
  put(".hidden", "x");
  ASSERT_EQ(chmod(native("locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(native("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(native("shut").c_str(), 0555), 0);
  struct Case {
    std::u16string path;
    int32_t attributes;
  };
  const Case cases[] = {
      {u"\\plain.txt", 0x20}, {u"\\LOCKED.TXT", 0x21}, {u"\\.hidden", 0x22}, {u"\\folder", 0x10},
      {u"\\shut", 0x11},      {u"\\", 0x10},           {u"\\missing", -1},   {u"/dev/null", 0x4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callInt("file_attributes", {text(c.path)}), c.attributes) << utf8FromUtf16(c.path);
  }
}

// A first argument of 1 starts a search on the pattern; 0 continues it and ignores its pattern; an
// empty name means it is over. Expected names come in case-insensitive order. '*' also crosses
// dots, '?' is exactly one character, and "noext.*" matches a name without an extension.
TEST_F(FilePathsTest, FindWalksAFolderWithTheDeviceWildcards) {
  ASSERT_EQ(mkdir(native("My Documents/tree").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(native("My Documents/tree/sub").c_str(), 0755), 0);
  for (const char* name : {"a.txt", "B.TXT", "c.dat", "noext", "ab.txt.bak"}) put(std::string("My Documents/tree/") + name, "");
  struct Case {
    std::u16string pattern;
    std::vector<std::u16string> names;
  };
  const std::vector<std::u16string> all = {u"a.txt", u"ab.txt.bak", u"B.TXT", u"c.dat", u"noext", u"sub"};
  const Case cases[] = {
      {u"\\My Documents\\tree\\*.*", all},
      {u"\\my documents\\TREE\\*", all},
      {u"\\My Documents\\tree\\*.txt", {u"a.txt", u"B.TXT"}},
      {u"\\My Documents\\tree\\?.dat", {u"c.dat"}},
      {u"\\My Documents\\tree\\??.dat", {}},
      {u"\\My Documents\\tree\\a*", {u"a.txt", u"ab.txt.bak"}},
      {u"\\My Documents\\tree\\NOEXT", {u"noext"}},
      {u"\\My Documents\\tree\\noext.*", {u"noext"}},
      {u"\\My Documents\\tree\\*.zzz", {}},
      {u"\\My Documents\\missing\\*.*", {}},
      {u"My Documents/tree/s?b", {u"sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.pattern));
    std::vector<std::u16string> found;
    // ASSERT_LT stops the loop if a search never runs out.
    for (std::u16string name = callText("file_find", {integer(1), text(c.pattern)}); !name.empty();
         name = callText("file_find", {integer(0), text(u"ignored")})) {
      found.push_back(name);
      ASSERT_LT(found.size(), 20u);
    }
    EXPECT_EQ(found, c.names);
    // Once the search has run out it stays out.
    EXPECT_EQ(callText("file_find", {integer(0), text(c.pattern)}), u"");
  }
}

// Starting a search with 1 drops the one before, even when the new one finds nothing.
TEST_F(FilePathsTest, ANewSearchEndsTheOneBefore) {
  put("one.txt", "");
  put("two.txt", "");
  EXPECT_EQ(callText("file_find", {integer(1), text(u"\\*.txt")}), u"one.txt");
  EXPECT_EQ(callText("file_find", {integer(1), text(u"\\temp\\*.*")}), u"");
  EXPECT_EQ(callText("file_find", {integer(0), text(u"\\*.txt")}), u"");
  EXPECT_EQ(callText("file_find", {integer(1), text(u"\\*.txt")}), u"one.txt");
  // A first argument of 2 continues the search as 0 does, so only 1 starts a new one.
  EXPECT_EQ(callText("file_find", {integer(2), text(u"")}), u"two.txt");
}

// Leading ".." segments cannot climb above the device root: "\..\..\inside.txt" and
// "..\inside.txt" both reach the root's inside.txt.
TEST_F(FilePathsTest, DevicePathsStayUnderTheRoot) {
  put("inside.txt", "in");
  EXPECT_EQ(callInt("file_attributes", {text(u"\\..\\..\\inside.txt")}), 0x20);
  int32_t handle = open(u"..\\inside.txt", 0, 0);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(10)}), u"in");
}

}  // namespace
}  // namespace vantic
