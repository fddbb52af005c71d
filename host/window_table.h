// The runtime's windows as applets know them: each has a small positive
// handle (never a pointer) and the identifier the runtime or the applet gave
// it. Lookups by handle or identifier may run on any thread; the widgets
// themselves are touched on the user-interface thread only.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <QPointer>
#include <QWidget>

namespace vantic {

class WindowTable {
 public:
  enum class Place {
    Main,      // the main window (identifier 1)
    Child,     // a direct child of the main window: the console, applet controls, the shell list
    Nested,    // a child of a control
    TopLevel,  // another top-level window of this runtime
  };

  // User-interface thread. The entry goes away when the widget is destroyed.
  uint32_t add(QWidget* widget, int32_t id, Place place);
  QWidget* widget(uint32_t handle) const;
  uint32_t handleOf(const QWidget* widget) const;

  // Any thread. The identifier of a handle, 0 when it names no window.
  int32_t idOf(uint32_t handle) const;
  // The window an applet identifier names: 1 is the main window; then the
  // main window's child with that identifier; then the last top-level window
  // carrying it. 0 when none does.
  uint32_t findById(int32_t id) const;
  // Handles whose identifiers lie in [first, last] (unsigned), main window last.
  std::vector<uint32_t> handlesInRange(uint32_t first, uint32_t last) const;

 private:
  struct Entry {
    uint32_t handle;
    int32_t id;
    Place place;
    QPointer<QWidget> widget;
  };
  void remove(uint32_t handle);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  uint32_t nextHandle_ = 0x100;
};

}  // namespace vantic
