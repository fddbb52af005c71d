#include "vm/library_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "vm/machine.h"

namespace vantic {
namespace {

// The callbacks handed to LibraryInit carry no context, so they act on the
// Machine that bound or is calling the library (one per process in vnrun).
Machine* gLibraryMachine = nullptr;

const VnStringRep kEmptyRep = {const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(u"")), 0, 1};

// The runtime's StringRep starts with the fields of VnStringRep.
static_assert(offsetof(StringRep, text) == offsetof(VnStringRep, text));
static_assert(offsetof(StringRep, length) == offsetof(VnStringRep, length));
static_assert(offsetof(StringRep, refs) == offsetof(VnStringRep, refs));

void toRecord(const Value& v, VnValue& out) {
  std::memset(&out, 0, sizeof out);
  out.type = v.type();
  switch (v.type()) {
    case vtFloat: out.payload.d = v.asFloat(); break;
    case vtString: {
      StringRep* rep = v.stringRep();
      out.string = rep ? reinterpret_cast<VnStringRep*>(rep) : const_cast<VnStringRep*>(&kEmptyRep);
      break;
    }
    default: out.payload.i = v.asInt(); break;
  }
}

// Reads a record back. `known` are the representations the runtime handed
// out for this call: a string pointing at one of them is shared; any other
// is a representation the library allocated and hands over.
void fromRecord(const VnValue& in, Value& out, const std::vector<const VnStringRep*>& known) {
  switch (in.type) {
    case vtInt: out.setInt(in.payload.i); break;
    case vtChar: out.setChar(in.payload.c); break;
    case vtFloat: out.setFloat(in.payload.d); break;
    case vtAddr: out.setAddr(in.payload.i); break;
    case vtStackIndex: out.setStackIndex(in.payload.i); break;
    case vtString: {
      const VnStringRep* s = in.string;
      if (!s || s == &kEmptyRep || s->length <= 0) {
        if (s && s != &kEmptyRep && std::find(known.begin(), known.end(), s) == known.end()) {
          std::free(s->text);
          std::free(const_cast<VnStringRep*>(s));
        }
        out.setString(RefString());
      } else if (std::find(known.begin(), known.end(), s) != known.end()) {
        out.setString(RefString::fromRep(reinterpret_cast<StringRep*>(const_cast<VnStringRep*>(s))));
      } else {
        StringRep* adopted = StringRep::adopt(reinterpret_cast<char16_t*>(s->text), size_t(s->length));
        std::free(const_cast<VnStringRep*>(s));
        Value v;
        if (adopted) v.adoptStringRep(adopted); else v.setString(RefString());
        out = std::move(v);
      }
      break;
    }
    default: out.setNone(); break;
  }
}

int32_t writeCallback(int32_t address, const VnValue* value) {
  if (!gLibraryMachine || !value) return 0;
  Value v;
  std::vector<const VnStringRep*> known;
  // A string written from a library is copied, never adopted.
  if (value->type == vtString) {
    const VnStringRep* s = value->string;
    std::u16string text;
    if (s && s->text && s->length > 0) text.assign(reinterpret_cast<const char16_t*>(s->text), size_t(s->length));
    v.setString(text);
  } else {
    fromRecord(*value, v, known);
  }
  return gLibraryMachine->write(uint32_t(address), v) ? 1 : 0;
}

int32_t readCallback(int32_t address, VnValue* value) {
  if (!gLibraryMachine || !value) return 0;
  Value* cell = gLibraryMachine->cellAt(uint32_t(address));
  if (!cell) return 0;
  toRecord(*cell, *value);
  return 1;
}

std::u16string formatLibraryMessage(std::u16string_view pattern, std::u16string_view name) {
  std::u16string text(pattern);
  size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

LibraryTable::~LibraryTable() {
  for (LibraryRecord& r : records_) {
    if (r.module) dlclose(r.module);
  }
}

void LibraryTable::bind(Machine& machine, const std::vector<LibraryEntry>& entries) {
  gLibraryMachine = &machine;
  for (const LibraryEntry& entry : entries) {
    LibraryRecord record;
    record.name = RefString(entry.name);
    if (entry.load) {
      std::string path = machine.host() ? machine.host()->locateLibrary(entry.name) : std::string();
      if (path.empty()) path = utf8FromUtf16(entry.name);
      record.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (record.module) {
        record.call = reinterpret_cast<VnLibraryCall>(dlsym(record.module, "LibraryCall"));
        record.init = reinterpret_cast<VnLibraryInit>(dlsym(record.module, "LibraryInit"));
        if (!record.call || !record.init) {
          machine.host() ? machine.host()->showMessage(
                               formatLibraryMessage(u"This program requires %s dynamic link library (DLL)\n"
                                                    u"The library found is not a Vantic compatible DLL library.",
                                                    entry.name),
                               u"Incompatible Library")
                         : void();
        }
      } else if (machine.host()) {
        machine.host()->showMessage(
            formatLibraryMessage(u"This program requires %s dynamic link library (DLL)\n"
                                 u"Please place this dll in the same directory.",
                                 entry.name),
            u"Missing component");
      }
      if (record.init) record.init(writeCallback, readCallback);
    }
    records_.push_back(std::move(record));
  }
}

bool LibraryTable::call(Machine& machine, int number, int function, Value& result, int argc, Value* args) {
  if (number < 0 || size_t(number) >= records_.size() || !records_[size_t(number)].call) return false;
  gLibraryMachine = &machine;

  std::vector<VnValue> records(size_t(argc) + 1);
  std::vector<const VnStringRep*> known;
  for (int k = 0; k < argc; ++k) {
    toRecord(args[k], records[size_t(k)]);
    if (records[size_t(k)].string) known.push_back(records[size_t(k)].string);
  }
  VnValue resultRecord;
  toRecord(result, resultRecord);
  if (resultRecord.string) known.push_back(resultRecord.string);

  records_[size_t(number)].call(function, &resultRecord, argc, records.data());

  // The result may share an argument's text: read it back before the
  // arguments could release anything.
  fromRecord(resultRecord, result, known);
  return true;
}

}  // namespace vantic
