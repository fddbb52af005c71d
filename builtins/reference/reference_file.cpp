/*
 * Parses a reference file of one family of built-ins. It reads a "# " title line, introduction
 * paragraphs, then entries opened by "== name", each holding fields written as "key:" in the fixed
 * order of kKeys, with continuation lines indented by two spaces. Reader gets the text one line at
 * a time. Each field's lines are gathered in fieldLines_ and turned into entry data only when the
 * next field, the next entry or the end of the file closes it. Problems are appended with file and
 * line, and parsing goes on, so one pass reports every problem.
 */
#include "builtins/reference/reference_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace vantic::reference {
namespace {

// None means no field is open.
enum class Key { Signature, Summary, Does, Returns, Fails, Rules, See, Example, None };

struct KeyInfo {
  Key key;
  std::string_view name;
  bool required;
};

// The array order is the order fields must appear in. Each key's index is compared with lastKey_,
// and the required flag is checked when an entry closes.
constexpr std::array<KeyInfo, 8> kKeys = {{
    {Key::Signature, "signature", true},
    {Key::Summary, "summary", true},
    {Key::Does, "does", true},
    {Key::Returns, "returns", true},
    {Key::Fails, "fails", true},
    {Key::Rules, "rules", false},
    {Key::See, "see", false},
    {Key::Example, "example", true},
}};

const KeyInfo* findKey(std::string_view name) {
  for (const KeyInfo& info : kKeys)
    if (info.name == name) return &info;
  return nullptr;
}

// Gives "signature, summary, does, returns, fails, rules, see, example" for messages.
std::string keyOrder() {
  std::string order;
  for (const KeyInfo& info : kKeys) order += (order.empty() ? "" : ", ") + std::string(info.name);
  return order;
}

// Only spaces are trimmed, since tabs are already rejected line by line.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Where a UTF-8 text goes wrong: the byte offset of the first malformed
// sequence, or npos.
size_t firstBadUtf8(std::string_view s) {
  // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
  // 11110xxx gives 4. Each following byte must be 10xxxxxx. C3 A9 passes, while a lone A9, or C3
  // at the very end, returns its own offset.
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return i;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
    i += n;
  }
  return std::string_view::npos;
}

// One line of a field as written: its number and its text without the
// field's indentation ("" for an empty line).
struct RawLine {
  // Numbered from 1, as in the messages.
  int number;
  std::string text;
};

class Reader {
 public:
  Reader(const std::string& path, std::vector<Problem>& problems) : problems_(problems) { file_.path = path; }

  // The text is split on LF. A final LF starts no extra line, because the loop ends once at
  // reaches the size: "a\n" is one line. The field and entry still open at the end are closed
  // here. A file with no "==" builds its introduction here instead of in startEntry.
  FamilyFile read(std::string_view text) {
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      line(++number, text.substr(at, end - at));
      at = end + 1;
    }
    if (number == 0) report(1, "the file is empty; it starts with \"# Family\"");
    endField();
    endEntry();
    if (!inEntries_) file_.introduction = textOf(introLines_, "introduction");
    return std::move(file_);
  }

 private:
  void report(int line, std::string message) { problems_.push_back({file_.path, line, std::move(message)}); }

  void line(int number, std::string_view text) {
    // A CR is reported but stripped, and the line is still read. A tab or bad UTF-8 drops the
    // whole line.
    if (!text.empty() && text.back() == '\r') {
      report(number, "the line ends with a carriage return; lines end with LF alone");
      text.remove_suffix(1);
    }
    if (text.find('\t') != std::string_view::npos) {
      report(number, "a tab character; indent with spaces");
      return;
    }
    if (size_t bad = firstBadUtf8(text); bad != std::string_view::npos) {
      report(number, "not UTF-8 at column " + std::to_string(bad + 1));
      return;
    }
    // The first line needs "# " and at least one more character; the title is trimmed.
    if (number == 1) {
      if (text.size() < 3 || text.substr(0, 2) != "# ") {
        report(number, "the first line is \"# \" and the family's name");
      } else {
        file_.title = std::string(trim(text.substr(2)));
      }
      return;
    }
    // "==" alone, or "== " followed by spaces, gives an empty name, which startEntry reports.
    if (text.substr(0, 3) == "== " || text == "==") {
      startEntry(number, trim(text.substr(2)));
      return;
    }
    // Before the first entry every line goes to the introduction, blank ones as "", so that textOf
    // can split paragraphs.
    if (!inEntries_) {
      introLines_.push_back({number, std::string(trim(text))});
      return;
    }
    // A blank line inside a field is kept as "" to mark a paragraph break or a blank line in the
    // example. Outside a field it is ignored.
    if (trim(text).empty()) {
      if (key_ != Key::None) fieldLines_.push_back({number, ""});
      return;
    }
    // Only the first two spaces are removed. Deeper indentation survives, which matters for
    // example programs.
    if (text.substr(0, 2) == "  ") {
      if (key_ == Key::None) {
        report(number, "an indented line outside any field of entry '" + entry_.name + "'");
        return;
      }
      fieldLines_.push_back({number, std::string(text.substr(2))});
      return;
    }
    if (text[0] == ' ') {
      report(number, "continuation lines are indented by two spaces");
      return;
    }
    startField(number, text);
  }

  // The introduction is converted only at the first entry. lastKey_ is reset so each entry checks
  // its field order afresh.
  void startEntry(int number, std::string_view name) {
    endField();
    endEntry();
    if (!inEntries_) {
      file_.introduction = textOf(introLines_, "introduction");
      inEntries_ = true;
    }
    entry_ = Entry{};
    entry_.line = number;
    entry_.name = std::string(name);
    // The entry is still recorded under the reported name.
    if (name.empty() || name.find(' ') != std::string_view::npos)
      report(number, "\"== \" is followed by one built-in name");
    inEntry_ = true;
    lastKey_ = -1;
  }

  // endField runs first, so after any rejection below key_ stays None. Indented lines that follow
  // are then reported as lying outside a field.
  void startField(int number, std::string_view text) {
    endField();
    size_t colon = text.find(':');
    const KeyInfo* info = colon == std::string_view::npos ? nullptr : findKey(text.substr(0, colon));
    if (!info) {
      // The reported word runs up to the colon or the first space, whichever comes first. With
      // neither present it is the whole line.
      std::string word(text.substr(0, std::min(colon, text.find(' '))));
      report(number, "expected a field (" + keyOrder() + "), a line indented by two spaces, or \"== name\"; found '" +
                         word + "'");
      return;
    }
    // Example: "summary:" (index 1) after "does:" (index 2) is out of order, and a second "does:"
    // is a repeat. Both lines are then ignored.
    int index = int(info - kKeys.data());
    if (index == lastKey_) {
      report(number, "the field '" + std::string(info->name) + "' appears twice in entry '" + entry_.name + "'");
      return;
    }
    if (index < lastKey_) {
      report(number, "the field '" + std::string(info->name) + "' is out of order in entry '" + entry_.name +
                         "'; the order is " + keyOrder());
      return;
    }
    lastKey_ = index;
    key_ = info->key;
    keyName_ = info->name;
    keyLine_ = number;
    fieldLines_.clear();
    // Text after the colon becomes the field's first line, except for example, whose program must
    // begin on the next line.
    std::string_view first = trim(text.substr(colon + 1));
    if (info->key == Key::Example) {
      if (!first.empty()) report(number, "the example's program starts on the line after \"example:\"");
      return;
    }
    if (!first.empty()) fieldLines_.push_back({number, std::string(first)});
  }

  // Clearing key_ makes a second call a no-op; read and startEntry both call this before endEntry.
  void endField() {
    if (key_ == Key::None) return;
    switch (key_) {
      case Key::Signature: endSignature(); break;
      case Key::Summary: endSummary(); break;
      case Key::Does: entry_.does = textOf(fieldLines_, keyName_); break;
      case Key::Returns: entry_.returns = textOf(fieldLines_, keyName_); break;
      case Key::Fails: entry_.fails = textOf(fieldLines_, keyName_); break;
      case Key::Rules: entry_.rules = textOf(fieldLines_, keyName_); break;
      case Key::See: endSee(); break;
      case Key::Example: endExample(); break;
      case Key::None: break;
    }
    key_ = Key::None;
    fieldLines_.clear();
  }

  // Non-blank lines are joined with single spaces. The signature's line is the key line, not that
  // of its first text line.
  void endSignature() {
    std::string joined;
    for (const RawLine& l : fieldLines_) {
      std::string_view t = trim(l.text);
      if (t.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += t;
    }
    entry_.signature = joined;
    entry_.signatureLine = keyLine_;
    if (joined.empty()) report(keyLine_, "the field 'signature' of entry '" + entry_.name + "' is empty");
  }

  // A summary must be one paragraph and not a list.
  void endSummary() {
    entry_.summary = textOf(fieldLines_, keyName_);
    if (entry_.summary.blocks.size() > 1 || (!entry_.summary.empty() && entry_.summary.blocks[0].list))
      report(keyLine_, "the summary of entry '" + entry_.name + "' is one sentence, not paragraphs or a list");
  }

  // All lines are joined with spaces and split at commas, so "a, b" gives a and b, and a trailing
  // comma is accepted. An empty item or one with a space, as in "a,,b", stops the split with one
  // report, keeping the names before it.
  void endSee() {
    entry_.seeLine = keyLine_;
    std::string joined;
    for (const RawLine& l : fieldLines_) joined += l.text + " ";
    std::string_view rest = joined;
    while (!trim(rest).empty()) {
      size_t comma = rest.find(',');
      std::string_view item = trim(rest.substr(0, comma));
      if (item.empty() || item.find(' ') != std::string_view::npos) {
        report(keyLine_, "'see' of entry '" + entry_.name + "' lists built-in names separated by commas");
        break;
      }
      entry_.see.emplace_back(item);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (entry_.see.empty() && trim(joined).empty())
      report(keyLine_, "the field 'see' of entry '" + entry_.name + "' is empty");
  }

  // Blank lines at both ends are dropped and trailing spaces removed. Each line ends in LF, and
  // exampleLine is the first non-blank line.
  void endExample() {
    std::vector<RawLine> lines = fieldLines_;
    while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
    size_t first = 0;
    while (first < lines.size() && lines[first].text.empty()) ++first;
    if (first == lines.size()) {
      report(keyLine_, "the example of entry '" + entry_.name + "' is empty");
      return;
    }
    entry_.exampleLine = lines[first].number;
    std::string program;
    for (size_t i = first; i < lines.size(); ++i) {
      std::string_view l = lines[i].text;
      while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
      program += std::string(l) + "\n";
    }
    entry_.example = program;
  }

  // Each missing required field is reported at the entry's "==" line. The entry is kept either
  // way.
  void endEntry() {
    if (!inEntry_) return;
    inEntry_ = false;
    for (size_t i = 0; i < kKeys.size(); ++i) {
      if (!kKeys[i].required || present(kKeys[i].key)) continue;
      report(entry_.line, "entry '" + entry_.name + "' has no '" + std::string(kKeys[i].name) + "'");
    }
    file_.entries.push_back(std::move(entry_));
  }

  // A field counts as present only when non-empty. A required field written but left empty is
  // therefore reported both as empty and as missing.
  bool present(Key key) const {
    switch (key) {
      case Key::Signature: return !entry_.signature.empty();
      case Key::Summary: return !entry_.summary.empty();
      case Key::Does: return !entry_.does.empty();
      case Key::Returns: return !entry_.returns.empty();
      case Key::Fails: return !entry_.fails.empty();
      case Key::Rules: return !entry_.rules.empty();
      case Key::See: return !entry_.see.empty();
      case Key::Example: return !entry_.example.empty();
      case Key::None: break;
    }
    return false;
  }

  // Paragraphs and lists from the lines of a field. A field that holds
  // text must hold some, and its backquotes come in pairs.
  Text textOf(const std::vector<RawLine>& lines, std::string_view field) {
    // A "- " line starts a list item, and items in a row share one list block. A non-item line
    // joins the last line of the open block, whether paragraph or item. A blank line closes the
    // block. So "- a", "b", "", "c" gives the list ["a b"] and the paragraph ["c"]. The backquote
    // check stops at the first odd line in each block, giving at most one report per block.
    Text text;
    text.line = lines.empty() ? keyLine_ : lines.front().number;
    bool open = false;
    for (const RawLine& raw : lines) {
      std::string_view l = trim(raw.text);
      if (l.empty()) {
        open = false;
        continue;
      }
      bool item = l.substr(0, 2) == "- ";
      if (item) {
        if (!open || !text.blocks.back().list) text.blocks.push_back(Block{true, {}});
        text.blocks.back().lines.emplace_back(trim(l.substr(2)));
      } else if (open) {
        text.blocks.back().lines.back() += " " + std::string(l);
      } else {
        text.blocks.push_back(Block{false, {std::string(l)}});
      }
      open = true;
    }
    for (const Block& block : text.blocks) {
      for (const std::string& l : block.lines) {
        if (std::count(l.begin(), l.end(), '`') % 2 == 0) continue;
        report(text.line, "an unpaired ` in the " + std::string(field) +
                              (entry_.name.empty() || !inEntries_ ? "" : " of entry '" + entry_.name + "'"));
        break;
      }
    }
    // Only the introduction may be empty.
    if (text.empty() && field != "introduction")
      report(keyLine_, "the field '" + std::string(field) + "' of entry '" + entry_.name + "' is empty");
    return text;
  }

  FamilyFile file_;
  std::vector<Problem>& problems_;
  std::vector<RawLine> introLines_;
  bool inEntries_ = false;
  bool inEntry_ = false;
  Entry entry_;
  int lastKey_ = -1;
  Key key_ = Key::None;
  std::string_view keyName_;
  int keyLine_ = 0;
  std::vector<RawLine> fieldLines_;
};

}  // namespace

// Gives "path:line: message", or "path: message" when the line is 0, as for a file that cannot be
// read.
std::string Problem::text() const {
  return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
}

FamilyFile parseFamilyFile(const std::string& path, std::string_view text, std::vector<Problem>& problems) {
  return Reader(path, problems).read(text);
}

// Read in binary so that CR bytes reach line() and are reported rather than being translated away.
FamilyFile readFamilyFile(const std::string& path, std::vector<Problem>& problems) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems.push_back({path, 0, "cannot be read"});
    FamilyFile none;
    none.path = path;
    return none;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return parseFamilyFile(path, bytes.str(), problems);
}

// Flattens all blocks into one line joined by single spaces, so paragraph breaks and list markers
// are lost.
std::string plainText(const Text& text) {
  std::string joined;
  for (const Block& block : text.blocks)
    for (const std::string& line : block.lines) joined += (joined.empty() ? "" : " ") + line;
  return joined;
}

}  // namespace vantic::reference
