/*
 * Builds, on the first lookup, a hash map from each named catalog row's name to that row, and
 * answers every later lookup from it. The transparent hash with std::equal_to<> lets a
 * u16string_view be looked up directly, without building a std::u16string for each query.
 */
#include "compiler/builtin_index.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace vantic::compiler {
namespace {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
};

using Index = std::unordered_map<std::u16string, const catalog::Row*, NameHash, std::equal_to<>>;

Index buildIndex() {
  Index map;
  for (const catalog::Row& row : catalog::rows()) {
    // Rows with no name can never be found; if two rows share a name, emplace keeps the first.
    if (row.name.empty()) continue;
    map.emplace(std::u16string(row.name.begin(), row.name.end()), &row);
  }
  return map;
}

}  // namespace

const catalog::Row* findBuiltin(std::u16string_view name) {
  // Every built-in name has a family prefix with an underscore.
  if (name.size() < 4 || name.find(u'_') == std::u16string_view::npos) return nullptr;
  static const Index index = buildIndex();  // read-only once built
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace vantic::compiler
