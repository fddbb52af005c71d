// vnrefgen: makes the help file, docs/builtins.md and the compiler's list of
// documented names from the reference data, when the tree is built.
//
//   vnrefgen SOURCE_DIR [--html FILE] [--markdown FILE] [--names FILE]
//
// Malformed data is reported on standard error with its file and line and
// left out of what is made; the reference tests fail on it. The status is
// 1 only when a file cannot be read or written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builtins/reference/reference_set.h"
#include "help/reference_pages.h"

namespace {

using namespace vantic;

bool readText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "vnrefgen: cannot write %s\n", path.c_str());
  return false;
}

// The guides the help file includes after the reference.
struct GuideFile {
  const char* anchor;
  const char* path;  // under the source folder
};
constexpr GuideFile kGuides[] = {
    {"language", "docs/language.md"},
    {"controls", "docs/controls.md"},
    {"examples", "examples/README.md"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::fputs("usage: vnrefgen SOURCE_DIR [--html FILE] [--markdown FILE] [--names FILE]\n", stderr);
    return 2;
  }
  std::string source = argv[1];
  std::string html, markdown, names;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--html") html = argv[i + 1];
    else if (option == "--markdown") markdown = argv[i + 1];
    else if (option == "--names") names = argv[i + 1];
    else {
      std::fprintf(stderr, "vnrefgen: unknown option %s\n", option.c_str());
      return 2;
    }
  }

  std::vector<reference::Problem> problems;
  reference::ReferenceSet set = reference::loadReference(source + "/builtins/reference", problems);
  reference::checkAgainstCatalog(set, problems);
  for (const reference::Problem& problem : problems)
    std::fprintf(stderr, "vnrefgen: warning: %s\n", problem.text().c_str());

  bool ok = true;
  if (!html.empty()) {
    std::vector<help::Guide> guides;
    for (const GuideFile& file : kGuides) {
      help::Guide guide{file.anchor, std::string(file.path).substr(std::string(file.path).rfind('/') + 1), {}};
      if (!readText(source + "/" + file.path, guide.markdown)) {
        std::fprintf(stderr, "vnrefgen: cannot read %s/%s\n", source.c_str(), file.path);
        ok = false;
        continue;
      }
      guides.push_back(std::move(guide));
    }
    ok = writeText(html, help::renderHelpPage(set, guides)) && ok;
  }
  if (!markdown.empty()) ok = writeText(markdown, help::renderBuiltinsMarkdown(set)) && ok;
  if (!names.empty()) ok = writeText(names, help::renderNamesSource(help::documentedNames(set))) && ok;
  return ok ? 0 : 1;
}
