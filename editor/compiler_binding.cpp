/*
 * Loads the compiler component with dlopen, binds its nine exported functions into one table and
 * forwards the editor's calls through it. load tries each candidate in turn and keeps a module
 * only when bind finds every entry point. It then registers target_, so build progress comes back
 * through onProgress to the receiver set by setProgressReceiver. Each call checks module_ first.
 */
#include "editor/compiler_binding.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

namespace vantic::editor {
namespace {

constexpr const char* kComponentName = "libvncomp.so";

template <typename Function>
bool lookUp(void* module, const char* name, Function& function) {
  // dlsym gives a void pointer; a missing symbol leaves the slot null, and the lookup reports
  // false.
  function = reinterpret_cast<Function>(::dlsym(module, name));
  return function != nullptr;
}

const char16_t* wide(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

QString fromBuffer(const char16_t* buffer) {
  qsizetype n = 0;
  while (n < VNC_BUFFER_UNITS && buffer[n]) ++n;
  return QString::fromUtf16(buffer, n);
}

}  // namespace

CompilerBinding::~CompilerBinding() {
  if (!module_) return;
  // The target registered in load points at this object, so it is withdrawn before the module is
  // unloaded.
  entries_.messageWnd(nullptr);
  ::dlclose(module_);
}

bool CompilerBinding::load(const QString& programFolder) {
  const QString candidates[] = {
      QDir(programFolder).filePath(QLatin1String(kComponentName)),
      QDir::cleanPath(programFolder + QLatin1String("/../lib/vantic/") + QLatin1String(kComponentName)),
  };
  for (const QString& candidate : candidates) {
    if (!QFile::exists(candidate)) continue;
    // RTLD_NOW resolves every symbol at open time, so a component with unresolved dependencies
    // fails here and the next candidate is tried; RTLD_LOCAL keeps its symbols out of the global
    // namespace.
    void* module = ::dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) continue;
    if (bind(module)) {
      module_ = module;
      file_ = candidate;
      target_.context = this;
      target_.progress = &CompilerBinding::onProgress;
      entries_.messageWnd(&target_);
      return true;
    }
    ::dlclose(module);
  }
  return false;
}

bool CompilerBinding::bind(void* module) {
  EntryPoints e{};
  // Bitwise & rather than && runs all nine lookups; entries_ is overwritten only when every one
  // succeeded, so a partial component never leaves a half-filled table.
  bool all = lookUp(module, "VncGetVersion", e.getVersion) & lookUp(module, "VncGetErrorMsg", e.getErrorMsg) &
             lookUp(module, "VncGetErrorFile", e.getErrorFile) & lookUp(module, "VncGetErrorLine", e.getErrorLine) &
             lookUp(module, "VncGetErrorID", e.getErrorId) & lookUp(module, "VncBuildApplet", e.buildApplet) &
             lookUp(module, "VncGetFuncList", e.getFuncList) & lookUp(module, "VncMessageWnd", e.messageWnd) &
             lookUp(module, "VncCheckDefaultAPI", e.checkDefaultApi);
  if (all) entries_ = e;
  return all;
}

void CompilerBinding::onProgress(void* context, uint32_t message, const char16_t* text) {
  auto* self = static_cast<CompilerBinding*>(context);
  if (message != VNC_PROGRESS_MESSAGE || !text || !self->progress_) return;
  self->progress_(QString::fromUtf16(text));
}

void CompilerBinding::setProgressReceiver(std::function<void(const QString&)> progress) {
  progress_ = std::move(progress);
}

bool CompilerBinding::build(const QString& source, const QString& applet, const QString& entry) {
  if (!module_) return false;
  // Only the low byte of the component's result decides success.
  return (entries_.buildApplet(wide(source), wide(applet), wide(entry)) & 0xFF) != 0;
}

BuildError CompilerBinding::lastError() const {
  if (!module_) return {};
  // Zeroed first, so a field the component leaves unwritten comes back empty.
  char16_t file[VNC_BUFFER_UNITS] = {};
  char16_t message[VNC_BUFFER_UNITS] = {};
  entries_.getErrorFile(file);
  entries_.getErrorMsg(message);
  return {fromBuffer(file), fromBuffer(message), entries_.getErrorLine()};
}

int CompilerBinding::lastErrorLine() const { return module_ ? entries_.getErrorLine() : 0; }

QString CompilerBinding::functionList(const QString& text) const {
  if (!module_) return {};
  char16_t buffer[VNC_BUFFER_UNITS] = {};
  entries_.getFuncList(wide(text), buffer);
  return fromBuffer(buffer);
}

bool CompilerBinding::isDocumentedBuiltin(const QString& word) const {
  return module_ && !word.isEmpty() && entries_.checkDefaultApi(wide(word)) != 0;
}

float CompilerBinding::version() const { return module_ ? entries_.getVersion() : 0.0f; }

}  // namespace vantic::editor
