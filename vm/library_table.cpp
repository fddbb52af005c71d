#include "vm/library_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/machine.h"
#include "vm/shared_library.h"

namespace vantic {
namespace {

// The runtime's StringRep starts with the fields of VnStringRep.
static_assert(offsetof(StringRep, text) == offsetof(VnStringRep, text));
static_assert(offsetof(StringRep, length) == offsetof(VnStringRep, length));
static_assert(offsetof(StringRep, refs) == offsetof(VnStringRep, refs));
static_assert(sizeof(char16_t) == sizeof(uint16_t));

const VnStringRep kEmptyRep = {const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(u"")), 0, 1};

// What the callbacks act on while a library is being initialised or called.
// The callbacks carry no context of their own, so the VM thread keeps the
// current one here; outside LibraryInit and LibraryCall there is none and the
// callbacks fail.
struct LibraryActivity {
  Machine& machine;
  // Values whose representations were handed to the library: kept alive
  // until it returns, and recognised when it gives one of them back.
  std::vector<Value> lent;
};

thread_local LibraryActivity* tActivity = nullptr;

class ActivityScope {
 public:
  explicit ActivityScope(LibraryActivity& activity) : saved_(tActivity) { tActivity = &activity; }
  ~ActivityScope() { tActivity = saved_; }
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  LibraryActivity* saved_;
};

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

bool isLent(const LibraryActivity& activity, const VnStringRep* s) {
  return std::any_of(activity.lent.begin(), activity.lent.end(), [s](const Value& v) {
    return reinterpret_cast<const VnStringRep*>(v.stringRep()) == s;
  });
}

// A string handed back in a record: an empty one, one the runtime lent (shared
// again), or a new representation the library allocated with malloc, which
// the runtime takes over.
RefString takeString(const LibraryActivity& activity, const VnStringRep* s) {
  if (!s || s == &kEmptyRep) return RefString();
  if (isLent(activity, s)) return RefString::fromRep(reinterpret_cast<StringRep*>(const_cast<VnStringRep*>(s)));
  auto* text = reinterpret_cast<char16_t*>(s->text);
  size_t length = s->length > 0 && text ? size_t(s->length) : 0;
  std::free(const_cast<VnStringRep*>(s));
  if (length == 0) {
    std::free(text);
    return RefString();
  }
  StringRep* adopted = StringRep::adopt(text, length);
  if (!adopted) {
    std::free(text);
    return RefString();
  }
  RefString result = RefString::fromRep(adopted);
  StringRep::release(adopted);  // fromRep took its own reference
  return result;
}

// Reads a record that a library filled. Type codes that are not values give
// vtNone.
void fromRecord(const LibraryActivity& activity, const VnValue& in, Value& out) {
  switch (in.type) {
    case vtInt: out.setInt(in.payload.i); break;
    case vtChar: out.setChar(in.payload.c); break;
    case vtFloat: out.setFloat(in.payload.d); break;
    case vtAddr: out.setAddr(in.payload.i); break;
    case vtStackIndex: out.setStackIndex(in.payload.i); break;
    case vtVoid: out.setInt(in.payload.i); out.retypeNumber(vtVoid); break;
    case vtString: out.setString(takeString(activity, in.string)); break;
    default: out.setNone(); break;
  }
}

int32_t writeCallback(int32_t address, const VnValue* value) {
  if (!tActivity || !value) return 0;
  Value v;
  switch (value->type) {
    case vtString: {
      // A string written from a library is copied, never taken over.
      const VnStringRep* s = value->string;
      std::u16string_view text;
      if (s && s->text && s->length > 0) text = {reinterpret_cast<const char16_t*>(s->text), size_t(s->length)};
      v.setString(text);
      break;
    }
    case vtInt: case vtChar: case vtFloat: case vtVoid: case vtAddr: case vtStackIndex:
      fromRecord(*tActivity, *value, v);
      break;
    default:
      return 0;
  }
  return tActivity->machine.write(uint32_t(address), v) ? 1 : 0;
}

int32_t readCallback(int32_t address, VnValue* value) {
  if (!tActivity || !value) return 0;
  Value v;
  if (!tActivity->machine.read(uint32_t(address), v)) return 0;
  toRecord(v, *value);
  if (v.isString()) tActivity->lent.push_back(std::move(v));
  return 1;
}

std::u16string formatLibraryMessage(std::u16string_view pattern, std::u16string_view name) {
  std::u16string text(pattern);
  size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, name);
  return text;
}

void showLibraryMessage(Machine& machine, std::u16string_view pattern, std::u16string_view name,
                        std::u16string_view caption) {
  std::u16string text = formatLibraryMessage(pattern, name);
  if (machine.host()) {
    machine.host()->showMessage(text, caption);
  } else {
    std::fprintf(stderr, "%s: %s\n", utf8FromUtf16(caption).c_str(), utf8FromUtf16(text).c_str());
  }
}

}  // namespace

LibraryTable::~LibraryTable() { release(); }

void LibraryTable::release() {
  for (LibraryRecord& r : records_) {
    if (r.module) dlclose(r.module);
  }
  records_.clear();
}

void LibraryTable::bind(Machine& machine, const std::vector<LibraryEntry>& entries) {
  release();
  for (const LibraryEntry& entry : entries) {
    LibraryRecord record;
    record.name = RefString(entry.name);
    // Number 0 stands for the built-in table and is never loaded.
    if (entry.load && !records_.empty()) load(machine, record);
    records_.push_back(std::move(record));
  }
}

void LibraryTable::load(Machine& machine, LibraryRecord& record) {
  std::u16string_view name = record.name.view();
  std::string path = machine.host() ? machine.host()->locateLibrary(name) : std::string();
  if (path.empty()) path = utf8FromUtf16(name);
  record.module = openSharedLibrary(path);
  if (!record.module) {
    showLibraryMessage(machine,
                       u"This program requires %s dynamic link library (DLL)\n"
                       u"Please place this dll in the same directory.",
                       name, u"Missing component");
    return;
  }
  record.call = reinterpret_cast<VnLibraryCall>(dlsym(record.module, "LibraryCall"));
  record.init = reinterpret_cast<VnLibraryInit>(dlsym(record.module, "LibraryInit"));
  if (!record.call || !record.init) {
    showLibraryMessage(machine,
                       u"This program requires %s dynamic link library (DLL)\n"
                       u"The library found is not a Vantic compatible DLL library.",
                       name, u"Incompatible Library");
  }
  if (record.init) {
    LibraryActivity activity{machine, {}};
    ActivityScope scope(activity);
    record.init(writeCallback, readCallback);
  }
}

bool LibraryTable::call(Machine& machine, int number, int function, Value& result, int argc, Value* args) {
  if (number < 0 || size_t(number) >= records_.size() || !records_[size_t(number)].call) return false;
  LibraryActivity activity{machine, {}};
  ActivityScope scope(activity);

  std::vector<VnValue> records(size_t(std::max(argc, 0)) + 1);
  for (int k = 0; k < argc; ++k) {
    toRecord(args[k], records[size_t(k)]);
    if (args[k].isString()) activity.lent.push_back(args[k]);
  }
  VnValue resultRecord;
  toRecord(result, resultRecord);
  if (result.isString()) activity.lent.push_back(result);
  const VnValue sent = resultRecord;

  records_[size_t(number)].call(function, &resultRecord, argc, records.data());

  // A result the library left alone is pushed as it was.
  if (std::memcmp(&sent, &resultRecord, sizeof sent) != 0) fromRecord(activity, resultRecord, result);
  return true;
}

}  // namespace vantic
