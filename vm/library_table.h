// The applet's extension libraries: binding at load time and calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantic/extension.h"
#include "vm/applet_format.h"
#include "vm/value.h"

namespace vantic {

class Machine;

struct LibraryRecord {
  RefString name;
  void* module = nullptr;
  VnLibraryCall call = nullptr;
  VnLibraryInit init = nullptr;
};

class LibraryTable {
 public:
  LibraryTable() = default;
  ~LibraryTable();
  LibraryTable(const LibraryTable&) = delete;
  LibraryTable& operator=(const LibraryTable&) = delete;

  // Replaces the table by a record for each entry; loads every entry marked for loading
  // except number 0 (the built-in table), reports a missing or incompatible
  // library, and calls its initialisation with the write and read callbacks.
  void bind(Machine& machine, const std::vector<LibraryEntry>& entries);
  // Calls function `function` of library number `number`; false (and nothing
  // called) when there is no such library or it has no call entry.
  bool call(Machine& machine, int number, int function, Value& result, int argc, Value* args);

  size_t size() const { return records_.size(); }
  const LibraryRecord& record(size_t index) const { return records_[index]; }

 private:
  void load(Machine& machine, LibraryRecord& record);
  void release();

  std::vector<LibraryRecord> records_;
};

}  // namespace vantic
