// The bitmap rows: files, handles, raster operations on the screen, the
// transparent colour and screen captures.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <QImageWriter>

#include "builtins/graphics/bitmap_table.h"
#include "builtins/graphics/image_files.h"
#include "builtins/graphics/tests/graphics_fixture.h"
#include "builtins/test_support/hostile_files.h"

namespace vantic::testing {
namespace {

class BitmapRows : public GraphicsFixture {
 protected:
  explicit BitmapRows(int32_t bitsPerPixel = 24) : GraphicsFixture(bitsPerPixel) { fill(kWhite); }

  // A picture file: `w` by `h`, each pixel's colour from its position.
  std::string writeImage(const std::string& name, int w, int h, const char* format,
                         uint32_t (*colour)(int, int) = gradient) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | colour(x, y));
    std::string path = devicePath(name);
    EXPECT_TRUE(QImageWriter(QString::fromStdString(path), format).write(image)) << name;
    return path;
  }
  // Qt writes no GIF files: this one is written here, each code of the
  // compressed data a whole byte (7-bit pixels, a clear code before the
  // code table would need wider codes).
  std::string writeGif(const std::string& name, int w, int h) {
    std::string g = "GIF89a";
    auto u16 = [&](int v) {
      g += char(v & 0xFF);
      g += char(v >> 8);
    };
    u16(w);
    u16(h);
    g += char(0xF6);  // global colour table of 128 entries
    g += '\0';
    g += '\0';
    for (int k = 0; k < 128; ++k) {
      g += char(k * 2);
      g += char(255 - k * 2);
      g += char(64);
    }
    g += ',';
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    g += '\0';
    g += char(7);  // minimum code size: codes of 8 bits
    std::string codes;
    for (int k = 0; k < w * h; ++k) {
      if (k % 100 == 0) codes += char(128);  // clear
      codes += char(((k % w) + (k / w)) % 128);
    }
    codes += char(129);  // end of information
    for (size_t at = 0; at < codes.size(); at += 255) {
      std::string block = codes.substr(at, 255);
      g += char(block.size());
      g += block;
    }
    g += '\0';
    g += ';';
    std::string path = devicePath(name);
    std::ofstream(path, std::ios::binary) << g;
    return path;
  }
  static uint32_t gradient(int x, int y) { return uint32_t(x * 6) << 16 | uint32_t(y * 12) << 8 | 0x40; }
  static uint32_t redOnMagenta(int x, int y) { return (x == 1 && y == 1) ? kRed : kMagenta; }

  int32_t load(const std::string& path, int32_t scale = 0, int32_t maxWidth = 0, int32_t maxHeight = 0) {
    return call("bmp_load", {s(utf16(path)), i(scale), i(maxWidth), i(maxHeight)}).asInt();
  }
  static std::u16string utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = devicePath(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  }
};

TEST_F(BitmapRows, LoadDrawAndDelete) {
  int32_t bitmap = load(writeImage("a.bmp", 10, 10, "bmp"));
  ASSERT_GT(bitmap, 0);
  EXPECT_EQ(call("bmp_blit", {i(bitmap), i(30), i(40), i(10), i(10), i(0), i(0), i(0)}).asInt(), 0);
  EXPECT_EQ(at(30, 40), gradient(0, 0));
  EXPECT_EQ(at(39, 49), gradient(9, 9));
  EXPECT_EQ(at(40, 50), kWhite);
  EXPECT_EQ(backingAt(35, 45), gradient(5, 5));
  // A part of the source.
  call("bmp_blit", {i(bitmap), i(100), i(100), i(3), i(2), i(4), i(5), i(0)});
  EXPECT_EQ(at(100, 100), gradient(4, 5));
  EXPECT_EQ(at(102, 101), gradient(6, 6));
  EXPECT_EQ(at(103, 101), kWhite);

  call("bmp_delete", {i(bitmap)});
  EXPECT_EQ(call("bmp_blit", {i(bitmap), i(0), i(0), i(10), i(10), i(0), i(0), i(0)}).asInt(), -1);
  call("bmp_delete", {i(0)});
  // Handles are not reused.
  EXPECT_NE(load(devicePath("a.bmp")), bitmap);
}

TEST_F(BitmapRows, RefusedHandlesAndModes) {
  int32_t bitmap = load(writeImage("b.bmp", 4, 4, "bmp"));
  struct Case {
    int32_t handle, mode;
  } cases[] = {{0, 0}, {bitmap, 16}, {bitmap, -1}, {bitmap + 1000, 0}, {-1, 0}};
  for (const Case& c : cases) {
    fill(kWhite);
    EXPECT_EQ(call("bmp_blit", {i(c.handle), i(0), i(0), i(4), i(4), i(0), i(0), i(c.mode)}).asInt(), -1);
    EXPECT_EQ(call("bmp_stretch", {i(c.handle), i(0), i(0), i(8), i(8), i(0), i(0), i(4), i(4), i(c.mode)}).asInt(),
              -1);
    EXPECT_EQ(boundsOf(kWhite), QRect(0, 0, 240, 320)) << c.handle << " mode " << c.mode;
  }
  EXPECT_EQ(call("bmp_draw_transparent", {i(0), i(0), i(0), i(0), i(0), i(0)}).asInt(), -1);
  EXPECT_EQ(call("bmp_draw_transparent", {i(bitmap + 1000), i(0), i(0), i(0), i(0), i(0)}).asInt(), -1);

  // The file rows check the mode too: nothing is drawn.
  std::u16string file = utf16(devicePath("b.bmp"));
  for (int32_t mode : {16, -1, 1000}) {
    call("bmp_draw_file_rop", {s(file), i(0), i(0), i(mode)});
    call("bmp_draw_image", {s(file), i(0), i(0), i(0), i(0), i(0), i(mode)});
  }
  EXPECT_EQ(boundsOf(kWhite), QRect(0, 0, 240, 320));
  call("bmp_draw_file_rop", {s(file), i(0), i(0), i(12)});
  EXPECT_EQ(at(0, 0), kBlack);  // NOT destination over white
}

TEST_F(BitmapRows, ModesTwelveAndThirteenIgnoreTheBitmap) {
  int32_t bitmap = load(writeImage("c.bmp", 4, 4, "bmp"));
  call("gfx_set_brush", {i(255), i(0), i(0)});
  call("gfx_rectangle", {i(0), i(0), i(40), i(40)});
  EXPECT_EQ(call("bmp_blit", {i(bitmap), i(10), i(10), i(4), i(4), i(0), i(0), i(12)}).asInt(), 0);
  EXPECT_EQ(at(11, 11), kGreen | kBlue);
  call("bmp_blit", {i(bitmap), i(20), i(20), i(4), i(4), i(0), i(0), i(13)});
  EXPECT_EQ(at(21, 21), kBlack);
  // The pattern is the destination's white brush, not the applet's brush.
  call("bmp_blit", {i(bitmap), i(30), i(30), i(4), i(4), i(0), i(0), i(9)});
  EXPECT_EQ(at(31, 31), kWhite);
}

TEST_F(BitmapRows, StretchDoublesEveryPixel) {
  int32_t bitmap = load(writeImage("d.bmp", 10, 10, "bmp"));
  EXPECT_EQ(call("bmp_stretch", {i(bitmap), i(50), i(60), i(20), i(20), i(0), i(0), i(10), i(10), i(0)}).asInt(), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(at(50 + x, 60 + y), gradient(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(at(70, 60), kWhite);
}

TEST_F(BitmapRows, TransparentColourLeavesThePatternVisible) {
  int32_t sprite = load(writeImage("e.bmp", 3, 3, "bmp", redOnMagenta));
  call("gfx_set_brush", {i(0), i(0), i(255)});
  call("gfx_rectangle", {i(0), i(0), i(100), i(100)});
  EXPECT_EQ(call("bmp_draw_transparent", {i(sprite), i(10), i(10), i(255), i(0), i(255)}).asInt(), 0);
  EXPECT_EQ(at(10, 10), kBlue);
  EXPECT_EQ(at(11, 11), kRed);
  EXPECT_EQ(at(12, 12), kBlue);
  EXPECT_EQ(countOf(kMagenta, QRect(0, 0, 240, 320)), 0);
  // Another colour as the transparent one: the magenta shows.
  call("bmp_draw_transparent", {i(sprite), i(20), i(20), i(255), i(0), i(0)});
  EXPECT_EQ(at(20, 20), kMagenta);
  EXPECT_EQ(at(21, 21), kBlue);
}

TEST_F(BitmapRows, DecodesEveryCommonFormatWithScaleAndLimits) {
  struct Case {
    const char* name;
    const char* format;
  } formats[] = {{"f.png", "png"}, {"f.gif", "gif"}, {"f.jpg", "jpeg"}, {"f.bmp", "bmp"}};
  for (const Case& f : formats) {
    std::string path = std::string(f.format) == "gif" ? writeGif(f.name, 40, 20) : writeImage(f.name, 40, 20, f.format);
    int32_t whole = load(path);
    ASSERT_GT(whole, 0) << f.name;
    EXPECT_EQ(bitmaps(machine).find(whole)->size(), QSize(40, 20)) << f.name;
    EXPECT_EQ(bitmaps(machine).find(load(path, 50))->size(), QSize(20, 10)) << f.name;
  }
  // The GIF's colours: pixel (3, 2) is colour 5 of its table.
  int32_t gif = load(devicePath("f.gif"));
  EXPECT_EQ(bitmaps(machine).find(gif)->pixel(3, 2) & 0xFFFFFF, 0x0AF540u);
  EXPECT_EQ(load(devicePath("missing.png")), 0);
  std::ofstream(devicePath("junk.png")) << "not a picture";
  EXPECT_EQ(load(devicePath("junk.png")), 0);

  // bmp_draw_file reads only bitmap files; bmp_draw_image reads them all.
  call("bmp_draw_file", {s(utf16(devicePath("f.png"))), i(0), i(0)});
  EXPECT_EQ(at(0, 0), kWhite);
  call("bmp_draw_image", {s(utf16(devicePath("f.png"))), i(0), i(0), i(200), i(0), i(0), i(0)});
  EXPECT_NE(at(79, 39), kWhite);
  EXPECT_EQ(at(80, 39), kWhite);
  EXPECT_EQ(at(79, 40), kWhite);
  call("bmp_draw_file", {s(utf16(devicePath("f.bmp"))), i(100), i(100)});
  EXPECT_EQ(at(139, 119), gradient(39, 19));
}

// A picture is judged by the size its file declares, before anything is
// decoded: a decoder may hold the whole declared picture however small it
// is drawn (a progressive JPEG keeps two bytes a pixel for all of it).
TEST_F(BitmapRows, PicturesDeclaringMoreThanTheLimitAreNotDecoded) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {
      {"bomb.jpg", progressiveJpegDeclaring(8193, 8193), false},
      {"wide.jpg", progressiveJpegDeclaring(40000, 8), false},
      {"bomb.png", pngDeclaring(8193, 8193), false},
      {"fine.png", pngDeclaring(2000, 2000, true), true},
      {"bomb.gif", gifDeclaring(9000, 9000), false},
      {"bomb.bmp", bitmapDeclaring(8193, 8193), false},
      {"topdown.bmp", bitmapDeclaring(8193, -8193), false},
  };
  for (const Case& c : cases) {
    std::string path = writeBytes(c.name, c.bytes);
    EXPECT_EQ(load(path, 0, 100, 100) > 0, c.loads) << c.name;
    call("bmp_draw_image", {s(utf16(path)), i(0), i(0), i(0), i(100), i(100), i(0)});
    EXPECT_EQ(countOf(kWhite, QRect(0, 0, 100, 100)) == 100 * 100, !c.loads) << c.name;
    fill(kWhite);
  }
  call("bmp_draw_file", {s(utf16(devicePath("bomb.bmp"))), i(0), i(0)});
  EXPECT_EQ(at(0, 0), kWhite);
}

// A pipe (nothing would ever end its read) or a folder is not a picture.
TEST_F(BitmapRows, PicturesAreReadFromRegularFilesOnly) {
  ASSERT_EQ(mkfifo(devicePath("pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_directory(devicePath("folder.bmp"));
  for (const char* name : {"pipe.bmp", "folder.bmp"}) {
    std::u16string path = utf16(devicePath(name));
    EXPECT_EQ(load(devicePath(name)), 0) << name;
    call("bmp_draw_file", {s(path), i(0), i(0)});
    call("bmp_draw_file_rop", {s(path), i(0), i(0), i(0)});
    call("bmp_draw_image", {s(path), i(0), i(0), i(0), i(0), i(0), i(0)});
  }
  EXPECT_EQ(countOf(kWhite, QRect(0, 0, 240, 268)), 240 * 268);
}

// A valid 24-bit .bmp file stored top row first (a negative height in its
// header), written byte by byte: Qt's writer stores bottom row first.
std::string topDownBitmap(const std::string& path, int w, int h, uint32_t (*colour)(int, int)) {
  std::string b;
  auto u16 = [&](uint32_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const uint32_t row = (uint32_t(w) * 3 + 3) / 4 * 4;
  b += "BM";
  u32(54 + row * uint32_t(h));
  u32(0);
  u32(54);
  u32(40);
  u32(uint32_t(w));
  u32(uint32_t(-h));  // rows top first
  u16(1);
  u16(24);
  u32(0);  // no compression
  u32(row * uint32_t(h));
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = 0; y < h; ++y) {
    std::string line;
    for (int x = 0; x < w; ++x) {
      uint32_t c = colour(x, y);
      line += char(c & 0xFF);  // blue, green, red
      line += char(c >> 8 & 0xFF);
      line += char(c >> 16 & 0xFF);
    }
    line.resize(row, '\0');
    b += line;
  }
  std::ofstream(path, std::ios::binary) << b;
  return path;
}

TEST_F(BitmapRows, TopDownBitmapFileLoadsAsABottomUpOne) {
  const std::string path = topDownBitmap(devicePath("top.bmp"), 7, 5, gradient);
  const std::u16string file = utf16(path);
  int32_t bitmap = load(path);
  ASSERT_GT(bitmap, 0);
  const QImage* image = bitmaps(machine).find(bitmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(7, 5));
  EXPECT_EQ(image->pixel(0, 0) & 0xFFFFFF, gradient(0, 0));  // the first row stored is the top
  EXPECT_EQ(image->pixel(6, 4) & 0xFFFFFF, gradient(6, 4));
  EXPECT_EQ(bitmaps(machine).find(load(path, 200))->size(), QSize(14, 10));

  // bmp_draw_image draws it as bmp_draw_file does.
  call("bmp_draw_file", {s(file), i(0), i(0)});
  call("bmp_draw_image", {s(file), i(20), i(0), i(0), i(0), i(0), i(0)});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(at(x, y), gradient(x, y)) << x << "," << y;
      EXPECT_EQ(at(20 + x, y), gradient(x, y)) << x << "," << y;
    }
  EXPECT_EQ(at(27, 0), kWhite);
  EXPECT_EQ(at(20, 5), kWhite);
}

TEST(DecodedSize, ScaleThenShrinkToFitKeepingTheAspect) {
  struct Case {
    int32_t scale, maxWidth, maxHeight;
    QSize expected;
  } cases[] = {
      {0, 0, 0, {200, 100}},     {100, 0, 0, {200, 100}},  {50, 0, 0, {100, 50}},
      {200, 0, 0, {400, 200}},   {-5, 0, 0, {200, 100}},   {0, 100, 0, {100, 50}},
      {0, 0, 20, {40, 20}},      {0, 100, 20, {40, 20}},   {0, 300, 300, {200, 100}},
      {50, 60, 0, {60, 30}},     {1, 0, 0, {2, 1}},        {0, -10, -10, {200, 100}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodedSize(QSize(200, 100), c.scale, c.maxWidth, c.maxHeight), c.expected)
        << c.scale << " " << c.maxWidth << "x" << c.maxHeight;
}

TEST_F(BitmapRows, RetainOffLeavesTheBackingSurface) {
  int32_t bitmap = load(writeImage("g.bmp", 4, 4, "bmp"));
  call("gfx_retain_off");
  call("bmp_blit", {i(bitmap), i(0), i(0), i(4), i(4), i(0), i(0), i(0)});
  call("bmp_draw_transparent", {i(bitmap), i(10), i(0), i(1), i(2), i(3)});
  EXPECT_EQ(at(0, 0), gradient(0, 0));
  EXPECT_EQ(backingAt(0, 0), kWhite);
  EXPECT_EQ(backingAt(10, 0), kWhite);
}

TEST_F(BitmapRows, CaptureAtTwentyFourBits) {
  call("gfx_set_pixel_color", {i(10), i(20), i(30)});
  call("gfx_set_pixel", {i(5), i(6)});
  std::string path = devicePath("shot.bmp");
  std::ofstream(path) << "an older, longer file that the capture replaces entirely";
  call("bmp_save_screen", {i(5), i(5), i(3), i(2), s(utf16(path))});
  std::vector<uint8_t> file = readFile(path);
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(u32(file, 30), 0u);
  // Bottom row first: (5, 6) is the first pixel, blue-green-red.
  EXPECT_EQ(file[54], 30);
  EXPECT_EQ(file[55], 20);
  EXPECT_EQ(file[56], 10);
  EXPECT_EQ(file[66], 255);
  // The capture reads back as the same picture.
  QImage back(QString::fromStdString(path));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.pixel(0, 1) & 0xFFFFFF, 0x0A141Eu);

  // Nothing for empty areas or unopenable files.
  call("bmp_save_screen", {i(0), i(0), i(0), i(5), s(utf16(devicePath("none.bmp")))});
  call("bmp_save_screen", {i(0), i(0), i(5), i(-5), s(utf16(devicePath("none.bmp")))});
  call("bmp_save_screen", {i(0), i(0), i(5), i(5), s(utf16(devicePath("no/such/folder/x.bmp")))});
  EXPECT_FALSE(std::filesystem::exists(devicePath("none.bmp")));
}

// A capture replaces a regular file only: never a pipe (whose open would
// wait for a reader), a folder or a read-only file. Through a link it
// writes the file the link leads to.
TEST_F(BitmapRows, CapturesReplaceRegularFilesOnly) {
  ASSERT_EQ(mkfifo(devicePath("pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_directory(devicePath("folder.bmp"));
  std::ofstream(devicePath("kept.bmp")) << "read-only";
  std::filesystem::permissions(devicePath("kept.bmp"), std::filesystem::perms::owner_read);
  std::ofstream(devicePath("target.bmp")) << "old";
  std::filesystem::create_symlink(devicePath("target.bmp"), devicePath("link.bmp"));
  for (const char* name : {"pipe.bmp", "folder.bmp", "kept.bmp", "link.bmp"})
    call("bmp_save_screen", {i(0), i(0), i(2), i(2), s(utf16(devicePath(name)))});
  EXPECT_TRUE(std::filesystem::is_fifo(devicePath("pipe.bmp")));
  EXPECT_TRUE(std::filesystem::is_empty(devicePath("folder.bmp")));
  std::vector<uint8_t> kept = readFile(devicePath("kept.bmp"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "read-only");
  EXPECT_TRUE(std::filesystem::is_symlink(devicePath("link.bmp")));
  EXPECT_EQ(readFile(devicePath("target.bmp")).size(), 54u + 2 * 8);
}

class BitmapRows16 : public BitmapRows {
 protected:
  BitmapRows16() : BitmapRows(16) {}
};

TEST_F(BitmapRows16, CaptureCarriesTheMasksAndPadsThreePixelRowsToEightBytes) {
  call("gfx_set_pixel_color", {i(255), i(0), i(0)});
  call("gfx_set_pixel", {i(0), i(1)});
  std::string path = devicePath("shot16.bmp");
  call("bmp_save_screen", {i(0), i(0), i(3), i(2), s(utf16(path))});
  std::vector<uint8_t> file = readFile(path);
  ASSERT_EQ(file.size(), 54u + 12 + 2 * 8);
  EXPECT_EQ(u32(file, 2), 54u + 12 + 16);
  EXPECT_EQ(u32(file, 10), 54u + 12);
  EXPECT_EQ(file[28], 16);
  EXPECT_EQ(u32(file, 30), 3u);
  EXPECT_EQ(u32(file, 34), 16u);
  EXPECT_EQ(u32(file, 54), 0x7C00u);
  EXPECT_EQ(u32(file, 58), 0x03E0u);
  EXPECT_EQ(u32(file, 62), 0x001Fu);
  EXPECT_EQ(file[66] | file[67] << 8, 0x7C00);  // the red pixel, bottom row first
  EXPECT_EQ(file[72] | file[73] << 8, 0);        // padding
  EXPECT_EQ(file[74] | file[75] << 8, 0x7FFF);   // top row: white
}

TEST_F(BitmapRows16, BitmapsAndTheTransparentColourHaveTheScreensColours) {
  // A sprite whose "magenta" is not exactly magenta still matches it on a
  // 16-bit screen, as both are cut to five bits.
  int32_t sprite = load(writeImage("h.bmp", 2, 1, "bmp", [](int x, int) { return x ? 0xFA04FCu : kRed; }));
  fill(kGreen);
  call("bmp_draw_transparent", {i(sprite), i(0), i(0), i(255), i(0), i(255)});
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(1, 0), kGreen);
}

}  // namespace
}  // namespace vantic::testing
