#include "vm/machine.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "vm/line_table.h"
#include "vm/number_text.h"

namespace vantic {

Machine::Machine(MachineHost* host) : host_(host) {}

Machine::~Machine() = default;

bool Machine::stringConstant(int32_t index, RefString& out) const {
  if (index < 0 || size_t(index) >= strings_.size()) return false;
  out = strings_[size_t(index)];
  return true;
}

void Machine::runtimeMessage(std::u16string_view text) {
  // With a line table, a second line names the source place of the
  // instruction the message is about: handlers step ip past their
  // instruction before they report, and the dispatch loop's own messages
  // name ip - 1 too.
  std::u16string place = codeCount_ > 0 && ip > 0 ? state<LineTable>().describe(ip - 1) : std::u16string();
  std::u16string shown(text);
  if (!place.empty()) shown += u"\n" + place;
  if (host_) {
    host_->showMessage(shown, kRuntimeCaption);
  } else {
    std::fprintf(stderr, "%s\n", utf8FromUtf16(shown).c_str());
  }
}

void Machine::outOfMemory() {
  outOfMemory_ = true;
  halt = true;
  if (host_) host_->showMessage(u"out of memory", u"");
  else std::fprintf(stderr, "out of memory\n");
}

int32_t Machine::appletKey(std::u16string_view path) {
  uint32_t sum = 0;
  for (char16_t unit : path) sum += unit;
  return static_cast<int32_t>(sum);
}

namespace {
// Resource files live in this folder, named by the applet's key and the id.
constexpr std::u16string_view kResourceFolder = u"\\temp";

std::u16string resourceFileName(int32_t appletKey, int32_t id) {
  return formatInt(appletKey) + u"_" + formatInt(id) + u".tmp";
}
}  // namespace

std::u16string Machine::resourceName(int32_t appletKey, int32_t id) {
  return std::u16string(kResourceFolder) + u"\\" + resourceFileName(appletKey, id);
}

bool Machine::runApplet(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!readRegularFile(path, kMaxAppletFileSize, bytes)) return false;
  return runApplet(bytes, path);
}

bool Machine::runApplet(const std::vector<uint8_t>& bytes, const std::string& path) {
  AppletImage image;
  switch (readApplet(bytes.data(), bytes.size(), image)) {
    case AppletReadStatus::Unreadable:
      return false;
    case AppletReadStatus::Malformed:
      runtimeMessage(u"invalid applet file");
      return false;
    case AppletReadStatus::Ok:
      break;
  }
  return runImage(image, utf16FromUtf8(path));
}

bool Machine::runImage(AppletImage& image, const std::u16string& appletPath) {
  header = image.header;
  strings_.clear();
  strings_.reserve(image.strings.size());
  for (const auto& s : image.strings) strings_.emplace_back(s);
  loadGlobals(image.globals);
  if (outOfMemory_) return false;
  libraries_.bind(*this, image.libraries);
  appletKey_ = appletKey(appletPath);
  LineTable& lines = state<LineTable>();
  lines = LineTable();
  for (const ResourceEntry& resource : image.resources) {
    if (resource.id == kLineTableResourceId) lines.decode(resource.data);
  }
  writeResources(image.resources);

  bool result = runWithExitHandler(std::move(image.code));
  strings_.clear();
  lines = LineTable();
  return result;
}

void Machine::loadGlobals(const std::vector<GlobalBlock>& blocks) {
  for (const GlobalBlock& block : blocks) {
    auto cells = static_cast<uint32_t>(block.cellCount());
    if (cells == 0) continue;
    uint32_t base;
    if (!allocateCells(cells, base)) {
      outOfMemory();
      return;
    }
    auto initialised = static_cast<uint32_t>(std::min<size_t>(block.initialisers.size(), cells));
    for (uint32_t c = 0; c < initialised; ++c) {
      const GlobalInitialiser& init = block.initialisers[c];
      if (init.type <= vtString) *cellAt(base + c) = init.value;
    }
    // The new cells hold integer 0 already: only fields whose zero is
    // another value (a float, a character, an empty text) are written.
    std::vector<Value> zeros;
    bool otherZeros = false;
    for (int32_t field = 0; field < block.fields; ++field) {
      zeros.push_back(Value::zeroOf(block.fieldTypes[size_t(field)]));
      otherZeros = otherZeros || zeros.back().type() != vtInt;
    }
    if (!otherZeros) continue;
    for (uint32_t c = initialised; c < cells; ++c) *cellAt(base + c) = zeros[c % uint32_t(block.fields)];
  }
}

// The folder is looked up once: looking each new name up without regard to
// case would read the whole folder again for every file.
void Machine::writeResources(const std::vector<ResourceEntry>& resources) {
  std::string folder = host_ && !resources.empty() ? host_->nativePath(kResourceFolder) : std::string();
  for (const ResourceEntry& resource : resources) {
    // The line table is for the runtime's messages, not a file for the applet.
    if (resource.id == kLineTableResourceId) continue;
    tempFiles_.push_back(resourceName(appletKey_, resource.id));
    if (folder.empty()) continue;
    std::ofstream out(folder + "/" + utf8FromUtf16(resourceFileName(appletKey_, resource.id)),
                      std::ios::binary | std::ios::trunc);
    if (!out) continue;
    out.write(reinterpret_cast<const char*>(resource.data.data()), std::streamsize(resource.data.size()));
  }
}

void Machine::deleteResources() {
  for (const auto& name : tempFiles_) {
    std::string file = host_ ? host_->nativePath(name) : std::string();
    if (!file.empty()) std::remove(file.c_str());
  }
  tempFiles_.clear();
}

bool Machine::runWithExitHandler(std::vector<Instruction> code) {
  installCode(std::move(code));
  ip = 0;
  exitHandler = -1;
  bool result = runLoop();
  if (exitHandler >= 0 && !outOfMemory_) {
    halt = false;
    inExitHandler = true;
    callFunction(exitHandler);
    inExitHandler = false;
    halt = true;
  }
  code_.clear();
  code_.shrink_to_fit();
  codeCount_ = 0;
  return result;
}

void Machine::callFunction(int32_t instruction) {
  push(Value::ofAddr(0));
  uint32_t savedIp = ip, savedFp = fp;
  bool savedHalt = halt;
  ip = uint32_t(instruction);
  runLoop();
  ip = savedIp;
  fp = savedFp;
  halt = savedHalt;
  Value discarded;
  pop(discarded);
}

}  // namespace vantic
