/*
 * Checks that the little_endian helpers put the least significant byte first in fixed and
 * chosen-width loads, stores and appends, and that UTF-16 text converts to and from byte pairs.
 */
#include "vm/little_endian.h"

#include <gtest/gtest.h>

namespace vantic {
namespace {

namespace le = little_endian;

TEST(LittleEndian, LeastSignificantByteFirst) {
  const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};
  EXPECT_EQ(le::load16(bytes), 0x0201u);
  EXPECT_EQ(le::load32(bytes), 0x04030201u);
  EXPECT_EQ(le::load64(bytes), 0xF807060504030201ull);
  // A width of 3 reads only the first three bytes, and a width of 0 reads none and yields 0.
  EXPECT_EQ(le::load(bytes, 3), 0x030201u);
  EXPECT_EQ(le::load(bytes, 0), 0u);

  uint8_t stored[4] = {};
  le::store(stored, 0xDEADBEEF, 4);
  EXPECT_EQ(le::load32(stored), 0xDEADBEEFu);
  EXPECT_EQ(stored[0], 0xEF);

  std::vector<uint8_t> out;
  le::append(out, 0x1234, 2);
  // uint32_t(-2) is 0xFFFFFFFE, so the low byte FE comes first.
  le::append(out, uint32_t(-2), 4);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(LittleEndian, Utf16UnitsBothWays) {
  std::string bytes;
  le::appendUtf16(bytes, u"A\u00e9\u20ac");
  EXPECT_EQ(bytes, std::string("A\0\xe9\0\xac\x20", 6));
  bytes.push_back('\x7f');  // an odd last byte is no unit
  EXPECT_EQ(le::utf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), u"A\u00e9\u20ac");
}

}  // namespace
}  // namespace vantic
