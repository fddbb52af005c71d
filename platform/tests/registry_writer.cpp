// Writes to a registry file from its own process, for the tests of
// concurrent writers and of writers killed mid-write.
//
//   platform-registry_writer FILE count PREFIX N
//       sets N numbers HKCU\Writers\PREFIX, names PREFIX0..PREFIX(N-1),
//       one transaction each; exit status 0 when every write succeeded.
//   platform-registry_writer FILE forever START
//       until killed, for n = START, START + 1, ...: creates
//       HKCU\Kill\K<n>\a\b\c (four keys in one
//       transaction) and gives the leaf a binary value of 4096 bytes, each
//       byte n mod 251; prints "ready" after the first round.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry.h"
#include "vm/ref_string.h"

using namespace vantic;

namespace {

int writeCount(Registry& registry, const std::string& prefix, int count) {
  std::u16string name = utf16FromUtf8(prefix);
  for (int i = 0; i < count; ++i) {
    std::u16string valueName = name + utf16FromUtf8(std::to_string(i));
    int32_t status = registry.writeNumber(RegistryRoot::CurrentUser, u"Writers\\" + name, valueName,
                                          uint32_t(i));
    if (status != RegistryStatus::kSuccess) {
      std::fprintf(stderr, "write %d failed: %d\n", i, status);
      return 1;
    }
  }
  return 0;
}

int writeForever(Registry& registry, unsigned start) {
  for (unsigned n = start;; ++n) {
    std::u16string path = u"Kill\\K" + utf16FromUtf8(std::to_string(n)) + u"\\a\\b\\c";
    RegistryKey leaf;
    if (registry.createKey(Registry::rootKey(RegistryRoot::CurrentUser), path, leaf) != 0) return 1;
    std::vector<uint8_t> data(4096, uint8_t(n % 251));
    if (registry.setValue(leaf, u"data", RegistryType::kBinary, data) != 0) return 1;
    if (n == start) {
      std::puts("ready");
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Registry registry{std::string(argv[1])};
  if (registry.openStatus() != RegistryStatus::kSuccess) {
    std::fprintf(stderr, "cannot open %s: %d\n", argv[1], registry.openStatus());
    return 1;
  }
  std::string mode = argv[2];
  if (mode == "count" && argc == 5) return writeCount(registry, argv[3], std::atoi(argv[4]));
  if (mode == "forever" && argc == 4) return writeForever(registry, unsigned(std::atoi(argv[3])));
  return 2;
}
