/*
 * Converts a small Markdown dialect into HTML for the help pages. The Converter splits the text
 * into lines and names every heading's anchor first, consulting a shared set of used anchors when
 * the options give one. It then walks the lines and picks a block for each: blank, fence, heading,
 * table, list or paragraph. Block text goes through inlineMarkdownToHtml, which handles escapes,
 * code spans, bold, italic and links, and resolves "#slug" links through the converter's anchor
 * map. Each call to markdownToHtml builds one Converter.
 */
#include "help/markdown_html.h"

#include <map>
#include <vector>

namespace vantic::help {
namespace {

// Only spaces are stripped, not tabs; an all-space line gives an empty view.
std::string_view trimLeft(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view trim(std::string_view s) {
  s = trimLeft(s);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Counts leading spaces; an all-space line counts its whole length, so "   " gives 3.
size_t indentOf(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? s.size() : b;
}

bool isBlank(std::string_view s) { return trim(s).empty(); }
// A fence may be indented, and anything after the three backticks, such as a language word, is
// ignored.
bool isFence(std::string_view s) { return trimLeft(s).substr(0, 3) == "```"; }

// "## Title" gives level 2; 0 when the line is no heading.
int headingLevel(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[n] == '#') ++n;
  // A space must follow the hashes: "#x" and "#######" give 0, while "# " alone gives 1 with empty
  // heading text.
  return n >= 1 && n <= 6 && n < s.size() && s[n] == ' ' ? int(n) : 0;
}

// "- item" or "12. item" at the line's start: the length of the marker
// with its space; 0 when the line starts no item.
size_t itemMarker(std::string_view s) {
  // For "12. x", the digits give n=2, then ". " matches and the result is 4; "-x" matches neither
  // form and gives 0.
  if (s.substr(0, 2) == "- ") return 2;
  size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  return n > 0 && s.substr(n, 2) == ". " ? n + 2 : 0;
}

bool isTableRow(std::string_view s) { return !s.empty() && s[0] == '|'; }

bool isTableRule(std::string_view s) {
  if (!isTableRow(s)) return false;
  // A rule is a row made only of pipes, dashes, colons and spaces, such as "|---|:-:|"; the
  // alignment colons have no effect on the output.
  for (char c : s)
    if (c != '|' && c != '-' && c != ':' && c != ' ') return false;
  return true;
}

// The cells of "| a | b |"; a "|" inside `code` or escaped as "\|" is text.
std::vector<std::string> tableCells(std::string_view row) {
  std::vector<std::string> cells;
  std::string cell;
  bool code = false;
  // Starts at 1 to skip the leading pipe that isTableRow requires. Backticks are kept in the cell,
  // so the inline pass still sees the code span.
  for (size_t i = 1; i < row.size(); ++i) {
    char c = row[i];
    if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (c == '`') {
      code = !code;
      cell += c;
    } else if (c == '|' && !code) {
      cells.emplace_back(trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // Text after the last pipe becomes a cell only when it is not blank, so "| a | b |" gives two
  // cells rather than three.
  if (!trim(cell).empty()) cells.emplace_back(trim(cell));
  return cells;
}

bool startsBlock(std::string_view s) {
  // Used by paragraph at the left margin: such a line ends a paragraph even without a blank line
  // before it.
  return headingLevel(s) || isFence(s) || isTableRow(s) || itemMarker(s);
}

bool isPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

class Converter {
 public:
  Converter(std::string_view markdown, const MarkdownOptions& options) : options_(options) {
    size_t at = 0;
    // The <= keeps a final empty line after a trailing newline, so "a\n" gives the lines "a" and
    // "".
    while (at <= markdown.size()) {
      size_t end = markdown.find('\n', at);
      if (end == std::string_view::npos) end = markdown.size();
      lines_.push_back(markdown.substr(at, end - at));
      at = end + 1;
    }
    // Must run before run(), because heading() takes its anchors from headingAnchors_ in document
    // order.
    nameHeadings();
  }

  std::string run() {
    std::string html;
    size_t i = 0;
    while (i < lines_.size()) {
      std::string_view line = lines_[i];
      if (isBlank(line)) {
        ++i;
      } else if (isFence(line)) {
        html += fence(i);
      } else if (int level = headingLevel(line)) {
        html += heading(level, trim(line.substr(size_t(level))));
        ++i;
      } else if (isTableRow(line) && i + 1 < lines_.size() && isTableRule(lines_[i + 1])) {
        html += table(i);
      } else if (itemMarker(line)) {
        html += list(i);
      } else {
        // paragraph always consumes at least this line, because startsBlock is only checked once
        // text is non-empty, so the loop always advances.
        html += "<p>" + inline_(paragraph(i, 0)) + "</p>\n";
      }
    }
    return html;
  }

  std::string inline_(std::string_view text) const {
    return inlineMarkdownToHtml(text, options_, [this](std::string_view slug) { return anchorFor(slug); });
  }

 private:
  // Every heading's anchor, before anything is written, so that a link may
  // name a heading further down.
  void nameHeadings() {
    bool inFence = false;
    for (std::string_view line : lines_) {
      // Tracks fences the same way run() does, so "# x" inside code is not named as a heading.
      if (isFence(line)) inFence = !inFence;
      int level = inFence ? 0 : headingLevel(line);
      if (!level) continue;
      std::string slug = headingSlug(trim(line.substr(size_t(level))));
      std::string anchor = slug;
      // A used anchor gets a numbered suffix: if "intro" is taken, "intro-1", then "intro-2" and
      // so on are tried. Without usedAnchors, the anchor is the slug itself.
      for (int n = 1; options_.usedAnchors && options_.usedAnchors->count(anchor); ++n)
        anchor = slug + "-" + std::to_string(n);
      if (options_.usedAnchors) options_.usedAnchors->insert(anchor);
      // When a slug repeats, a "#slug" link goes to the first heading with that slug.
      if (!anchors_.count(slug)) anchors_[slug] = anchor;
      headingAnchors_.push_back(anchor);
    }
  }

  // An unknown slug passes through unchanged as its own anchor.
  std::string anchorFor(std::string_view slug) const {
    auto it = anchors_.find(std::string(slug));
    return it == anchors_.end() ? std::string(slug) : it->second;
  }

  std::string heading(int level, std::string_view text) {
    std::string tag = "h" + std::to_string(level);
    // Falls back to the slug once the named anchors run out. The documentAnchor mark goes only on
    // the first heading written.
    std::string anchor = nextHeading_ < headingAnchors_.size() ? headingAnchors_[nextHeading_] : headingSlug(text);
    std::string marks;
    if (nextHeading_ == 0 && !options_.documentAnchor.empty())
      marks = "<a name=\"" + escapeHtml(options_.documentAnchor) + "\"></a>";
    ++nextHeading_;
    return "<" + tag + ">" + marks + "<a name=\"" + escapeHtml(anchor) + "\"></a>" + inline_(text) + "</" + tag +
           ">\n";
  }

  std::string fence(size_t& i) {
    size_t indent = indentOf(lines_[i]);
    std::string code;
    ++i;
    while (i < lines_.size() && !isFence(lines_[i])) {
      std::string_view line = lines_[i++];
      // Removes at most the opening fence's indent from each line, so deeper-indented code keeps
      // its extra spaces.
      line.remove_prefix(std::min(indent, indentOf(line)));
      code += std::string(line) + "\n";
    }
    // An unclosed fence runs to the end of the text.
    if (i < lines_.size()) ++i;  // the closing fence
    // Drops the newline after the last code line so the pre block does not end with an empty line.
    if (!code.empty()) code.pop_back();
    return "<pre>" + escapeHtml(code) + "</pre>\n";
  }

  std::string table(size_t& i) {
    std::string html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n<tr>";
    for (const std::string& cell : tableCells(lines_[i])) html += "<th align=\"left\">" + inline_(cell) + "</th>";
    html += "</tr>\n";
    // Skips the header and rule lines; the body ends at the first line that does not start with a
    // pipe.
    i += 2;
    while (i < lines_.size() && isTableRow(lines_[i])) {
      html += "<tr>";
      for (const std::string& cell : tableCells(lines_[i++])) html += "<td>" + inline_(cell) + "</td>";
      html += "</tr>\n";
    }
    return html + "</table>\n";
  }

  // The lines of a paragraph from line i on, joined. At the left margin a
  // line that starts a block ends it; inside a list item (indent 2), a line
  // less indented or a fence does.
  std::string paragraph(size_t& i, size_t indent) {
    std::string text;
    while (i < lines_.size()) {
      std::string_view line = lines_[i];
      if (isBlank(line)) break;
      if (!text.empty() && indent == 0 && startsBlock(line)) break;
      if (!text.empty() && indent > 0 && (indentOf(line) < indent || isFence(line))) break;
      // Lines are trimmed and joined with single spaces.
      text += (text.empty() ? "" : " ") + std::string(trim(line));
      ++i;
    }
    return text;
  }

  std::string list(size_t& i) {
    // The list is ordered unless the marker is "-". A marker of the other kind ends this list, and
    // run() then starts a new one.
    bool ordered = lines_[i][0] != '-';
    std::string html = ordered ? "<ol>\n" : "<ul>\n";
    while (i < lines_.size() && itemMarker(lines_[i]) && lines_[i][0] != ' ') {
      size_t marker = itemMarker(lines_[i]);
      std::string item;
      std::string first(lines_[i].substr(marker));
      ++i;
      // The item's first paragraph: its line and the lines that continue it.
      while (i < lines_.size() && !isBlank(lines_[i]) && indentOf(lines_[i]) >= 2 && !isFence(lines_[i]) &&
             !itemMarker(lines_[i]))
        first += " " + std::string(trim(lines_[i++]));
      item += inline_(trim(first));
      // Further blocks indented under the item: paragraphs and fenced code.
      while (i < lines_.size()) {
        size_t next = i;
        while (next < lines_.size() && isBlank(lines_[next])) ++next;
        // Blank lines are skipped only when the next content is indented by at least 2; otherwise
        // i stays on the blank line and the item ends.
        if (next >= lines_.size() || indentOf(lines_[next]) < 2) break;
        i = next;
        if (isFence(lines_[i])) {
          item += fence(i);
        } else {
          item += "<p>" + inline_(paragraph(i, 2)) + "</p>";
        }
      }
      html += "<li>" + item + "</li>\n";
      size_t next = i;
      while (next < lines_.size() && isBlank(lines_[next])) ++next;
      // Blank lines between items of the same kind keep a single list: "- a", "", "- b" gives one
      // ul with two items.
      if (next < lines_.size() && itemMarker(lines_[next]) && lines_[next][0] != ' ' &&
          (lines_[next][0] != '-') == ordered)
        i = next;
    }
    return html + (ordered ? "</ol>\n" : "</ul>\n");
  }

  std::vector<std::string_view> lines_;
  // Held by reference: the options must outlive the Converter, which holds in markdownToHtml
  // because the Converter only lives within one expression.
  const MarkdownOptions& options_;
  std::map<std::string, std::string> anchors_;  // slug as written -> anchor in the page
  // The anchors in heading order, read through nextHeading_.
  std::vector<std::string> headingAnchors_;
  size_t nextHeading_ = 0;
};

bool isExternal(std::string_view target) {
  return target.substr(0, 7) == "http://" || target.substr(0, 8) == "https://" || target.substr(0, 7) == "mailto:";
}

}  // namespace

// Escapes the four characters that matter in text and in double-quoted attributes; single quotes
// pass through unchanged.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string headingSlug(std::string_view heading) {
  std::string slug;
  for (char c : heading) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above, such as UTF-8 sequences, are kept as they are, and other
    // punctuation is dropped: "Hello, World!" gives "hello-world".
    if (u >= 0x80 || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      slug += c;
    } else if (c >= 'A' && c <= 'Z') {
      slug += char(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      slug += c;
    } else if (c == ' ') {
      slug += '-';
    }
  }
  return slug;
}

std::string inlineMarkdownToHtml(std::string_view text, const MarkdownOptions& options,
                                 const std::function<std::string(std::string_view)>& localAnchor) {
  std::string html;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // A backslash before ASCII punctuation writes that character literally, so "\*" never opens
    // italics.
    if (c == '\\' && i + 1 < text.size() && isPunctuation(text[i + 1])) {
      html += escapeHtml(text.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '`') {
      // An unmatched backtick falls through and is written as a literal character.
      size_t end = text.find('`', i + 1);
      if (end != std::string_view::npos) {
        std::string_view code = text.substr(i + 1, end - i - 1);
        std::string href = options.codeLink ? options.codeLink(code) : std::string();
        std::string span = "<code>" + escapeHtml(code) + "</code>";
        html += href.empty() ? span : "<a href=\"" + escapeHtml(href) + "\">" + span + "</a>";
        i = end + 1;
        continue;
      }
    }
    if (c == '*' && text.substr(i, 2) == "**") {
      size_t end = text.find("**", i + 2);
      // The end > i + 2 check rejects "****", so an empty bold span is never made.
      if (end != std::string_view::npos && end > i + 2) {
        html += "<b>" + inlineMarkdownToHtml(text.substr(i + 2, end - i - 2), options, localAnchor) + "</b>";
        i = end + 2;
        continue;
      }
    }
    // Italics need a non-space after the opening asterisk and before the closing one, so "a * b"
    // stays literal. The inner text is converted recursively.
    if (c == '*' && i + 1 < text.size() && text[i + 1] != ' ') {
      size_t end = text.find('*', i + 1);
      if (end != std::string_view::npos && text[end - 1] != ' ') {
        html += "<i>" + inlineMarkdownToHtml(text.substr(i + 1, end - i - 1), options, localAnchor) + "</i>";
        i = end + 1;
        continue;
      }
    }
    if (c == '[') {
      size_t close = text.find("](", i);
      // The link is bounded by the first "](" and the next ")", so a target cannot contain ")".
      size_t end = close == std::string_view::npos ? close : text.find(')', close);
      if (end != std::string_view::npos) {
        std::string_view label = text.substr(i + 1, close - i - 1);
        std::string_view target = text.substr(close + 2, end - close - 2);
        std::string href;
        // A "#x" target resolves through localAnchor, external addresses are kept as written, and
        // any other target goes to linkTarget. With an empty href, only the label is written.
        if (!target.empty() && target[0] == '#') {
          href = "#" + (localAnchor ? localAnchor(target.substr(1)) : std::string(target.substr(1)));
        } else if (isExternal(target)) {
          href = std::string(target);
        } else if (options.linkTarget) {
          href = options.linkTarget(target);
        }
        // Clearing codeLink keeps code spans in the label from producing nested anchors.
        MarkdownOptions plain = options;  // no link inside the link
        plain.codeLink = nullptr;
        std::string inner = inlineMarkdownToHtml(label, plain, localAnchor);
        html += href.empty() ? inner : "<a href=\"" + escapeHtml(href) + "\">" + inner + "</a>";
        i = end + 1;
        continue;
      }
    }
    html += escapeHtml(text.substr(i, 1));
    ++i;
  }
  return html;
}

std::string markdownToHtml(std::string_view markdown, const MarkdownOptions& options) {
  return Converter(markdown, options).run();
}

}  // namespace vantic::help
