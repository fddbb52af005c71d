/*
 * Tests the applet file format and its loader. The first group writes images with writeApplet and
 * reads them back with readApplet. It checks that the two agree, that every truncation and each
 * damaged header count or opcode is refused as Malformed, and that files and folders are read or
 * rejected as a whole. The LoaderTest group runs images on the machine fixture to check where
 * global blocks land in memory, which load failures show a message, and how resources become temp
 * files named from the applet key. The last group checks that a line-table resource adds source
 * places to runtime messages in every dispatch mode, and that a damaged table leaves them plain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "machine_fixture.h"
#include "vm/applet_format.h"
#include "vm/line_table.h"

namespace vantic {
namespace {

using testing::F;
using testing::I;
using testing::MachineTest;

// Fills every section once, including an empty string, a block with fewer initialisers than cells,
// a library marked not to load and an empty resource, so a round trip passes through each reader
// path.
AppletImage sampleImage() {
  AppletImage image;
  image.header.windowMode = 2;
  image.code = {F(1.5), I(CInt, 7), I(Add), I(Halt)};
  image.strings = {u"hello", u""};
  GlobalBlock block;
  block.fields = 2;
  block.elements = 3;
  block.fieldTypes = {vtString, vtInt};
  block.initialisers = {{vtString, Value::ofString(u"x")}};
  image.globals.push_back(block);
  image.libraries = {{u"builtins", false}, {u"libextra.so", true}};
  image.resources = {{7, {1, 2, 3}}, {8, {}}};
  return image;
}

TEST(AppletFormat, CFloatTakesNineBytesAndCIntFive) {
  std::vector<uint8_t> code = encodeCode({F(2.0), I(CInt, 5)});
  // Nine bytes for CFloat plus five for CInt gives 14, so the CInt opcode sits at offset 9 and its
  // first operand byte, 5, at offset 10.
  ASSERT_EQ(code.size(), 14u);
  EXPECT_EQ(code[0], CFloat);
  EXPECT_EQ(code[9], CInt);
  EXPECT_EQ(code[10], 5);
}

TEST(AppletFormat, WriterAndReaderAgree) {
  std::vector<uint8_t> bytes = writeApplet(sampleImage());
  int32_t version;
  // The version is the first four bytes of the file, copied out in host byte order.
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, 3000);
  AppletImage read;
  ASSERT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Ok);
  EXPECT_EQ(read.header.windowMode, 2);
  // The writer fills instructionCount from the code; the image never set it.
  EXPECT_EQ(read.header.instructionCount, 4);
  ASSERT_EQ(read.code.size(), 4u);
  EXPECT_EQ(read.code[0].operand.d, 1.5);
  EXPECT_EQ(read.code[1].operand.i, 7);
  EXPECT_EQ(read.strings, (std::vector<std::u16string>{u"hello", u""}));
  ASSERT_EQ(read.globals.size(), 1u);
  EXPECT_EQ(read.globals[0].initialisers.size(), 1u);
  ASSERT_EQ(read.libraries.size(), 2u);
  EXPECT_FALSE(read.libraries[0].load);
  EXPECT_TRUE(read.libraries[1].load);
  ASSERT_EQ(read.resources.size(), 2u);
  EXPECT_EQ(read.resources[0].data, (std::vector<uint8_t>{1, 2, 3}));
  // Bytes after the last section are ignored.
  bytes.push_back(0xAB);
  EXPECT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Ok);
}

TEST(AppletFormat, EmptyLibraryEntryTakesNoPlace) {
  AppletImage image;
  image.code = {I(Halt)};
  // The empty-named first entry is not written, so only second comes back.
  image.libraries = {{u"", false}, {u"second", true}};
  std::vector<uint8_t> bytes = writeApplet(image);
  AppletImage read;
  ASSERT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Ok);
  ASSERT_EQ(read.libraries.size(), 1u);
  EXPECT_EQ(read.libraries[0].name, u"second");
  EXPECT_TRUE(read.libraries[0].load);  // it was entry 1 of the list, so it loads
}

TEST(AppletFormat, EveryTruncationIsRefused) {
  std::vector<uint8_t> bytes = writeApplet(sampleImage());
  // Each length from the header size up to one byte short of the whole file must be Malformed; the
  // size goes into the failure message.
  for (size_t size = kAppletHeaderSize; size < bytes.size(); ++size) {
    AppletImage read;
    EXPECT_EQ(readApplet(bytes.data(), size, read), AppletReadStatus::Malformed) << size;
  }
  AppletImage read;
  // A buffer too short for the header is Unreadable instead, the same status a missing file gets.
  EXPECT_EQ(readApplet(bytes.data(), 95, read), AppletReadStatus::Unreadable);
}

TEST(AppletFormat, FilesReadWholeAndFoldersOrMissingFilesAreUnreadable) {
  std::string folder = ::testing::TempDir() + "applet_format_read";
  std::filesystem::create_directories(folder);
  AppletImage read;
  EXPECT_EQ(readAppletFile(folder, read), AppletReadStatus::Unreadable);
  EXPECT_EQ(readAppletFile(folder + "/missing.app", read), AppletReadStatus::Unreadable);
  ASSERT_TRUE(writeAppletFile(sampleImage(), folder + "/t.app"));
  ASSERT_EQ(readAppletFile(folder + "/t.app", read), AppletReadStatus::Ok);
  // Writing the image read back gives the same bytes as the original, so the file round trip loses
  // nothing.
  EXPECT_EQ(writeApplet(read), writeApplet(sampleImage()));
  std::filesystem::remove_all(folder);
}

TEST(AppletFormat, DamagedCountsAndOpcodesAreRefused) {
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  } cases[] = {
      {"instruction count beyond code", AppletHeader::kInstructionCountAt, 1000},
      {"negative code size", AppletHeader::kCodeSizeAt, -1},
      {"huge string count", AppletHeader::kStringCountAt, 0x7FFFFFFF},
      {"negative library count", AppletHeader::kLibraryCountAt, -3},
      {"huge resource count", AppletHeader::kResourceCountAt, 1 << 30},
      {"huge global block count", AppletHeader::kGlobalBlockCountAt, 1 << 29},
  };
  std::vector<uint8_t> good = writeApplet(sampleImage());
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    // Each case overwrites a single 32-bit header field at its offset and leaves the rest of the
    // valid file as it was.
    std::memcpy(bytes.data() + c.offset, &c.value, 4);
    AppletImage read;
    EXPECT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Malformed) << c.what;
  }
  for (uint8_t opcode : {uint8_t(62), uint8_t(63), uint8_t(200)}) {
    std::vector<uint8_t> bytes = good;
    // The first code byte is the first instruction's opcode; each of these values must make the
    // whole file Malformed.
    bytes[kAppletHeaderSize] = opcode;
    AppletImage read;
    EXPECT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Malformed) << int(opcode);
  }
}

TEST(AppletFormat, GlobalBlockClaimingTooManyCellsIsRefused) {
  AppletImage image;
  image.code = {I(Halt)};
  GlobalBlock block;
  // 65536 fields by 65536 elements is 2^32 cells, more than a 32-bit count can hold.
  block.fields = 65536;
  block.elements = 65536;
  image.globals.push_back(block);
  std::vector<uint8_t> bytes = writeApplet(image);
  AppletImage read;
  EXPECT_EQ(readApplet(bytes.data(), bytes.size(), read), AppletReadStatus::Malformed);
}

class LoaderTest : public MachineTest {};

// Cells start at address 1 and fields alternate within each element. With 2 fields and 3 elements,
// addresses 1, 3 and 5 hold the string field and 2, 4 and 6 the int field, and the first
// initialiser fills address 1.
TEST_F(LoaderTest, GlobalBlockCellsAndZeroValues) {
  GlobalBlock block;
  block.fields = 2;
  block.elements = 3;
  block.fieldTypes = {vtString, vtInt};
  block.initialisers = {{vtString, Value::ofString(u"x")}};
  GlobalBlock second;
  second.fields = 1;
  second.elements = 2;
  second.fieldTypes = {vtInt};
  second.initialisers = {{vtChar, Value::ofChar(u'q')}, {9, Value()}};  // own type kept; type 9 stores nothing
  GlobalBlock empty;  // takes no cells
  ASSERT_TRUE(run({I(Halt)}, {}, {block, empty, second}));

  Value v;
  ASSERT_TRUE(machine.read(1, v));
  EXPECT_EQ(v.textView(), u"x");
  for (uint32_t a : {3u, 5u}) {
    ASSERT_TRUE(machine.read(a, v));
    EXPECT_EQ(v.type(), vtString);
    EXPECT_TRUE(v.textView().empty());
  }
  for (uint32_t a : {2u, 4u, 6u}) {
    ASSERT_TRUE(machine.read(a, v));
    EXPECT_EQ(v.type(), vtInt);
    EXPECT_EQ(v.asInt(), 0);
  }
  ASSERT_TRUE(machine.read(7, v));  // the second block follows right after
  EXPECT_EQ(v.type(), vtChar);
  ASSERT_TRUE(machine.read(8, v));
  EXPECT_EQ(v.type(), vtInt);
  // Blocks of six and two cells end at address 8, so address 9 lies outside global memory.
  EXPECT_FALSE(machine.read(9, v));
}

TEST_F(LoaderTest, ShortFileFailsSilentlyAndBadFileSaysSo) {
  std::string path = ::testing::TempDir() + "/short.app";
  {
    std::ofstream out(path, std::ios::binary);
    // 95 zero bytes are too short for a header, which fails without any message, as a missing file
    // does.
    std::vector<char> bytes(95, 0);
    out.write(bytes.data(), 95);
  }
  EXPECT_FALSE(machine.runApplet(path));
  EXPECT_TRUE(host.shown.empty());
  EXPECT_FALSE(machine.runApplet(path + ".missing"));
  EXPECT_TRUE(host.shown.empty());

  std::vector<uint8_t> bytes = writeApplet(sampleImage());
  // A file one byte short is Malformed, and that failure is reported with a message box.
  bytes.resize(bytes.size() - 1);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  EXPECT_FALSE(machine.runApplet(path));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, u"invalid applet file");
  EXPECT_EQ(host.shown[0].caption, u"Vantic Runtime");
  std::remove(path.c_str());
}

TEST_F(LoaderTest, WrittenFileRunsFromDisk) {
  AppletImage image;
  image.code = {I(CInt, 4), I(Halt)};
  std::string path = ::testing::TempDir() + "/four.app";
  ASSERT_TRUE(writeAppletFile(image, path));
  // The file from writeAppletFile runs as it is: CInt leaves 4 on the stack and Halt stops.
  EXPECT_TRUE(machine.runApplet(path));
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_EQ(top().asInt(), 4);
  AppletHeader header;
  ASSERT_TRUE(readAppletHeader(path, header));
  EXPECT_EQ(header.version, 3000);
  std::remove(path.c_str());
}

TEST_F(LoaderTest, ResourcesAreWrittenUnderTheAppletKeyAndDeleted) {
  host.root = ::testing::TempDir() + "/device";
  std::string temp = host.root + "/temp";
  std::remove((temp + "/x").c_str());
  std::string mk = "mkdir -p '" + temp + "'";
  ASSERT_EQ(std::system(mk.c_str()), 0);

  AppletImage image;
  image.code = {I(Halt)};
  // Two resources share id 7 and one has a negative id and no data, covering duplicates, negative
  // ids and empty files.
  image.resources = {{7, {1, 2}}, {7, {3, 4, 5}}, {-2, {}}};
  ASSERT_TRUE(machine.runImage(image, u"ab"));  // key 97 + 98
  EXPECT_EQ(Machine::appletKey(u"ab"), 195);
  // Both id-7 resources are listed, so the list keeps one entry per resource, not per file, and
  // paths use backslashes under the temp folder.
  EXPECT_EQ(machine.tempFiles(),
            (std::vector<std::u16string>{u"\\temp\\195_7.tmp", u"\\temp\\195_7.tmp", u"\\temp\\195_-2.tmp"}));
  std::ifstream in(temp + "/195_7.tmp", std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(data, (std::vector<char>{3, 4, 5}));  // the later one wins
  std::ifstream empty(temp + "/195_-2.tmp", std::ios::binary);
  // An empty resource still creates its file.
  EXPECT_TRUE(empty.good());

  machine.deleteResources();
  // deleteResources empties the list and removes the files.
  EXPECT_TRUE(machine.tempFiles().empty());
  EXPECT_FALSE(std::ifstream(temp + "/195_7.tmp").good());
}

// On the device each name is looked up without regard to case, which reads
// the folder; loading looks the folder up once, not once for every resource,
// so that an applet with thousands of resources loads in linear time.
TEST_F(LoaderTest, ManyResourcesCostOneFolderLookup) {
  host.root = ::testing::TempDir() + "/many";
  std::string mk = "mkdir -p '" + host.root + "/temp'";
  ASSERT_EQ(std::system(mk.c_str()), 0);
  AppletImage image;
  image.code = {I(Halt)};
  // Each resource holds one byte, its id cut to 8 bits, so resource 1999 holds 207.
  for (int32_t id = 0; id < 2000; ++id) image.resources.push_back({id, {uint8_t(id)}});
  // The counter is reset so only lookups made by this load are counted.
  host.pathLookups = 0;
  ASSERT_TRUE(machine.runImage(image, u"many"));
  EXPECT_EQ(host.pathLookups, 1);
  std::ifstream last(host.root + "/temp/" + std::to_string(Machine::appletKey(u"many")) + "_1999.tmp", std::ios::binary);
  EXPECT_EQ(last.get(), 1999 % 256);
  machine.deleteResources();
  EXPECT_FALSE(std::ifstream(host.root + "/temp/" + std::to_string(Machine::appletKey(u"many")) + "_0.tmp").good());
}

}  // namespace
}  // namespace vantic

namespace vantic {
namespace {

// A program with a warning (negating a string) and then a failing Load, and
// a line table that puts them on lines 4 and 5 of t.vn.
AppletImage programWithPlaces() {
  LineTable table;
  table.addFile(u"t.vn");
  table.addFunction(0, u"main");
  table.addFunction(4, u"f");
  table.addRow(0, 0, 3);
  table.addRow(1, 0, 4);
  table.addRow(4, 0, 5);
  AppletImage image;
  // Negating the string gives a warning and the run goes on; Load of address 0 then fails, so
  // runImage returns false after both messages.
  image.code = {I(CInt, 1), I(CString, 0), I(Neg), I(Pop), I(CInt, 0), I(Load), I(Halt)};
  image.strings = {u"s"};
  image.resources = {{kLineTableResourceId, table.encode()}};
  return image;
}

TEST(LineTable, RuntimeMessagesNameTheSourcePlaceInEveryDispatchMode) {
  // The same image must give the same texts under all three dispatch modes.
  for (auto mode : {Machine::Dispatch::Fused, Machine::Dispatch::Plain, Machine::Dispatch::HandlersOnly}) {
    testing::RecordingHost host;
    Machine machine(&host);
    machine.dispatch = mode;
    AppletImage image = programWithPlaces();
    EXPECT_FALSE(machine.runImage(image, u"\\t.app"));
    EXPECT_EQ(host.texts(), (std::vector<std::u16string>{u"Attempt to negate string\nt.vn:4, in function main",
                                                         testing::runtimeError(5, "Load") + u"\nt.vn:5, in function f"}));
    EXPECT_TRUE(machine.tempFiles().empty());  // the table is not written out as a resource file
  }
}

TEST(LineTable, ADamagedOrMissingTableLeavesTheMessagesAsTheyWere) {
  std::vector<uint8_t> whole = programWithPlaces().resources[0].data;
  // Cuts of 0 bytes, 6 bytes, half and one byte short damage the table; a cut past the end removes
  // the resource instead.
  for (size_t cut : {size_t(0), size_t(6), whole.size() / 2, whole.size() - 1, whole.size() + 1}) {
    testing::RecordingHost host;
    Machine machine(&host);
    AppletImage image = programWithPlaces();
    if (cut > whole.size()) image.resources.clear();
    else image.resources[0].data.resize(cut);
    EXPECT_FALSE(machine.runImage(image, u"\\t.app"));
    EXPECT_EQ(host.texts(), (std::vector<std::u16string>{u"Attempt to negate string", testing::runtimeError(5, "Load")}))
        << "cut at " << cut;
  }
}

}  // namespace
}  // namespace vantic
