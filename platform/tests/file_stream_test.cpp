// FileStream on its own: what the built-ins and the bitmap writer rely on
// beyond the rows' own tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/file_operations.h"
#include "platform/file_stream.h"
#include "temp_device_root.h"

namespace vantic {
namespace {

using testing::TempDeviceRoot;

TEST(FileStream, WritesAFileAndReadsTypedValuesBack) {
  TempDeviceRoot temp;
  FileStream out;
  out.path = temp.path() + "/temp/values.bin";
  ASSERT_EQ(out.open(0x1001), 0);  // the flags the runtime writes its own files with
  EXPECT_EQ(out.writeInt32(0x11223344), 4);
  EXPECT_EQ(out.writeUInt16(0xABCD), 2);
  EXPECT_EQ(out.writeByte(0x7F), 1);
  EXPECT_EQ(out.writeWide(u"\u20AC"), 2);
  EXPECT_EQ(out.size(), 9);
  out.close();
  EXPECT_FALSE(out.isOpen());

  FileStream in;
  in.path = out.path;
  ASSERT_EQ(in.open(0), 0);
  // The nine bytes are 44 33 22 11, CD AB, 7F and AC 20. Each value is written least significant
  // byte first and the wide text has no terminator, so the first eight bytes read back as
  // 0xAC7FABCD11223344 and the ninth is the high byte of the euro sign.
  EXPECT_EQ(in.readInt64(), int64_t(0xAC7FABCD11223344ull));  // low word first
  EXPECT_EQ(in.readByte(), 0x20);
  // A read past the end yields 0, and the position stays at the file's size.
  EXPECT_EQ(in.readInt64(), 0);  // at the end
  EXPECT_EQ(in.position(), 9);
  // Opening again starts over.
  ASSERT_EQ(in.open(0), 0);
  EXPECT_EQ(in.position(), 0);
  in.close();
  EXPECT_EQ(FileStream::sizeOf(out.path), 9);
  // sizeOf gives 0 for a missing file, the same as for an empty one.
  EXPECT_EQ(FileStream::sizeOf(temp.path() + "/missing"), 0);
}

TEST(FileStream, DescriptorsAreNotPassedToChildPrograms) {
  TempDeviceRoot temp;
  FileStream file;
  file.path = temp.path() + "/f";
  ASSERT_EQ(file.open(0x1002), 0);
  // descriptor() exposes the raw descriptor so that its close-on-exec flag can be checked with
  // fcntl.
  EXPECT_NE(fcntl(file.descriptor(), F_GETFD) & FD_CLOEXEC, 0);
  file.close();
}

TEST(FileStream, NoFileAndRefusedDescriptorsDiffer) {
  FileStream none;
  EXPECT_FALSE(none.isOpen());
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(none.position(), 0);
  EXPECT_EQ(none.seek(4, 0), 0);
  // A stream built from descriptor -2 counts as open, so each call goes to the descriptor. Size,
  // position, seek and writes return -1 and reads return 0, where a stream with no file answers 0
  // throughout.
  FileStream refused(-2);
  EXPECT_TRUE(refused.isOpen());
  EXPECT_EQ(refused.size(), -1);
  EXPECT_EQ(refused.position(), -1);
  EXPECT_EQ(refused.seek(4, 0), -1);
  EXPECT_EQ(refused.readInt32(), 0);
  EXPECT_EQ(refused.writeInt32(1), -1);
  EXPECT_EQ(refused.writeWide(u""), 0);
  refused.truncate(0);
  refused.flush();
}

TEST(FileStream, ExistsCountsOnlyFolderlessAttributes) {
  TempDeviceRoot temp;
  const std::string& r = temp.path();
  std::ofstream(r + "/file") << "x";
  ASSERT_EQ(mkdir((r + "/plain").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((r + "/readonly").c_str(), 0555), 0);
  EXPECT_TRUE(FileStream::exists(r + "/file"));
  EXPECT_FALSE(FileStream::exists(r + "/plain"));    // attributes exactly "directory"
  // The read-only folder counts as existing because its attributes are not exactly the plain
  // folder value.
  EXPECT_TRUE(FileStream::exists(r + "/readonly"));  // 0x11
  EXPECT_FALSE(FileStream::exists(r + "/missing"));
  EXPECT_EQ(fileAttributes(r + "/readonly"), 0x11);
}

}  // namespace
}  // namespace vantic
