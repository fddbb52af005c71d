// The handle rows: opening, typed and text reads and writes, positions and
// sizes, the text mode of each handle, and what a handle the applet was not
// given does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "files_fixture.h"

namespace vantic {
namespace {

using testing::Bytes;
using testing::FilesTest;
using testing::integer;
using testing::text;

struct OpenCase {
  int32_t flags;
  bool existsBefore;
  int32_t handleValid;      // 1: a handle, 0: -1
  int32_t firstByte;        // file_read_byte right after opening
  int32_t writeResult;      // file_write_byte of 'N' after that
  const char* contentAfter;  // null: no file afterwards
};

TEST_F(FilesTest, OpenFlagsAndDispositions) {
  const OpenCase cases[] = {
      {0x0000, true, 1, 'o', -1, "old"},       // read, open existing
      {0x0000, false, 0, 0, 0, nullptr},       // a missing file without create
      {0x0001, true, 1, 0, 1, "Nld"},          // write only: content kept
      {0x0002, true, 1, 'o', 1, "oNd"},        // read and write
      {0x0003, true, 0, 0, 0, "old"},          // access 3 is refused ...
      {0x1003, false, 0, 0, 0, nullptr},       // ... before anything is created
      {0x1000, true, 1, 0, -1, ""},            // create: truncates an existing file
      {0x1001, false, 1, 0, 1, "N"},           // create a missing one
      {0x1001, true, 1, 0, 1, "N"},
      {0x3002, true, 1, 'o', 1, "oNd"},        // open or create: content kept
      {0x3002, false, 1, 0, 1, "N"},
      {0x2000, false, 0, 0, 0, nullptr},       // 0x2000 alone has no effect
      {0x2000, true, 1, 'o', -1, "old"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags << (c.existsBefore ? " existing" : " missing"));
    std::remove(native("My Documents/f.bin").c_str());
    if (c.existsBefore) put("My Documents/f.bin", "old");
    int32_t handle = open(u"\\My Documents\\f.bin", 0, c.flags);
    if (c.handleValid) {
      ASSERT_GT(handle, 0);
      EXPECT_EQ(callInt("file_tell", {integer(handle)}), 0);
      EXPECT_EQ(callInt("file_read_byte", {integer(handle)}), c.firstByte);
      EXPECT_EQ(callInt("file_write_byte", {integer(handle), integer('N')}), c.writeResult);
      call("file_close", {integer(handle)});
    } else {
      EXPECT_EQ(handle, -1);
    }
    if (c.contentAfter) {
      EXPECT_EQ(contentOf("My Documents/f.bin"), c.contentAfter);
    } else {
      EXPECT_NE(access(native("My Documents/f.bin").c_str(), F_OK), 0);
    }
  }
}

TEST_F(FilesTest, OpenFindsDevicePathsWithoutRegardToCaseAndRefusesFolders) {
  put("My Documents/Notes.TXT", "x");
  int32_t handle = open(u"\\my documents\\NOTES.txt", 0, 0);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(callInt("file_size", {integer(handle)}), 1);
  EXPECT_EQ(open(u"\\My Documents", 0, 0), -1);
  EXPECT_EQ(open(u"", 0, 0), -1);
  // A relative path is taken from the device root.
  EXPECT_GT(open(u"made.txt", 0, 0x1001), 0);
  EXPECT_EQ(access(native("made.txt").c_str(), F_OK), 0);
}


TEST_F(FilesTest, SeveralOpenersShareAFile) {
  int32_t writer = open(u"\\shared.txt", 0, 0x1001);
  int32_t reader = open(u"\\shared.txt", 0, 0);
  ASSERT_GT(writer, 0);
  ASSERT_GT(reader, 0);
  EXPECT_NE(writer, reader);
  EXPECT_EQ(callInt("file_write_text", {integer(writer), text(u"hi"), integer(-1)}), 2);
  EXPECT_EQ(callText("file_read_text", {integer(reader), integer(10)}), u"hi");
}

// What each handle row gives for the handle -1 (no file) and for integers
// the applet was never given: the device's bad-handle values.
struct BadHandleCase {
  const char* row;
  std::vector<Value> moreArgs;
  Value forNone;
  Value forUnknown;
};

TEST_F(FilesTest, HandlesTheTableDoesNotKnowFailLikeBadHandles) {
  // The test's own descriptors: an applet must never reach them.
  put("own.bin", "mine");
  int own = ::open(native("own.bin").c_str(), O_RDWR);
  ASSERT_GE(own, 0);
  int32_t handle = open(u"\\applet.bin", 0, 0x1002);
  ASSERT_GT(handle, 0);
  call("file_close", {integer(handle)});  // a handle that was closed is unknown too

  const BadHandleCase cases[] = {
      {"file_size", {}, integer(0), integer(-1)},
      {"file_size2", {}, integer(0), integer(-1)},
      {"file_tell", {}, integer(0), integer(-1)},
      {"file_seek", {integer(0), integer(0)}, integer(0), integer(-1)},
      {"file_seek_end", {}, integer(0), integer(-1)},
      {"file_set_size", {integer(0)}, integer(0), integer(-1)},
      {"file_read_byte", {}, integer(0), integer(0)},
      {"file_read_char", {}, Value::ofChar(0), Value::ofChar(0)},
      {"file_read_int", {}, integer(0), integer(0)},
      {"file_read_text", {integer(4)}, text(u""), text(u"")},
      {"file_write_text", {text(u"x"), integer(-1)}, integer(-1), integer(-1)},
      {"file_write_byte", {integer(1)}, integer(-1), integer(-1)},
      {"file_write_char", {integer(1)}, integer(-1), integer(-1)},
      {"file_write_int", {integer(1)}, integer(-1), integer(-1)},
      {"file_write_wide", {text(u"x")}, integer(-1), integer(-1)},
      {"file_write_narrow", {text(u"x")}, integer(-1), integer(-1)},
  };
  std::vector<int32_t> unknown = {0, 1, 2, 3, own, own + 1, handle, INT_MIN, INT_MAX, -2};
  for (const BadHandleCase& c : cases) {
    std::vector<Value> args = {integer(-1)};
    args.insert(args.end(), c.moreArgs.begin(), c.moreArgs.end());
    Value none = call(c.row, args);
    EXPECT_EQ(none.type(), c.forNone.type()) << c.row;
    EXPECT_EQ(none.asInt(), c.forNone.asInt()) << c.row << " with -1";
    EXPECT_EQ(none.textView(), c.forNone.textView()) << c.row;
    for (int32_t h : unknown) {
      args[0] = integer(h);
      Value got = call(c.row, args);
      EXPECT_EQ(got.asInt(), c.forUnknown.asInt()) << c.row << " with " << h;
      EXPECT_EQ(got.textView(), c.forUnknown.textView()) << c.row << " with " << h;
    }
  }
  for (int32_t h : unknown) call("file_close", {integer(h)});
  call("file_flush", {integer(own)});

  // The test's descriptor is still open, at its place, with its content.
  char buffer[8] = {};
  EXPECT_EQ(lseek(own, 0, SEEK_CUR), 0);
  EXPECT_EQ(read(own, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "mine");
  close(own);
}

TEST_F(FilesTest, HandlesAreNotReusedAfterClose) {
  int32_t first = open(u"\\a.bin", 0, 0x1002);
  call("file_close", {integer(first)});
  int32_t second = open(u"\\b.bin", 0, 0x1002);
  EXPECT_NE(second, first);
  EXPECT_EQ(callInt("file_write_byte", {integer(first), integer(7)}), -1);
  EXPECT_EQ(bytesOf("b.bin"), Bytes{});
}

struct WriteCase {
  const char* row;
  Value value;
  int32_t result;
  Bytes bytes;
};

TEST_F(FilesTest, TypedWritesAndTheirBytes) {
  const WriteCase cases[] = {
      {"file_write_byte", integer(0x1234), 1, {0x34}},
      {"file_write_byte", integer(-1), 1, {0xFF}},
      {"file_write_char", integer(0x12345), 2, {0x45, 0x23}},
      {"file_write_int", integer(0x01020304), 4, {0x04, 0x03, 0x02, 0x01}},
      {"file_write_int", integer(-2), 4, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"file_write_wide", text(u"a\u20AC"), 4, {0x61, 0x00, 0xAC, 0x20}},
      {"file_write_wide", text(u""), 0, {}},
      // One byte a character, the low 8 bits, no code-page conversion.
      {"file_write_narrow", text(u"a\u00E9\u20AC"), 3, {0x61, 0xE9, 0xAC}},
      {"file_write_narrow", text(u""), 0, {}},
  };
  for (const WriteCase& c : cases) {
    int32_t handle = open(u"\\w.bin", 0, 0x1001);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(callInt(c.row, {integer(handle), c.value}), c.result) << c.row;
    call("file_close", {integer(handle)});
    EXPECT_EQ(bytesOf("w.bin"), c.bytes) << c.row;
  }
}

struct TextWriteCase {
  int32_t mode;
  std::u16string text;
  int32_t limit;
  int32_t result;
  Bytes bytes;
};

TEST_F(FilesTest, TextWritesInBothModes) {
  const TextWriteCase cases[] = {
      {1, u"abc", 100, 6, {0x61, 0, 0x62, 0, 0x63, 0}},
      {0, u"abc", 100, 3, {0x61, 0x62, 0x63}},
      {0, u"abc", 2, 2, {0x61, 0x62}},
      {0, u"abc", -1, 3, {0x61, 0x62, 0x63}},  // a negative limit is no limit
      {1, u"abc", 3, 3, {0x61, 0, 0x62}},      // half of the last character
      {1, u"abc", 0, 0, {}},
      {0, u"", 10, 0, {}},
      // Windows-1252: the euro sign is 0x80; characters it lacks become '?'.
      {0, u"\u00E9\u20AC\u03A9", -1, 3, {0xE9, 0x80, 0x3F}},
      {5, u"\u00E9", -1, 1, {0xE9}},  // any mode but 1 is ANSI
      // A pair of surrogates is one character of the code page: the text
      // converts to fewer bytes, followed by its terminator and zeros.
      {0, u"a\U0001F600b", -1, 4, {0x61, 0x3F, 0x62, 0x00}},
  };
  for (const TextWriteCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " limit " << c.limit);
    int32_t handle = open(u"\\t.txt", c.mode, 0x1001);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(callInt("file_write_text", {integer(handle), text(c.text), integer(c.limit)}), c.result);
    call("file_close", {integer(handle)});
    EXPECT_EQ(bytesOf("t.txt"), c.bytes);
  }
}

struct TextReadCase {
  int32_t mode;
  Bytes file;
  int32_t count;
  std::u16string expected;
};

TEST_F(FilesTest, TextReadsInBothModes) {
  const TextReadCase cases[] = {
      {1, {0x61, 0, 0x62, 0, 0x63}, 5, u"ab"},  // whole characters only
      {1, {0x61, 0, 0x62, 0}, 3, u"a"},
      {1, {0x39, 0xD8, 0x00, 0xDE}, 100, u"\U0001E600"},
      {0, {0x61, 0x00, 0x62}, 3, u"a"},  // a zero byte ends the text
      {0, {0x61, 0x62, 0x63}, 2, u"ab"},
      {0, {0xE9, 0x80, 0x81, 0x9F}, 4, u"\u00E9\u20AC\u0081\u0178"},
      {0, {0x61}, 0, u""},
      {0, {}, 10, u""},
      {0, {0x61, 0x62}, 1 << 30, u"ab"},  // a large count costs only what is read
  };
  for (const TextReadCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " count " << c.count);
    put("r.txt", c.file);
    int32_t handle = open(u"\\r.txt", c.mode, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(callText("file_read_text", {integer(handle), integer(c.count)}), c.expected);
    call("file_close", {integer(handle)});
  }
}

TEST_F(FilesTest, NegativeByteCountEndsTheApplet) {
  put("r.txt", "abc");
  int32_t handle = open(u"\\r.txt", 0, 0);
  EXPECT_EQ(callText("file_read_text", {integer(handle), integer(-1)}), u"");
  EXPECT_TRUE(machine.outOfMemoryHit());
  EXPECT_TRUE(machine.halt);
}

TEST_F(FilesTest, TextModeTableKeepsTheFirstModeOfAHandle) {
  int32_t ansi = open(u"\\m.txt", 0, 0x1002);
  int32_t wide = open(u"\\m.txt", 1, 0x2);
  EXPECT_EQ(callInt("file_text_mode", {integer(ansi)}), 0);
  EXPECT_EQ(callInt("file_text_mode", {integer(wide)}), 1);
  // Setting a mode has no effect on a handle that has one ...
  EXPECT_EQ(call("file_set_text_mode", {integer(ansi), integer(1)}).asInt(), kUntouched);
  EXPECT_EQ(callInt("file_text_mode", {integer(ansi)}), 0);
  EXPECT_EQ(callInt("file_write_text", {integer(ansi), text(u"ab"), integer(-1)}), 2);
  // ... and sets it for one that has none.
  call("file_set_text_mode", {integer(12345), integer(1)});
  EXPECT_EQ(callInt("file_text_mode", {integer(12345)}), 1);
  // Closing removes the entry.
  call("file_close", {integer(wide)});
  EXPECT_EQ(callInt("file_text_mode", {integer(wide)}), 0);
  call("file_close", {integer(12345)});
  EXPECT_EQ(callInt("file_text_mode", {integer(12345)}), 0);
}

struct TypedReadCase {
  const char* row;
  Bytes file;
  std::vector<int32_t> results;  // successive reads, the last ones at the end
};

TEST_F(FilesTest, TypedReadsUpToAndAtTheEnd) {
  const TypedReadCase cases[] = {
      {"file_read_int", {0x01, 0x02}, {0x0201, 0}},
      {"file_read_int", {0xFE, 0xFF, 0xFF, 0xFF, 0x05}, {-2, 5, 0}},
      {"file_read_char", {0x41, 0x00, 0xAC, 0x20, 0x7F}, {0x41, 0x20AC, 0x7F, 0}},
      {"file_read_byte", {0xFF, 0x00}, {255, 0, 0}},
      {"file_read_byte", {}, {0}},
  };
  for (const TypedReadCase& c : cases) {
    put("typed.bin", c.file);
    int32_t handle = open(u"\\typed.bin", 0, 0);
    ASSERT_GT(handle, 0);
    for (int32_t expected : c.results) {
      Value v = call(c.row, {integer(handle)});
      EXPECT_EQ(v.type(), std::string_view(c.row) == "file_read_char" ? vtChar : vtInt) << c.row;
      EXPECT_EQ(v.asInt(), expected) << c.row;
    }
    call("file_close", {integer(handle)});
  }
}

TEST_F(FilesTest, SizesAndPositions) {
  int32_t h = open(u"\\pos.bin", 0, 0x1002);
  ASSERT_GT(h, 0);
  EXPECT_EQ(callInt("file_write_text", {integer(h), text(u"0123456789"), integer(-1)}), 10);
  struct Step {
    const char* row;
    std::vector<int32_t> args;
    int32_t result;
    int32_t positionAfter;
  };
  const Step steps[] = {
      {"file_tell", {}, 10, 10},
      {"file_size", {}, 10, 10},
      {"file_size2", {}, 10, 10},
      {"file_seek", {2, 0}, 2, 2},
      {"file_seek", {3, 1}, 5, 5},
      {"file_seek", {-1, 2}, 9, 9},
      {"file_seek", {-20, 0}, -1, 9},  // before the start: fails, position kept
      {"file_seek", {0, 3}, -1, 9},    // no such origin
      {"file_seek", {5, 2}, 15, 15},   // past the end is allowed
      {"file_seek_end", {}, 10, 10},
      {"file_set_size", {4}, 4, 4},
      {"file_set_size", {8}, 8, 8},    // extends with zeros
      {"file_set_size", {-1}, 8, 8},   // a negative length changes nothing
      {"file_set_size", {0}, 0, 0},
  };
  for (const Step& s : steps) {
    std::vector<Value> args = {integer(h)};
    for (int32_t a : s.args) args.push_back(integer(a));
    EXPECT_EQ(callInt(s.row, args), s.result) << s.row << " " << (s.args.empty() ? 0 : s.args[0]);
    EXPECT_EQ(callInt("file_tell", {integer(h)}), s.positionAfter) << s.row;
  }
  EXPECT_EQ(call("file_flush", {integer(h)}).asInt(), kUntouched);
  call("file_close", {integer(h)});
  EXPECT_EQ(bytesOf("pos.bin"), Bytes{});

  h = open(u"\\pos.bin", 0, 0x1002);
  call("file_write_byte", {integer(h), integer(1)});
  call("file_set_size", {integer(h), integer(3)});
  call("file_close", {integer(h)});
  EXPECT_EQ(bytesOf("pos.bin"), (Bytes{1, 0, 0}));
}

TEST_F(FilesTest, AWriteThatFailsIsNotReportedAsWritten) {
  // A full store: every write fails.
  int32_t full = open(u"/dev/full", 0, 1);
  ASSERT_GT(full, 0);
  EXPECT_EQ(callInt("file_write_byte", {integer(full), integer(1)}), -1);
  EXPECT_EQ(callInt("file_write_int", {integer(full), integer(1)}), -1);
  EXPECT_EQ(callInt("file_write_text", {integer(full), text(u"abc"), integer(-1)}), -1);
  EXPECT_EQ(callInt("file_write_wide", {integer(full), text(u"abc")}), -1);
  // A file opened for reading only.
  put("ro.txt", "keep");
  int32_t reading = open(u"\\ro.txt", 1, 0);
  EXPECT_EQ(callInt("file_write_text", {integer(reading), text(u"x"), integer(-1)}), -1);
  EXPECT_EQ(callInt("file_write_narrow", {integer(reading), text(u"x")}), -1);
  EXPECT_EQ(contentOf("ro.txt"), "keep");
}

}  // namespace
}  // namespace vantic

namespace vantic::testing {
namespace {

// A named pipe with nobody at its other end: opening never waits, a read
// gives what is there (nothing) at once, also for a handle that is itself
// the pipe's only writer; opening it to write alone fails; a copy refuses it.
TEST_F(FilesTest, APipeIsOpenedAndReadWithoutWaiting) {
  ASSERT_EQ(mkfifo(native("pipe").c_str(), 0600), 0);
  for (int32_t flags : {0, 2}) {
    int32_t handle = open(u"\\pipe", 0, flags);
    ASSERT_GT(handle, 0) << flags;
    EXPECT_EQ(callText("file_read_text", {integer(handle), integer(100)}), u"") << flags;
    call("file_close", {integer(handle)});
  }
  EXPECT_EQ(open(u"\\pipe", 0, 1), -1);
  EXPECT_EQ(callInt("file_copy", {text(u"\\pipe"), text(u"\\copy"), integer(0)}), 0);
  EXPECT_FALSE(exists(native("copy")));
}

}  // namespace
}  // namespace vantic::testing
