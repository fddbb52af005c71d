#include "host/applet_probe.h"

#include <cstring>
#include <vector>

#include "platform/device_files.h"
#include "vm/applet_format.h"

namespace vantic {
namespace {

int32_t littleEndianAt(const unsigned char* bytes, size_t at) {
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24);
}

}  // namespace

std::string appletFileOfPath(const std::string& path, const DeviceFiles& files) {
  if (!path.empty() && path[0] == '\\') return files.nativePath(std::string_view(path));
  return path;
}

AppletProbe probeApplet(const std::string& nativePath) {
  AppletProbe probe;
  if (nativePath.empty()) return probe;
  // Pipes, devices and folders are no applets and are not read.
  std::vector<uint8_t> bytes;
  if (!readRegularFile(nativePath, kAppletHeaderSize, bytes, true) || bytes.size() < 4) return probe;
  unsigned char header[kAppletHeaderSize];
  std::memset(header, 0, sizeof header);
  std::memcpy(header, bytes.data(), bytes.size());
  switch (littleEndianAt(header, 0)) {
    case 1976:
    case 1982:
    case 1999:
    case 2000:
      probe.kind = AppletKind::Legacy;
      break;
    case kAppletVersion:
      probe.kind = AppletKind::Current;
      probe.windowMode = littleEndianAt(header, AppletHeader::kWindowModeAt);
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
