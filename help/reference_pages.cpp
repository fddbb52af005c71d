/*
 * Builds three outputs from a reference set: the HTML help page, the Markdown reference for the
 * web, and C++ source listing the documented names. HtmlPage and MarkdownPage follow the same
 * path: a contents table, then each family's introduction and its entries. Each entry becomes a
 * signature, summary, body, labelled fields, see-also links and an example. Inline text is split
 * into plain and backtick runs, and a code run is linked to "#name" when it names a built-in
 * documented under its own family. HtmlPage also appends the guides, sharing one set of used
 * anchors so that guide headings cannot take an anchor the reference already owns.
 */
#include "help/reference_pages.h"

#include <algorithm>
#include <functional>
#include <set>

#include "help/markdown_html.h"

namespace vantic::help {
namespace {

using reference::Block;
using reference::Entry;
using reference::FamilyReference;
using reference::ReferenceSet;
using reference::Text;

// The guide that says more about a family, by the guide's anchor.
struct FamilyGuide {
  catalog::Family family;
  const char* anchor;
};
// Only families listed here get a "More in the guide" line in the HTML, and only when a guide with
// that anchor was passed in.
constexpr FamilyGuide kFamilyGuides[] = {
    {catalog::Family::Controls, "controls"},
};

// A name counts as documented only when the set files it under some family and the catalog row of
// that name belongs to that same family. A name filed under the wrong family, or absent from the
// catalog, gets no link.
bool documents(const ReferenceSet& set, std::string_view name) {
  const FamilyReference* family = set.familyOf(name);
  if (!family) return false;
  const catalog::Row* row = catalog::findByName(name);
  return row && row->family == family->family;
}

// The built-in that a piece of code names: the whole code, or the name
// before "(" of a call ("str_mid(s, 1, 2)"). Empty when it names none.
std::string namedBuiltin(const ReferenceSet& set, std::string_view code) {
  // Takes the leading run of letters, digits and "_". "str_mid(s, 1, 2)" gives "str_mid". "a<b"
  // gives nothing, because "<" follows "a" and is not "(".
  size_t end = 0;
  while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) ++end;
  if (end == 0 || (end < code.size() && code[end] != '(')) return {};
  std::string name(code.substr(0, end));
  return documents(set, name) ? name : std::string();
}

// Splits a line of reference text into plain runs and `code` runs.
void forEachRun(std::string_view line, const std::function<void(std::string_view, bool)>& run) {
  // "a `b` c" gives plain "a ", code "b", plain " c". An unmatched backtick and everything after
  // it stay plain.
  size_t i = 0;
  while (i < line.size()) {
    size_t tick = line.find('`', i);
    // With no opening tick, close is npos too, so the remainder is passed on as one plain run.
    size_t close = tick == std::string_view::npos ? tick : line.find('`', tick + 1);
    if (close == std::string_view::npos) {
      run(line.substr(i), false);
      return;
    }
    if (tick > i) run(line.substr(i, tick - i), false);
    run(line.substr(tick + 1, close - tick - 1), true);
    i = close + 1;
  }
}

// Only a level-one "# " line matches ("## x" does not). Returns empty when there is none.
std::string firstHeading(std::string_view markdown) {
  size_t at = 0;
  while (at < markdown.size()) {
    size_t end = markdown.find('\n', at);
    if (end == std::string_view::npos) end = markdown.size();
    std::string_view line = markdown.substr(at, end - at);
    if (line.substr(0, 2) == "# ") return std::string(line.substr(2));
    // On the last line end is the size, so at goes past it and the loop stops.
    at = end + 1;
  }
  return {};
}

// ---- HTML ----

class HtmlPage {
 public:
  // Seeds the anchors the reference itself uses, so a guide heading whose slug equals one of them
  // is renamed with "-1" and the like by markdownToHtml.
  HtmlPage(const ReferenceSet& set, const std::vector<Guide>& guides) : set_(set), guides_(guides) {
    used_.insert("Main-Contents");
    for (const FamilyReference& family : set.families()) {
      used_.insert(std::string(catalog::familyName(family.family)));
      for (const Entry& entry : family.file.entries) used_.insert(entry.name);
    }
    for (const Guide& guide : guides) used_.insert(guide.anchor);
  }

  // Resets out_ and writes the page in order: contents, every family section, then every guide.
  std::string render() {
    out_ = "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Vantic Help</title>\n<style>\n" + std::string(kStyle) +
           "</style>\n</head>\n<body>\n";
    contents();
    for (const FamilyReference& family : set_.families()) familySection(family);
    for (const Guide& guide : guides_) guideSection(guide);
    out_ += "</body>\n</html>\n";
    return out_;
  }

 private:
  static constexpr const char* kStyle =
      "h1 { color: #1f3f6f; }\n"
      "h2 { color: #1f3f6f; margin-top: 24px; }\n"
      "h3 { margin-top: 18px; }\n"
      "pre { background-color: #f3f3ee; }\n"
      "code { color: #2b4a7a; }\n"
      "p.signature { font-size: large; }\n"
      "p.summary { font-style: italic; }\n"
      "p.back { font-size: small; }\n";

  // A code run links to the built-in's anchor unless it names nothing or names self, so an entry
  // never links to its own heading. The name holds only identifier characters, so it goes into the
  // href unescaped.
  std::string inlineHtml(std::string_view line, std::string_view self) const {
    std::string html;
    forEachRun(line, [&](std::string_view run, bool code) {
      if (!code) {
        html += escapeHtml(run);
        return;
      }
      std::string name = namedBuiltin(set_, run);
      std::string span = "<code>" + escapeHtml(run) + "</code>";
      html += name.empty() || name == self ? span : "<a href=\"#" + name + "\">" + span + "</a>";
    });
    return html;
  }

  std::string blockHtml(const Block& block, std::string_view self) const {
    // A paragraph block renders only its first line, so a paragraph block must hold at least one
    // line.
    if (!block.list) return "<p>" + inlineHtml(block.lines[0], self) + "</p>\n";
    std::string html = "<ul>\n";
    for (const std::string& item : block.lines) html += "<li>" + inlineHtml(item, self) + "</li>\n";
    return html + "</ul>\n";
  }

  // A field under its label: "Returns: first paragraph", further blocks
  // after it.
  void field(const char* label, const Text& text, std::string_view self) {
    // An empty field writes nothing. A leading paragraph shares a line with the label; a leading
    // list starts below a label that stands alone.
    if (text.empty()) return;
    const Block& first = text.blocks[0];
    size_t from = 0;
    if (first.list) {
      out_ += "<p><b>" + std::string(label) + ":</b></p>\n";
    } else {
      out_ += "<p><b>" + std::string(label) + ":</b> " + inlineHtml(first.lines[0], self) + "</p>\n";
      from = 1;
    }
    for (size_t i = from; i < text.blocks.size(); ++i) out_ += blockHtml(text.blocks[i], self);
  }

  // The summary table cells pass the entry's own name as self, so a summary mentioning its own
  // built-in is not linked.
  void contents() {
    out_ += "<h1><a name=\"Main-Contents\"></a>Vantic Help</h1>\n";
    out_ +=
        "<p>The reference of every built-in function of Vantic, family by family, and the guides to the "
        "language. Each built-in has its own anchor: open <code>vnhelp file:\\windows\\vnhelp.htp#str_mid</code>, "
        "or in the editor double-click a name and use Function Help.</p>\n";
    if (!guides_.empty()) {
      out_ += "<p><b>Guides:</b> ";
      // Guides are joined with a middle dot; each link shows the guide's first "# " heading.
      for (size_t i = 0; i < guides_.size(); ++i)
        out_ += std::string(i ? " &middot; " : "") + "<a href=\"#" + guides_[i].anchor + "\">" +
                escapeHtml(firstHeading(guides_[i].markdown)) + "</a>";
      out_ += "</p>\n";
    }
    out_ += "<p><b>Families:</b> ";
    bool first = true;
    for (const FamilyReference& family : set_.families()) {
      std::string name(catalog::familyName(family.family));
      out_ += std::string(first ? "" : " &middot; ") + "<a href=\"#" + name + "\">" + name + "</a>";
      first = false;
    }
    out_ += "</p>\n";
    for (const FamilyReference& family : set_.families()) {
      std::string name(catalog::familyName(family.family));
      out_ += "<h3><a href=\"#" + name + "\">" + name + "</a></h3>\n";
      out_ += "<table cellspacing=\"0\" cellpadding=\"2\">\n";
      for (const Entry& entry : family.file.entries) {
        out_ += "<tr><td><a href=\"#" + escapeHtml(entry.name) + "\"><code>" + escapeHtml(entry.name) +
                "</code></a></td><td>" + inlineHtml(plainText(entry.summary), entry.name) + "</td></tr>\n";
      }
      out_ += "</table>\n";
    }
  }

  // The introduction passes an empty self, so every documented built-in it mentions in code is
  // linked.
  void familySection(const FamilyReference& family) {
    std::string name(catalog::familyName(family.family));
    out_ += "<hr>\n<h2><a name=\"" + name + "\"></a>" + name + "</h2>\n";
    for (const Block& block : family.file.introduction.blocks) out_ += blockHtml(block, {});
    for (const FamilyGuide& guide : kFamilyGuides) {
      if (guide.family != family.family) continue;
      for (const Guide& g : guides_)
        if (g.anchor == guide.anchor)
          out_ += "<p>More in the guide <a href=\"#" + g.anchor + "\">" + escapeHtml(firstHeading(g.markdown)) +
                  "</a>.</p>\n";
    }
    for (const Entry& entry : family.file.entries) entrySection(entry, name);
  }

  // The heading anchor is exactly the escaped name, which is what "file#str_mid" style links and
  // the contents table point at.
  void entrySection(const Entry& entry, const std::string& familyName) {
    std::string name = escapeHtml(entry.name);
    out_ += "<h3><a name=\"" + name + "\"></a>" + name + "</h3>\n";
    out_ += "<p class=\"signature\"><code>" + escapeHtml(entry.signature) + "</code></p>\n";
    if (!entry.summary.empty())
      out_ += "<p class=\"summary\">" + inlineHtml(plainText(entry.summary), entry.name) + "</p>\n";
    for (const Block& block : entry.does.blocks) out_ += blockHtml(block, entry.name);
    field("Returns", entry.returns, entry.name);
    field("Fails", entry.fails, entry.name);
    field("Rules", entry.rules, entry.name);
    if (!entry.see.empty()) {
      out_ += "<p><b>See also:</b> ";
      for (size_t i = 0; i < entry.see.size(); ++i) {
        std::string see = escapeHtml(entry.see[i]);
        // See-also names that are not documented still appear, as unlinked code.
        bool linked = documents(set_, entry.see[i]);
        out_ += std::string(i ? ", " : "") + (linked ? "<a href=\"#" + see + "\">" : "") + "<code>" + see +
                "</code>" + (linked ? "</a>" : "");
      }
      out_ += "</p>\n";
    }
    if (!entry.example.empty()) {
      std::string program = entry.example;
      // Drops one trailing newline so the pre block does not end with an empty line.
      if (!program.empty() && program.back() == '\n') program.pop_back();
      out_ += "<p><b>Example:</b></p>\n<pre>" + escapeHtml(program) + "</pre>\n";
    }
    out_ += "<p class=\"back\"><a href=\"#" + familyName + "\">" + familyName +
            "</a> &middot; <a href=\"#Main-Contents\">Contents</a></p>\n";
  }

  // All guides share used_, so their heading anchors stay unique across the whole page. The first
  // heading also carries guide.anchor, and code spans link the same way as in the reference.
  void guideSection(const Guide& guide) {
    MarkdownOptions options;
    options.usedAnchors = &used_;
    options.documentAnchor = guide.anchor;
    options.linkTarget = [this](std::string_view target) { return guideLink(target); };
    options.codeLink = [this](std::string_view code) {
      std::string name = namedBuiltin(set_, code);
      return name.empty() ? std::string() : "#" + name;
    };
    out_ += "<hr>\n" + markdownToHtml(guide.markdown, options);
  }

  // A link between guides ("controls.md", "../docs/language.md#limits")
  // goes to the place in this page, and so does one to the reference on
  // the web (builtins.md, whose anchors are the built-ins' names); a link to
  // any other file has none.
  std::string guideLink(std::string_view target) const {
    // "../docs/language.md#limits" gives the file "language.md" and returns "#limits" when such a
    // guide is present. Without a "#", it returns the guide's own anchor.
    size_t hash = target.find('#');
    std::string_view file = target.substr(0, hash);
    size_t slash = file.rfind('/');
    if (slash != std::string_view::npos) file = file.substr(slash + 1);
    // Links to the web reference map onto this page: the fragment is already a built-in's anchor,
    // and a bare "builtins.md" goes to the contents.
    if (file == "builtins.md")
      return "#" + (hash == std::string_view::npos ? std::string("Main-Contents") : std::string(target.substr(hash + 1)));
    for (const Guide& guide : guides_) {
      if (guide.fileName != file) continue;
      return "#" + (hash == std::string_view::npos ? guide.anchor : std::string(target.substr(hash + 1)));
    }
    // Empty means no href; the link text is then shown as plain text.
    return {};
  }

  // These are held by reference, so the page must not outlive the set or the guides.
  const ReferenceSet& set_;
  const std::vector<Guide>& guides_;
  std::set<std::string> used_;
  std::string out_;
};

// ---- Markdown ----

std::string escapeMarkdown(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Backslashes Markdown's emphasis and link characters, "<" and ">" so raw HTML shows as text,
    // and "|" so table cells are not split. "A <b>" becomes "A \<b\>".
    if (c == '\\' || c == '*' || c == '_' || c == '[' || c == ']' || c == '<' || c == '>' || c == '|') out += '\\';
    out += c;
  }
  return out;
}

// Mirrors HtmlPage for the web reference, without guides. Anchors are those the web derives from
// the "##" and "###" headings.
class MarkdownPage {
 public:
  explicit MarkdownPage(const ReferenceSet& set) : set_(set) {}

  std::string render() {
    out_ =
        "# Built-in functions\n\n"
        "<!-- Made from builtins/reference/*.ref by vnrefgen; edit those files and regenerate this one with\n"
        "     " +
        std::string(kRegenerateBuiltinsDoc) +
        " -->\n\n"
        "The reference of every built-in function of Vantic, family by family: what each one takes and "
        "gives, how it fails, the rules that matter, and a short example. The language itself is described in "
        "[language.md](language.md). The same reference is in the help file `\\windows\\vnhelp.htp` of the "
        "device root: open it with `vnhelp` (or any browser), or in the editor double-click a name and use "
        "Function Help.\n\n";
    contents();
    for (const FamilyReference& family : set_.families()) familySection(family);
    return out_;
  }

 private:
  std::string inlineMd(std::string_view line, std::string_view self) const {
    std::string md;
    forEachRun(line, [&](std::string_view run, bool code) {
      if (!code) {
        md += escapeMarkdown(run);
        return;
      }
      std::string name = namedBuiltin(set_, run);
      // Backtick spans are emitted verbatim, because Markdown does not interpret text inside them.
      std::string span = "`" + std::string(run) + "`";
      md += name.empty() || name == self ? span : "[" + span + "](#" + name + ")";
    });
    return md;
  }

  std::string blockMd(const Block& block, std::string_view self) const {
    // A blank line ends each paragraph and each list.
    if (!block.list) return inlineMd(block.lines[0], self) + "\n\n";
    std::string md;
    for (const std::string& item : block.lines) md += "- " + inlineMd(item, self) + "\n";
    return md + "\n";
  }

  void field(const char* label, const Text& text, std::string_view self) {
    if (text.empty()) return;
    const Block& first = text.blocks[0];
    size_t from = 0;
    if (first.list) {
      out_ += "**" + std::string(label) + ":**\n\n";
    } else {
      out_ += "**" + std::string(label) + ":** " + inlineMd(first.lines[0], self) + "\n\n";
      from = 1;
    }
    for (size_t i = from; i < text.blocks.size(); ++i) out_ += blockMd(text.blocks[i], self);
  }

  void contents() {
    out_ += "## Contents\n\n";
    for (const FamilyReference& family : set_.families()) {
      std::string name(catalog::familyName(family.family));
      // Family links use headingSlug, because the web derives the family's anchor from its "##"
      // heading.
      out_ += "**[" + name + "](#" + headingSlug(name) + ")**\n\n| built-in | what it gives or does |\n|---|---|\n";
      for (const Entry& entry : family.file.entries)
        out_ += "| [`" + entry.name + "`](#" + entry.name + ") | " + inlineMd(plainText(entry.summary), entry.name) +
                " |\n";
      out_ += "\n";
    }
  }

  void familySection(const FamilyReference& family) {
    out_ += "## " + std::string(catalog::familyName(family.family)) + "\n\n";
    for (const Block& block : family.file.introduction.blocks) out_ += blockMd(block, {});
    // A fixed link to the controls guide, the Markdown counterpart of kFamilyGuides.
    if (family.family == catalog::Family::Controls)
      out_ += "More in the guide [Controls, windows and menus](controls.md).\n\n";
    for (const Entry& entry : family.file.entries) entrySection(entry);
  }

  void entrySection(const Entry& entry) {
    out_ += "### " + entry.name + "\n\n";
    out_ += "`" + entry.signature + "`\n\n";
    if (!entry.summary.empty()) out_ += "*" + inlineMd(plainText(entry.summary), entry.name) + "*\n\n";
    for (const Block& block : entry.does.blocks) out_ += blockMd(block, entry.name);
    field("Returns", entry.returns, entry.name);
    field("Fails", entry.fails, entry.name);
    field("Rules", entry.rules, entry.name);
    if (!entry.see.empty()) {
      out_ += "**See also:** ";
      for (size_t i = 0; i < entry.see.size(); ++i) {
        const std::string& see = entry.see[i];
        out_ += std::string(i ? ", " : "") +
                (documents(set_, see) ? "[`" + see + "`](#" + see + ")" : "`" + see + "`");
      }
      out_ += "\n\n";
    }
    // The closing fence starts its own line only when the example ends with a newline.
    if (!entry.example.empty()) out_ += "```c\n" + entry.example + "```\n\n";
  }

  const ReferenceSet& set_;
  std::string out_;
};

}  // namespace

std::string renderHelpPage(const ReferenceSet& set, const std::vector<Guide>& guides) {
  return HtmlPage(set, guides).render();
}

std::string renderBuiltinsMarkdown(const ReferenceSet& set) {
  // Trims trailing blank lines until the text ends with exactly one newline.
  std::string md = MarkdownPage(set).render();
  while (md.size() >= 2 && md[md.size() - 1] == '\n' && md[md.size() - 2] == '\n') md.pop_back();
  return md;
}

std::vector<std::string> documentedNames(const ReferenceSet& set) {
  std::vector<std::string> names;
  for (const FamilyReference& family : set.families())
    for (const Entry& entry : family.file.entries) {
      const catalog::Row* row = catalog::findByName(entry.name);
      // Keeps only entries whose catalog row is in the family they are filed under and that
      // isDocumentedRow accepts.
      if (row && row->family == family.family && reference::isDocumentedRow(*row)) names.push_back(entry.name);
    }
  std::sort(names.begin(), names.end());
  // Sorting and removing repeats leave each name once, in the order binary_search in the generated
  // code needs.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The names go inside u"..." literals without escaping, so they must not contain quotes or
// backslashes. The array size is taken from names.size().
std::string renderNamesSource(const std::vector<std::string>& names) {
  std::string source =
      "// Made by vnrefgen from builtins/reference/*.ref: the built-ins the help\n"
      "// file documents, sorted.\n"
      "#include <algorithm>\n#include <array>\n#include <string_view>\n\n"
      "#include \"compiler/documented_names.h\"\n\n"
      "namespace vantic::compiler {\nnamespace {\n\n"
      "constexpr std::array<std::u16string_view, " +
      std::to_string(names.size()) + "> kDocumentedNames = {\n";
  for (const std::string& name : names) source += "    u\"" + name + "\",\n";
  source +=
      "};\n\n}  // namespace\n\n"
      "bool isDocumentedBuiltin(std::u16string_view name) {\n"
      "  return std::binary_search(kDocumentedNames.begin(), kDocumentedNames.end(), name);\n"
      "}\n\n}  // namespace vantic::compiler\n";
  return source;
}

}  // namespace vantic::help
