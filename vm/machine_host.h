// What the Machine needs from the program that hosts it: message boxes and
// the mapping of device paths to files. The runtime host implements it with
// real dialogs; tests implement it to read what would have been shown.
#pragma once

#include <string>
#include <string_view>

namespace vantic {

inline constexpr std::u16string_view kRuntimeCaption = u"Vantic Runtime";

class MachineHost {
 public:
  virtual ~MachineHost() = default;

  // A message box without owner window and with an OK button; blocks the
  // calling (VM) thread until it is dismissed. An empty caption means none.
  virtual void showMessage(std::u16string_view text, std::u16string_view caption) = 0;

  // The native file for a device path such as "\temp\5123_7.tmp"; empty when
  // the path cannot be mapped.
  virtual std::string nativePath(std::u16string_view devicePath) = 0;

  // The file to load for an extension library named in an applet; empty
  // means "let the system's own search find the name as it is".
  virtual std::string locateLibrary(std::u16string_view name) { (void)name; return {}; }
};

}  // namespace vantic
