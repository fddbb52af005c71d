// Writes to a registry or object-store file from its own process, for the
// tests of concurrent writers and of writers killed mid-write.
//
//   platform-store_writer FILE count PREFIX N
//       sets N numbers HKCU\Writers\PREFIX, names PREFIX0..PREFIX(N-1),
//       one transaction each; exit status 0 when every write succeeded.
//   platform-store_writer FILE forever START
//       until killed, for n = START, START + 1, ...: creates
//       HKCU\Kill\K<n>\a\b\c (four keys in one
//       transaction) and gives the leaf a binary value of 4096 bytes, each
//       byte n mod 251; prints "ready" after the first round.
//   platform-store_writer FILE objects START
//       the object store in FILE: until killed, adds to a new database
//       "Kill<START>" records of three properties in one write: (1, int32) n, (2, text)
//       n digits of n mod 10 repeated 1000 times, (3, file time) n * 3;
//       prints "ready" after the first record.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/object_store.h"
#include "platform/registry.h"
#include "vm/ref_string.h"

using namespace vantic;

namespace {

void ready() {
  std::puts("ready");
  std::fflush(stdout);
}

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
    if (n == start) ready();
  }
}

int writeObjects(const std::string& file, unsigned start) {
  ObjectStore store{file};
  if (!store.ready()) return 1;
  auto db = store.open(store.createDatabase(u"Kill" + utf16FromUtf8(std::to_string(start)), 1));
  if (!db) return 1;
  for (unsigned n = start;; ++n) {
    const ObjectProperty properties[] = {
        ObjectProperty::ofInt(1, ObjectPropertyType::kInt32, int32_t(n)),
        ObjectProperty::ofText(2, std::u16string(1000, char16_t(u'0' + n % 10))),
        ObjectProperty::ofFileTime(3, uint64_t(n) * 3),
    };
    if (!db->writeProperties(0, properties)) return 1;
    if (n == start) ready();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[2];
  if (mode == "objects" && argc == 4) return writeObjects(argv[1], unsigned(std::atoi(argv[3])));
  Registry registry{std::string(argv[1])};
  if (registry.openStatus() != RegistryStatus::kSuccess) {
    std::fprintf(stderr, "cannot open %s: %d\n", argv[1], registry.openStatus());
    return 1;
  }
  if (mode == "count" && argc == 5) return writeCount(registry, argv[3], std::atoi(argv[4]));
  if (mode == "forever" && argc == 4) return writeForever(registry, unsigned(std::atoi(argv[3])));
  return 2;
}
