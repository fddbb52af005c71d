/*
 * Loads the per-family reference files from one folder into a ReferenceSet and checks them against
 * the built-in catalog. loadReference reads the file of each documented family that exists, in
 * family order, and reports stray .ref files. checkAgainstCatalog then walks each file's entries
 * and compares name, family, order, duplicates, signature and see-names with the catalog rows.
 * checkComplete reports missing files, and rows without entries, for the families it is given. The
 * checks only append Problems and never stop early, so one run lists every fault it finds.
 */
#include "builtins/reference/reference_set.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace vantic::reference {
namespace {

// Maps a row's one-letter type code to the word a signature uses; any other letter gives "?",
// which signatureShape also prints.
std::string_view typeName(char letter) {
  switch (letter) {
    case 'i': return "int";
    case 'c': return "char";
    case 'f': return "float";
    case 's': return "string";
    case 'a': return "any";
    case 'n': return "void";
  }
  return "?";
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only spaces are trimmed, not tabs; an empty or all-space view gives an empty view, and "  int n
// " gives "int n".
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The signature "result name(type a, type b)" against the row: the result
// type, the name, and one argument of the declared type for each declared
// argument (argument names are free). Empty when it matches.
std::string signatureMismatch(std::string_view signature, const catalog::Row& row) {
  // The argument list is whatever lies between the first '(' and a final ')'; a signature lacking
  // either is rejected before anything else is compared.
  size_t open = signature.find('(');
  if (open == std::string_view::npos || signature.back() != ')')
    return "the signature is written \"result name(type argument, ...)\"";
  // The first space splits the head into result and name, so "string str_left" gives result
  // "string" and name "str_left"; a head with no space has no result type.
  std::string_view head = trim(signature.substr(0, open));
  size_t space = head.find(' ');
  if (space == std::string_view::npos) return "the signature has no result type (\"void\" when there is none)";
  std::string_view result = head.substr(0, space);
  std::string_view name = trim(head.substr(space));
  if (name != row.name) return "the signature names '" + std::string(name) + "'";
  if (result != typeName(row.result))
    return "the signature's result is '" + std::string(result) + "'; the row's is '" +
           std::string(typeName(row.result)) + "'";
  // The length size - open - 2 drops both parentheses: for "f(a)", open is 1 and size 4, which
  // leaves "a".
  std::string_view inside = trim(signature.substr(open + 1, signature.size() - open - 2));
  std::vector<std::string_view> arguments;
  // Splits on commas; an empty list gives zero arguments, so "void f()" fits a row that declares
  // none, while "a, , b" yields an empty argument that fails the type-and-name check.
  while (!inside.empty()) {
    size_t comma = inside.find(',');
    arguments.push_back(trim(inside.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    inside = trim(inside.substr(comma + 1));
  }
  if (int(arguments.size()) != row.declaredCount())
    return "the signature has " + std::to_string(arguments.size()) + " arguments; the row declares " +
           std::to_string(row.declaredCount());
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Each argument splits at its first space into type and name; the name only has to be
    // non-empty, so "int n" and "int count" both fit an int argument.
    size_t gap = argument.find(' ');
    std::string_view type = argument.substr(0, gap);
    if (gap == std::string_view::npos || trim(argument.substr(gap)).empty())
      return "argument " + std::to_string(i + 1) + " has a type and a name";
    if (type != typeName(row.arguments[i]))
      return "argument " + std::to_string(i + 1) + " is '" + std::string(type) + "'; the row declares '" +
             std::string(typeName(row.arguments[i])) + "'";
  }
  return {};
}

// An entry whose name is unknown, in another family or repeated is reported once and skipped, so
// the order tracking and the signature and see checks only see valid first occurrences.
void checkFile(const FamilyReference& family, std::vector<Problem>& problems) {
  const FamilyFile& file = family.file;
  auto report = [&](int line, std::string message) { problems.push_back({file.path, line, std::move(message)}); };
  std::string_view title = catalog::familyName(family.family);
  if (file.title != title) report(1, "the first line is \"# " + std::string(title) + "\"");
  // The highest row index seen so far; -1 lets the first entry pass.
  int lastIndex = -1;
  std::set<std::string> seen;
  for (const Entry& entry : file.entries) {
    const catalog::Row* row = catalog::findByName(entry.name);
    if (!row) {
      report(entry.line, "'" + entry.name + "' is no built-in of the catalog");
      continue;
    }
    if (row->family != family.family) {
      report(entry.line, "entry '" + entry.name + "' belongs in " + fileNameOf(row->family));
      continue;
    }
    if (!seen.insert(entry.name).second) {
      report(entry.line, "entry '" + entry.name + "' appears twice");
      continue;
    }
    // Compares with the highest index so far, not with the previous entry: rows 3, 7, 5, 6 report
    // both 5 and 6.
    if (row->index < lastIndex)
      report(entry.line, "entry '" + entry.name + "' (row " + std::to_string(row->index) +
                             ") is out of order; entries follow the catalog's row order");
    lastIndex = std::max(lastIndex, row->index);
    // An empty signature is not compared here.
    if (!entry.signature.empty()) {
      std::string mismatch = signatureMismatch(entry.signature, *row);
      if (!mismatch.empty())
        report(entry.signatureLine,
               "entry '" + entry.name + "': " + mismatch + " (the row: " + signatureShape(*row) + ")");
    }
    // A see-name must be a documented row of any family; every bad name is reported at the one see
    // line.
    for (const std::string& name : entry.see) {
      const catalog::Row* other = catalog::findByName(name);
      if (!other || !isDocumentedRow(*other))
        report(entry.seeLine, "entry '" + entry.name + "' sees '" + name + "', which is no built-in");
    }
  }
}

}  // namespace

// Scans families in the order they were added, then their entries; the first match wins.
const Entry* ReferenceSet::find(std::string_view name) const {
  for (const FamilyReference& family : families_)
    for (const Entry& entry : family.file.entries)
      if (entry.name == name) return &entry;
  return nullptr;
}

// The same scan as find, but it returns the holding family, so checkComplete can tell whether an
// entry sits in its own family's file.
const FamilyReference* ReferenceSet::familyOf(std::string_view name) const {
  for (const FamilyReference& family : families_)
    for (const Entry& entry : family.file.entries)
      if (entry.name == name) return &family;
  return nullptr;
}

bool ReferenceSet::has(catalog::Family family) const {
  return std::any_of(families_.begin(), families_.end(), [&](const FamilyReference& f) { return f.family == family; });
}

std::vector<catalog::Family> documentedFamilies() {
  std::vector<catalog::Family> families;
  // Takes every Family value from 0 up to, but not including, Reserved.
  for (int f = 0; f < int(catalog::Family::Reserved); ++f) families.push_back(catalog::Family(f));
  return families;
}

bool isDocumentedRow(const catalog::Row& row) {
  // A row with an empty name is not documented, whatever its family.
  return !row.name.empty() && row.family != catalog::Family::Reserved && row.family != catalog::Family::Empty;
}

// loadReference and checkComplete build paths with this same name, so the paths in messages match
// the files on disk.
std::string fileNameOf(catalog::Family family) { return lower(catalog::familyName(family)) + ".ref"; }

ReferenceSet loadReference(const std::string& folder, std::vector<Problem>& problems) {
  namespace fs = std::filesystem;
  ReferenceSet set;
  std::set<std::string> known;
  for (catalog::Family family : documentedFamilies()) {
    std::string name = fileNameOf(family);
    known.insert(name);
    std::string path = folder + "/" + name;
    std::error_code ec;
    // An absent file, or one that is not a regular file, is skipped here without a problem;
    // checkComplete reports it for the families asked for. The error_code overload keeps the call
    // from throwing.
    if (!fs::is_regular_file(path, ec)) continue;
    set.add({family, readFamilyFile(path, problems)});
  }
  std::error_code ec;
  // With the error_code overload, a folder that cannot be opened gives an empty range and sets ec
  // instead of throwing. Only the .ref extension is looked at, so other files are ignored.
  for (const fs::directory_entry& item : fs::directory_iterator(folder, ec)) {
    std::string name = item.path().filename().string();
    if (item.path().extension() == ".ref" && !known.count(name))
      problems.push_back({item.path().string(), 0, "is no family's file; the families are named as the catalog names them"});
  }
  if (ec) problems.push_back({folder, 0, "cannot be read: " + ec.message()});
  return set;
}

void checkAgainstCatalog(const ReferenceSet& set, std::vector<Problem>& problems) {
  for (const FamilyReference& family : set.families()) checkFile(family, problems);
}

void checkComplete(const ReferenceSet& set, const std::string& folder, const std::vector<catalog::Family>& families,
                   std::vector<Problem>& problems) {
  for (catalog::Family family : families) {
    std::string path = folder + "/" + fileNameOf(family);
    // A missing file is reported once, and its rows are not listed one by one.
    if (!set.has(family)) {
      problems.push_back({path, 0, "is missing: the family " + std::string(catalog::familyName(family)) +
                                       " has no reference"});
      continue;
    }
    for (const catalog::Row& row : catalog::rows()) {
      if (row.family != family || !isDocumentedRow(row)) continue;
      const FamilyReference* holder = set.familyOf(row.name);
      // A row counts as covered only when its entry sits in its own family's file.
      if (holder && holder->family == family) continue;
      problems.push_back({path, 0, "no entry for " + std::string(row.name) + " (row " + std::to_string(row.index) +
                                       ": " + signatureShape(row) + ")"});
    }
  }
}

std::string signatureShape(const catalog::Row& row) {
  std::string shape = std::string(typeName(row.result)) + " " + std::string(row.name) + "(";
  // Uses row.arguments.size(); for example "void mem_free(int ?)".
  for (size_t i = 0; i < row.arguments.size(); ++i) shape += (i ? ", " : "") + std::string(typeName(row.arguments[i])) + " ?";
  return shape + ")";
}

}  // namespace vantic::reference
