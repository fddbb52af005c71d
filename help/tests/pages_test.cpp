// The pages made from the reference: the guides' Markdown as HTML, the help
// file's anchors and links, docs/builtins.md, and the names list.
#include <gtest/gtest.h>

#include "builtins/reference/reference_set.h"
#include "help/markdown_html.h"
#include "help/reference_pages.h"

namespace vantic::help {
namespace {

// Each case renders with default options: no used anchors, no document anchor and no link
// callbacks.
TEST(MarkdownHtml, BlocksOfTheGuides) {
  struct Case {
    const char* what;
    const char* markdown;
    const char* html;
  };
  // Paragraph lines join with a space. An escaped \* shows as a literal star. A fence drops its
  // info string and its trailing newline. A bar inside code does not split a table cell. An
  // indented continuation and an indented fence stay inside their list item.
  const Case cases[] = {
      {"paragraph joined", "one\ntwo\n", "<p>one two</p>\n"},
      {"inline", "`a<b` **bold** *it* [x](https://e.org) \\*not\\*",
       "<p><code>a&lt;b</code> <b>bold</b> <i>it</i> <a href=\"https://e.org\">x</a> *not*</p>\n"},
      {"fence keeps lines", "```c\nif (a < b)\n  x();\n```\n", "<pre>if (a &lt; b)\n  x();</pre>\n"},
      {"table with a bar in code", "| a | b |\n|---|---|\n| `x|y` | 2 |\n",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n<tr><th align=\"left\">a</th><th "
       "align=\"left\">b</th></tr>\n<tr><td><code>x|y</code></td><td>2</td></tr>\n</table>\n"},
      {"list with continuation and a fence", "- one\n  more\n- two:\n\n  ```\n  code\n  ```\nafter\n",
       "<ul>\n<li>one more</li>\n<li>two:<pre>code</pre>\n</li>\n</ul>\n<p>after</p>\n"},
      {"ordered list", "1. a\n2. b\n", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n"},
      {"heading", "## Types and values\n", "<h2><a name=\"types-and-values\"></a>Types and values</h2>\n"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(markdownToHtml(c.markdown, {}), c.html);
  }
}

TEST(MarkdownHtml, HeadingAnchorsStayUniqueAndLinksFollowThem) {
  // "limits" is taken already, so "## Limits" must become "limits-1", and the in-page link to
  // "#limits" must follow it.
  std::set<std::string> used{"limits"};
  MarkdownOptions options;
  options.usedAnchors = &used;
  options.documentAnchor = "language";
  // Only controls.md resolves. The empty result for hello.vn should leave "a file" as plain text.
  options.linkTarget = [](std::string_view target) { return target == "controls.md" ? "#controls" : ""; };
  options.codeLink = [](std::string_view code) { return code == "str_mid" ? std::string("#str_mid") : std::string(); };
  std::string html = markdownToHtml(
      "# Lang\nSee [Limits](#limits), [controls](controls.md), [a file](hello.vn) and `str_mid`.\n## Limits\n",
      options);
  // The first heading carries the document anchor before its own slug.
  EXPECT_NE(html.find("<h1><a name=\"language\"></a><a name=\"lang\"></a>Lang</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"#limits-1\">Limits</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("<a name=\"limits-1\"></a>Limits"), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"#controls\">controls</a>"), std::string::npos) << html;
  // The link to hello.vn has no href, so only its text remains, between spaces.
  EXPECT_NE(html.find(" a file and "), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"#str_mid\"><code>str_mid</code></a>"), std::string::npos) << html;
}

// A one-family set whose text exercises escaping ("&", "<b>", "*", "_"), a list field, a see-also
// name with no entry, and a multi-line example.
reference::ReferenceSet fixture() {
  const char* strings =
      "# Strings\n"
      "Positions count from 0 & up.\n"
      "\n"
      "== str_left\n"
      "signature: string str_left(string s, int n)\n"
      "summary: The first `n` characters, see `str_right(s, 1)`.\n"
      "does: Takes them. A <b> stays text and so do * and _.\n"
      "returns:\n"
      "  - the part\n"
      "  - or all\n"
      "fails: Never fails.\n"
      "see: str_right, str_mid\n"
      "example:\n"
      "  void main() {\n"
      "    con_write_line(str_left(\"a<b\", 1));   // prints: a\n"
      "  }\n"
      "\n"
      "== str_right\n"
      "signature: string str_right(string s, int n)\n"
      "summary: The last characters.\n"
      "does: Takes them.\n"
      "returns: The part.\n"
      "fails: Never fails.\n"
      "example:\n"
      "  void main() { str_right(\"ab\", 1); }\n";
  std::vector<reference::Problem> problems;
  reference::ReferenceSet set;
  set.add({catalog::Family::Strings, reference::parseFamilyFile("strings.ref", strings, problems)});
  // The parse must succeed cleanly, or the expectations below would test a partial set.
  EXPECT_TRUE(problems.empty());
  return set;
}

TEST(HelpPage, AnchorsForContentsFamiliesAndEveryBuiltin) {
  // The single guide checks that its first heading gets both the guide anchor and its own slug.
  std::string html = renderHelpPage(fixture(), {Guide{"language", "language.md", "# The language\n\nText.\n"}});
  for (const char* expected : {
           "<title>Vantic Help</title>",
           "<h1><a name=\"Main-Contents\"></a>",
           "<a href=\"#Strings\">Strings</a>",
           "<a href=\"#str_left\"><code>str_left</code></a>",
           "<h2><a name=\"Strings\"></a>Strings</h2>\n<p>Positions count from 0 &amp; up.</p>",
           "<h3><a name=\"str_left\"></a>str_left</h3>",
           "<h3><a name=\"str_right\"></a>str_right</h3>",
           "<code>string str_left(string s, int n)</code>",
           "see <a href=\"#str_right\"><code>str_right(s, 1)</code></a>",
           "A &lt;b&gt; stays text",
           "<p><b>Returns:</b></p>\n<ul>\n<li>the part</li>",
           "<b>See also:</b> <a href=\"#str_right\"><code>str_right</code></a>, <code>str_mid</code></p>",
           "<pre>void main() {\n  con_write_line(str_left(&quot;a&lt;b&quot;, 1));   // prints: a\n}</pre>",
           "<a name=\"language\"></a><a name=\"the-language\"></a>The language</h1>",
       })
    EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n---\n" << html;
}

// The web page must escape Markdown characters in plain text but keep code spans and the example
// verbatim.
TEST(BuiltinsMarkdown, EntriesForTheWeb) {
  std::string md = renderBuiltinsMarkdown(fixture());
  for (const char* expected : {
           "| [`str_left`](#str_left) | The first `n` characters, see [`str_right(s, 1)`](#str_right). |",
           "### str_left\n\n`string str_left(string s, int n)`\n\n",
           "Takes them. A \\<b\\> stays text and so do \\* and \\_.",
           "**Returns:**\n\n- the part\n- or all\n",
           "**See also:** [`str_right`](#str_right), `str_mid`",
           "```c\nvoid main() {\n  con_write_line(str_left(\"a<b\", 1));   // prints: a\n}\n```\n",
       })
    EXPECT_NE(md.find(expected), std::string::npos) << expected << "\n---\n" << md;
  // After trimming, the file ends with exactly one newline, not a blank line.
  EXPECT_EQ(md.back(), '\n');
  EXPECT_NE(md.substr(md.size() - 2), "\n\n");
}

TEST(DocumentedNames, OnlyEntriesOfTheirOwnFamilySorted) {
  reference::ReferenceSet set = fixture();
  std::vector<reference::Problem> problems;
  // str_mid is filed under Memory here, so the family check should drop it while mem_free stays.
  set.add({catalog::Family::Memory,
           reference::parseFamilyFile("memory.ref", "# Memory\n== str_mid\n== mem_free\n", problems)});
  // The result is sorted across families: mem_free comes before the Strings names.
  EXPECT_EQ(documentedNames(set), (std::vector<std::string>{"mem_free", "str_left", "str_right"}));
  std::string source = renderNamesSource(documentedNames(set));
  // The generated array's size must match the three names, and its first element must be the first
  // sorted name.
  EXPECT_NE(source.find("std::array<std::u16string_view, 3> kDocumentedNames = {\n    u\"mem_free\","),
            std::string::npos)
      << source;
}

}  // namespace
}  // namespace vantic::help
