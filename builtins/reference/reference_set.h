// The reference files of all families, read from their folder and checked
// against the catalog: every entry names a row of its own family, entries
// follow the rows' order, signatures match the rows' types, and (for the
// families asked for) every documented row has its entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builtins/catalog/catalog.h"
#include "builtins/reference/reference_file.h"

namespace vantic::reference {

struct FamilyReference {
  catalog::Family family;
  FamilyFile file;
};

class ReferenceSet {
 public:
  // The families whose files exist, in catalog family order.
  const std::vector<FamilyReference>& families() const { return families_; }
  // The entry of a built-in; null when no file has one.
  const Entry* find(std::string_view name) const;
  // The family file that holds a built-in's entry; null when none does.
  const FamilyReference* familyOf(std::string_view name) const;
  bool has(catalog::Family family) const;

  void add(FamilyReference family) { families_.push_back(std::move(family)); }

 private:
  std::vector<FamilyReference> families_;
};

// The families that have a reference: every family but Reserved and Empty.
std::vector<catalog::Family> documentedFamilies();
// A row that the reference documents (every row but the reserved and empty).
bool isDocumentedRow(const catalog::Row& row);
// "strings.ref" for Family::Strings.
std::string fileNameOf(catalog::Family family);

// Reads <folder>/<family>.ref for every documented family that has a file;
// a .ref file that is no family's is a problem.
ReferenceSet loadReference(const std::string& folder, std::vector<Problem>& problems);

// Checks every file against the catalog (title, names, families, order,
// duplicates, signatures, see-names).
void checkAgainstCatalog(const ReferenceSet& set, std::vector<Problem>& problems);

// Checks that each of `families` has its file, and that file an entry for
// each of the family's documented rows.
void checkComplete(const ReferenceSet& set, const std::string& folder, const std::vector<catalog::Family>& families,
                   std::vector<Problem>& problems);

// The signature a row's types give, with "?" for the argument names:
// "string str_mid(string ?, int ?, int ?)"; for messages.
std::string signatureShape(const catalog::Row& row);

}  // namespace vantic::reference
