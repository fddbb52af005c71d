// libvncomp.so: the nine C entry points of the compiler component.
//
// The last error is the component's only state between calls, with the
// message target the editor registers once. No exception leaves an entry
// point.
#include <filesystem>
#include <mutex>
#include <string>

#include "compiler/builtin_index.h"
#include "compiler/compile.h"
#include "compiler/documented_names.h"
#include "compiler/function_list.h"
#include "compiler/messages.h"
#include "vantic/compiler.h"
#include "vm/ref_string.h"

// Gives the entry points C names and default visibility, so they can be found in the shared
// library.
#define VNC_EXPORT extern "C" __attribute__((visibility("default")))

namespace vantic::compiler {
namespace {

// The last error is read and written only under this lock. The lock is recursive so that a
// callback made during VncBuildApplet can call the error queries on the same thread.
struct ComponentState {
  std::recursive_mutex lock;  // re-entered when a progress callback asks
  const VncMessageTarget* target = nullptr;
  int32_t errorId = kMsgNoError;
  std::u16string errorFile;
  // Starts as the no-error message, so queries made before any build read it.
  std::u16string errorMessage = formatMessage(kMsgNoError);
  int32_t errorLine = 0;
};

ComponentState& state() {
  static ComponentState s;  // the process-wide record of the last error
  return s;
}

// A null C string becomes empty text.
std::u16string fromC(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Copies as much of the text as fits, always terminated.
void toBuffer(std::u16string_view text, char16_t* buffer) {
  if (!buffer) return;
  // Copies at most VNC_BUFFER_UNITS - 1 units, so the terminator always fits.
  size_t n = std::min(text.size(), size_t(VNC_BUFFER_UNITS - 1));
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
}

// Gives the editor an absolute, normalized path; if absolute() fails, the path is returned as
// given.
std::u16string fullPath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return utf16FromUtf8(path);
  return utf16FromUtf8(p.lexically_normal().string());
}

class TargetListener : public BuildListener {
 public:
  explicit TargetListener(const VncMessageTarget* target) : target_(target) {}
  void progress(std::u16string_view text) override {
    if (!target_ || !target_->progress) return;
    // The copy gives the callback a null-terminated string.
    std::u16string copy(text);
    target_->progress(target_->context, VNC_PROGRESS_MESSAGE, copy.c_str());
  }
  void warning(const Diagnostic& w) override {
    if (!target_ || !target_->warning) return;
    std::u16string file = fullPath(w.file);
    target_->warning(target_->context, file.c_str(), w.line, w.id, w.text.c_str());
  }

 private:
  const VncMessageTarget* target_;
};

}  // namespace
}  // namespace vantic::compiler

using namespace vantic::compiler;

// Only the pointer is kept, so the target must outlive every later build that reports to it.
VNC_EXPORT void VncMessageWnd(const VncMessageTarget* target) {
  std::lock_guard<std::recursive_mutex> guard(state().lock);
  state().target = target;
}

VNC_EXPORT int32_t VncBuildApplet(const char16_t* source, const char16_t* applet, const char16_t* entry) {
  ComponentState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  try {
    std::string sourcePath = vantic::utf8FromUtf16(fromC(source));
    std::string appletPath = vantic::utf8FromUtf16(fromC(applet));
    std::u16string entryName = fromC(entry);
    // A null or empty entry name means main.
    if (entryName.empty()) entryName = u"main";
    DiskFiles files;
    TargetListener listener(s.target);
    CompileResult result = buildApplet(sourcePath, appletPath, files, entryName, &listener);
    // A success resets all four error fields, so no error from an earlier build stays behind.
    if (result.ok) {
      s.errorId = kMsgNoError;
      s.errorFile.clear();
      s.errorMessage = formatMessage(kMsgNoError);
      s.errorLine = 0;
      return 1;
    }
    s.errorId = result.error.id;
    s.errorFile = fullPath(result.error.file);
    s.errorMessage = result.error.text;
    s.errorLine = result.error.line;
  } catch (...) {
    s.errorId = kMsgOutOfMemory;
    s.errorFile = fromC(source);
    s.errorMessage = formatMessage(kMsgOutOfMemory);
    s.errorLine = 0;
  }
  return 0;
}

VNC_EXPORT void VncGetErrorFile(char16_t* buffer) {
  std::lock_guard<std::recursive_mutex> guard(state().lock);
  toBuffer(state().errorFile, buffer);
}

VNC_EXPORT void VncGetErrorMsg(char16_t* buffer) {
  std::lock_guard<std::recursive_mutex> guard(state().lock);
  toBuffer(state().errorMessage, buffer);
}

VNC_EXPORT int32_t VncGetErrorLine(void) {
  std::lock_guard<std::recursive_mutex> guard(state().lock);
  return state().errorLine;
}

VNC_EXPORT int32_t VncGetErrorID(void) {
  std::lock_guard<std::recursive_mutex> guard(state().lock);
  return state().errorId;
}

// This call and VncCheckDefaultAPI take no lock and leave the last error untouched; a failure
// gives an empty list.
VNC_EXPORT void VncGetFuncList(const char16_t* text, char16_t* buffer) {
  try {
    // The limit passed keeps the list within the buffer's capacity minus the terminator.
    toBuffer(functionList(fromC(text), VNC_BUFFER_UNITS - 1), buffer);
  } catch (...) {
    toBuffer(u"", buffer);
  }
}

VNC_EXPORT int32_t VncCheckDefaultAPI(const char16_t* word) {
  try {
    return isDocumentedBuiltin(fromC(word)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

VNC_EXPORT float VncGetVersion(void) { return 2.0f; }
