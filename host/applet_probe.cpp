/*
 * Reads an applet file and decides from the first header field which runtime handles it and, for
 * current applets, how its window is shown. readAppletBytes supplies the bytes to probeApplet,
 * whose window mode windowModeFlags turns into menu-bar and full-screen flags.
 */
#include "host/applet_probe.h"

#include <algorithm>
#include <cstring>

#include "platform/device_files.h"
#include "vm/applet_format.h"
#include "vm/little_endian.h"

namespace vantic {

std::vector<uint8_t> readAppletBytes(const std::string& nativePath) {
  std::vector<uint8_t> bytes;
  // Pipes, devices and folders are no applets and are not read.
  if (nativePath.empty() || !readRegularFile(nativePath, kMaxAppletFileSize, bytes)) bytes.clear();
  return bytes;
}

std::string appletFileOfPath(const std::string& path, const DeviceFiles& files) {
  // Example: "\Games\Chess.app" is mapped through the device root, while "Chess.app" or
  // "/tmp/Chess.app" is returned as given.
  if (!path.empty() && path[0] == '\\') return files.nativePath(std::string_view(path));
  return path;
}

AppletProbe probeApplet(std::span<const uint8_t> bytes) {
  AppletProbe probe;
  if (bytes.size() < 4) return probe;
  // A file shorter than the header is copied into this zeroed buffer, so a current-version file of
  // only 4 bytes reads window mode 0, which windowModeFlags treats as a normal window with a menu
  // bar.
  uint8_t header[kAppletHeaderSize] = {};
  std::memcpy(header, bytes.data(), std::min(bytes.size(), sizeof header));
  switch (int32_t(little_endian::load32(header))) {
    case 1976:
    case 1982:
    case 1999:
    case 2000:
      probe.kind = AppletKind::Legacy;
      break;
    case kAppletVersion:
      probe.kind = AppletKind::Current;
      probe.windowMode = int32_t(little_endian::load32(header + AppletHeader::kWindowModeAt));
      break;
    default:
      break;
  }
  return probe;
}

WindowModeFlags windowModeFlags(int32_t windowMode) {
  switch (windowMode) {
    case 1: return {false, false};
    case 2: return {true, true};
    case 3: return {false, true};
    default: return {true, false};
  }
}

}  // namespace vantic
