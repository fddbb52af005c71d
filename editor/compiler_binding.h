// The compiler component, loaded at run time: libvncomp.so beside this
// program or in ../lib/vantic/, bound through its nine entry points and
// nothing else, so any component that honours the interface can stand in.
#pragma once

#include <functional>

#include <QString>

#include "vantic/compiler.h"

namespace vantic::editor {

struct BuildError {
  QString file;
  QString message;
  int line = 0;
};

class CompilerBinding {
 public:
  CompilerBinding() = default;
  ~CompilerBinding();
  CompilerBinding(const CompilerBinding&) = delete;
  CompilerBinding& operator=(const CompilerBinding&) = delete;

  // Loads the component from `programFolder` or `programFolder`/../lib/vantic.
  // False (nothing kept) when neither holds a component exporting all nine
  // entry points.
  bool load(const QString& programFolder);
  bool loaded() const { return module_ != nullptr; }
  QString file() const { return file_; }

  // The calls below do nothing (false, empty, 0) while no component is loaded.

  // Progress texts of a build go to `progress` (message 1524).
  void setProgressReceiver(std::function<void(const QString&)> progress);

  bool build(const QString& source, const QString& applet, const QString& entry);
  BuildError lastError() const;
  int lastErrorLine() const;
  QString functionList(const QString& text) const;
  bool isDocumentedBuiltin(const QString& word) const;
  float version() const;

 private:
  struct EntryPoints {
    float (*getVersion)();
    void (*getErrorMsg)(char16_t*);
    void (*getErrorFile)(char16_t*);
    int32_t (*getErrorLine)();
    int32_t (*getErrorId)();
    int32_t (*buildApplet)(const char16_t*, const char16_t*, const char16_t*);
    void (*getFuncList)(const char16_t*, char16_t*);
    void (*messageWnd)(const VncMessageTarget*);
    int32_t (*checkDefaultApi)(const char16_t*);
  };
  bool bind(void* module);
  static void onProgress(void* context, uint32_t message, const char16_t* text);

  void* module_ = nullptr;
  QString file_;
  EntryPoints entries_{};
  VncMessageTarget target_{};
  std::function<void(const QString&)> progress_;
};

}  // namespace vantic::editor
