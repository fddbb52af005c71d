// The first look at the applet file: which runtime runs it and how its
// window is shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantic {

class DeviceFiles;

// The file of an applet path as the command line gives it: one that starts
// with "\" is a device path, anything else is used as it is.
std::string appletFileOfPath(const std::string& path, const DeviceFiles& files);

enum class AppletKind {
  Current,  // version 3000: run here
  Legacy,   // 1976, 1982, 1999, 2000: hand to the older runtime
  None,     // no path, no readable file, or any other version: the shell
};

struct AppletProbe {
  AppletKind kind = AppletKind::None;
  int32_t windowMode = 0;  // from the header, for AppletKind::Current
};

// The applet file, read once at start for both the probe and the run: its
// bytes, or none when the path is empty, names no regular file, or the file
// is larger than any applet.
std::vector<uint8_t> readAppletBytes(const std::string& nativePath);

// Which runtime runs the file from its first bytes.
AppletProbe probeApplet(std::span<const uint8_t> bytes);

struct WindowModeFlags {
  bool menuBar;
  bool fullScreen;
};

// 1: no menu bar; 2: full screen with a menu bar (hidden at first);
// 3: full screen without one; anything else: a normal window with menu bar.
WindowModeFlags windowModeFlags(int32_t windowMode);

}  // namespace vantic
