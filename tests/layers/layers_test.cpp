// The layers hold: each folder of the sources includes only from the
// folders it may depend on. Dependencies point downwards only:
//
//   help            ->  builtins (the catalog and the reference data)
//   editor          ->  platform, builtins/catalog (names to colour)
//   viewer          ->  platform (and the public headers)
//   host            ->  builtins, platform, vm
//   compiler        ->  builtins/catalog, vm
//   builtins        ->  platform, vm (graphics may use Qt Gui, nothing of Qt Widgets)
//   platform        ->  vm
//   vm              ->  the C++ standard library and POSIX only
//
// Tests (any folder named tests) and the support files for tests are not
// part of a layer: they may reach into the folders they test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSources = VANTIC_SOURCE_DIR;

struct Layer {
  std::string folder;                 // relative to the source root
  std::vector<std::string> mayUse;    // prefixes of quoted includes besides its own folder
  std::vector<std::string> mayNotUse; // prefixes of angle includes it must not use
};

// Third-party headers that mark a dependency on more than the standard
// library and POSIX.
const std::vector<std::string> kAllLibraries = {"Q", "qt", "sqlite", "gtest", "gmock"};

const std::vector<Layer> kLayers = {
    {"vm", {"vantic/"}, kAllLibraries},
    {"platform", {"vm/", "vantic/"}, {"gtest", "gmock"}},
    {"builtins/graphics", {"builtins/", "platform/", "vm/", "vantic/"},
     {"QtWidgets", "QWidget", "QApplication", "QDialog", "QMainWindow", "sqlite", "gtest", "gmock"}},
    {"builtins", {"platform/", "vm/", "vantic/"}, {"Q", "qt", "sqlite", "gtest", "gmock"}},
    {"compiler", {"builtins/catalog/", "vm/", "vantic/"}, {"Q", "qt", "sqlite", "gtest", "gmock"}},
    {"host", {"builtins/", "platform/", "vm/", "vantic/"}, {"gtest", "gmock"}},
    {"editor", {"builtins/catalog/", "platform/", "vantic/"}, {"gtest", "gmock"}},
    {"viewer", {"platform/", "vantic/"}, {"gtest", "gmock"}},
    {"help", {"builtins/catalog/", "builtins/reference/", "vantic/"}, {"Q", "qt", "sqlite", "gtest", "gmock"}},
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool isTestFile(const fs::path& relative) {
  for (const fs::path& part : relative) {
    if (part == "tests" || part == "test_support") return true;
  }
  return false;
}

bool isSource(const fs::path& file) {
  std::string ext = file.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".c";
}

// The layer a file belongs to: the longest folder that holds it.
const Layer* layerOf(const std::string& relative) {
  const Layer* found = nullptr;
  for (const Layer& layer : kLayers) {
    if (startsWith(relative, layer.folder + "/") && (!found || layer.folder.size() > found->folder.size())) {
      found = &layer;
    }
  }
  return found;
}

// The reason an include breaks the layer; empty when it is allowed.
std::string breach(const Layer& layer, const std::string& relative, bool quoted, const std::string& name) {
  if (!quoted) {
    for (const std::string& library : layer.mayNotUse) {
      if (startsWith(name, library)) return "<" + name + "> is a library this layer may not use";
    }
    return {};
  }
  // A name without a folder is a file beside the includer (or generated).
  if (name.find('/') == std::string::npos) return {};
  std::string ownFolder = relative.substr(0, relative.find('/') + 1);
  if (startsWith(name, ownFolder)) return {};
  for (const std::string& prefix : layer.mayUse) {
    if (startsWith(name, prefix)) return {};
  }
  return "\"" + name + "\" is in a layer above or beside this one";
}

struct Breach {
  std::string where;
  std::string why;
};

std::vector<Breach> findBreaches(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Breach> found;
  std::vector<fs::path> files;
  for (const Layer& layer : kLayers) {
    if (!fs::is_directory(root / layer.folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / layer.folder)) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  for (const fs::path& file : files) {
    fs::directory_entry entry(file);
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    fs::path relativePath = fs::relative(entry.path(), root);
    std::string relative = relativePath.generic_string();
    if (isTestFile(relativePath)) continue;
    const Layer* layer = layerOf(relative);
    if (!layer) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      std::string why = breach(*layer, relative, match[1] == "\"", match[2]);
      if (!why.empty()) found.push_back({relative + ":" + std::to_string(number), why});
    }
  }
  return found;
}

TEST(Layers, EveryIncludeOfTheSourcesPointsDownwards) {
  ASSERT_TRUE(fs::is_directory(kSources / "vm")) << kSources;
  for (const Breach& b : findBreaches(kSources)) ADD_FAILURE() << b.where << ": " << b.why;
}

// The checker itself: a small tree with one breach of each kind is caught,
// and what the layers allow passes.
TEST(Layers, TheCheckCatchesEachKindOfBreach) {
  fs::path root = fs::temp_directory_path() / ("vantic-layers-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto put = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  put("vm/a.cpp", "#include <vector>\n#include <unistd.h>\n#include \"vm/b.h\"\n#include \"vantic/extension.h\"\n");
  put("vm/b.h", "#include <sqlite3.h>\n");
  put("vm/c.cpp", "#include \"platform/x.h\"\n");
  put("platform/x.cpp", "#include \"vm/value.h\"\n#include \"builtins/catalog/catalog.h\"\n");
  put("builtins/system/y.cpp", "#include \"builtins/catalog/catalog.h\"\n  #  include \"host/ui_bridge.h\"\n");
  put("builtins/ui/z.cpp", "#include <QWidget>\n");
  put("builtins/graphics/g.cpp", "#include <QImage>\n#include <QWidget>\n");
  put("compiler/p.cpp", "#include \"builtins/catalog/catalog.h\"\n#include \"builtins/all_builtins.h\"\n");
  put("host/h.cpp", "#include \"compiler/compile.h\"\n#include \"builtins/ui/ui_host.h\"\n");
  put("vm/tests/t.cpp", "#include \"builtins/catalog/catalog.h\"\n#include <gtest/gtest.h>\n");
  std::vector<std::string> where;
  for (const Breach& b : findBreaches(root)) where.push_back(b.where);
  std::sort(where.begin(), where.end());
  fs::remove_all(root);
  EXPECT_EQ(where, (std::vector<std::string>{"builtins/graphics/g.cpp:2", "builtins/system/y.cpp:2",
                                             "builtins/ui/z.cpp:1", "compiler/p.cpp:2", "host/h.cpp:1",
                                             "platform/x.cpp:2", "vm/b.h:1", "vm/c.cpp:1"}));
}

}  // namespace
