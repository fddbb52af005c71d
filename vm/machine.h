// The virtual machine: registers, the loaded program and the dispatch loop.
//
// MachineMemory (cells and stack) <- MachineCore (registers, scratch values,
// return values, header) <- Machine (handlers, instructions, strings,
// libraries, function bases, exit handler, close-pending flag).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "vm/applet_format.h"
#include "vm/builtin_table.h"
#include "vm/library_table.h"
#include "vm/machine_host.h"
#include "vm/machine_memory.h"
#include "vm/value.h"

namespace vantic {

class Machine;
using OpcodeHandler = bool (*)(Machine&);

class MachineCore : public MachineMemory {
 public:
  virtual bool stringConstant(int32_t index, RefString& out) const = 0;

  uint32_t ip = 0;
  uint32_t fp = 0;
  std::atomic<bool> halt{false};
  int32_t operandInt = 0;       // the current instruction's integer operand
  double operandFloat = 0.0;    // ... and its double operand (CFloat)
  std::vector<Value> returnValues;
  AppletHeader header;

  // Shared by every built-in call; also scratch for Save, IncB, DecB, SaveN
  // and StackInit. Both start as vtNone.
  Value result;
  Value arguments[kArgumentArraySize];
};

class Machine : public MachineCore {
 public:
  explicit Machine(MachineHost* host = nullptr);
  ~Machine() override;

  bool stringConstant(int32_t index, RefString& out) const override;

  // Loads the applet at `path`, runs it with its exit handler and returns
  // true when the program ended without a runtime error.
  bool runApplet(const std::string& path);
  // The same for an applet file already read into memory; `path` is the
  // file it came from (it names the applet's resources).
  bool runApplet(const std::vector<uint8_t>& bytes, const std::string& path);
  // Runs an already loaded image the same way (the loader's last steps).
  bool runImage(AppletImage& image, const std::u16string& appletPath);

  bool runLoop();
  // Installs the code, runs from instruction 0, then the exit handler.
  bool runWithExitHandler(std::vector<Instruction> code);
  // Runs one bytecode function to its return.
  void callFunction(int32_t instruction);

  // The runtime message box ("Vantic Runtime").
  void runtimeMessage(std::u16string_view text);
  // Storage for the Machine's lists ran out: "out of memory" and the run ends.
  void outOfMemory();
  bool outOfMemoryHit() const { return outOfMemory_; }

  // Set from the UI thread when the user closes the window, or by app_exit.
  void requestClose() {
    if (!halt.exchange(true)) closePending = true;
  }

  MachineHost* host() const { return host_; }
  void setHost(MachineHost* host) { host_ = host; }
  BuiltinTable& builtins() { return builtins_; }
  LibraryTable& libraries() { return libraries_; }
  uint32_t instructionCount() const { return codeCount_; }
  // The opcode of an installed instruction; -1 past the program's end.
  int opcodeAt(uint32_t index) const { return index < codeCount_ ? code_[index].opcode : -1; }
  std::vector<RefString>& strings() { return strings_; }
  std::vector<uint32_t>& functionBases() { return functionBases_; }

  int32_t exitHandler = 0;
  // True while the exit handler runs, after the program itself has ended.
  std::atomic<bool> inExitHandler{false};
  // How installed code is dispatched. The results are the same in every
  // mode; tests compare them. Fused: fused sequences and the fast paths of
  // common cases; Plain: fast paths only; HandlersOnly: every instruction
  // through its handler.
  enum class Dispatch { Fused, Plain, HandlersOnly };
  Dispatch dispatch = Dispatch::Fused;
  std::atomic<bool> closePending{false};

  // Per-machine state of a built-in family, created on first use.
  template <class T>
  T& state() {
    auto& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }
  // Services that the host lends to the built-ins (windows, event queue, ...).
  template <class T>
  void setService(T* service) { services_[std::type_index(typeid(T))] = service; }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Resource files written while loading (device paths), deleted at shutdown.
  const std::vector<std::u16string>& tempFiles() const { return tempFiles_; }
  void deleteResources();
  static std::u16string resourceName(int32_t appletKey, int32_t id);
  static int32_t appletKey(std::u16string_view path);
  int32_t currentAppletKey() const { return appletKey_; }

 private:
  void installCode(std::vector<Instruction> code);
  void loadGlobals(const std::vector<GlobalBlock>& blocks);
  void writeResources(const std::vector<ResourceEntry>& resources);

  MachineHost* host_;
  BuiltinTable builtins_;
  LibraryTable libraries_;
  std::vector<Instruction> code_;  // the program plus one end-of-code instruction
  uint32_t codeCount_ = 0;
  std::vector<RefString> strings_;
  std::vector<uint32_t> functionBases_{0};
  std::vector<std::u16string> tempFiles_;
  int32_t appletKey_ = 0;
  bool outOfMemory_ = false;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::unordered_map<std::type_index, void*> services_;
};

// The opcode handler table, indexed by opcode code (62 entries; empty for
// opcodes that have no handler).
extern const std::array<OpcodeHandler, kOpcodeCount> kOpcodeHandlers;

}  // namespace vantic
