// Registry values as text: the hexadecimal text of binary values that
// applets and vnreg exchange, and the data texts vnreg reads from its
// command line and shows. Bytes must survive the hexadecimal round trip,
// and data vnreg accepts must be shown back without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry_hex.h"
#include "tools/vnreg/registry_value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (vantic::registryHexBytes(vantic::registryHexText(bytes)) != bytes) std::abort();

  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide += char16_t(data[i] | data[i + 1] << 8);
  std::vector<uint8_t> decoded = vantic::registryHexBytes(wide);
  if (decoded.size() != wide.size() / 2) std::abort();

  if (size == 0) return 0;
  // The first byte picks the value type (0 to 11, the named ones, or others).
  uint32_t type = data[0] < 16 ? data[0] : data[0] * 0x01010101u;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  if (std::optional<std::vector<uint8_t>> stored = vantic::vnreg::parseData(type, text, error))
    (void)vantic::vnreg::dataText(type, *stored);
  (void)vantic::vnreg::dataText(type, bytes);
  (void)vantic::vnreg::parseTypeName(text);
  (void)vantic::vnreg::parseKeyName(wide);
  return 0;
}
