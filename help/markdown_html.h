// The project's Markdown guides (docs/language.md, docs/controls.md) as HTML
// for the help file. The guides keep to a small part of Markdown and so does
// this: "#" headings, paragraphs, "- " and "1. " lists (items may hold a
// fenced block), fenced code, tables with a header row, and inline `code`,
// **bold**, *italic* and [links](target). The output keeps to what Qt's
// rich text shows.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace vantic::help {

// "&", "<", ">" and '"' as entities.
std::string escapeHtml(std::string_view text);

// The anchor a heading gets on the web: lower case, spaces as "-", other
// punctuation but "-" and "_" left out ("Types and values" gives
// "types-and-values").
std::string headingSlug(std::string_view heading);

struct MarkdownOptions {
  // Anchors already used in the page; each heading's anchor is added, made
  // unique with "-1", "-2", ... as the web does within one page.
  std::set<std::string>* usedAnchors = nullptr;
  // The anchor the first heading also carries (the document's own anchor).
  std::string documentAnchor;
  // The href for a link target that is not "#anchor" or an absolute URL
  // ("controls.md", "../examples/hello.vn"); empty: the link text is shown
  // as plain text.
  std::function<std::string(std::string_view target)> linkTarget;
  // The href for inline code that names something with a page of its own
  // (a built-in); empty for plain code.
  std::function<std::string(std::string_view code)> codeLink;
};

// The document as an HTML fragment. Links to "#slug" inside the document
// follow its headings' (possibly renamed) anchors.
std::string markdownToHtml(std::string_view markdown, const MarkdownOptions& options);

// Inline markup of one paragraph as HTML.
std::string inlineMarkdownToHtml(std::string_view text, const MarkdownOptions& options,
                                 const std::function<std::string(std::string_view)>& localAnchor = {});

}  // namespace vantic::help
