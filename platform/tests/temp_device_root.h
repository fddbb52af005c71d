// A device root in a fresh temporary folder, removed when the test ends, so
// that tests never touch the user's real device files.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device_files.h"

namespace vantic::testing {

class TempDeviceRoot {
 public:
  TempDeviceRoot() : path_(makeFolder()), files_(path_) {}
  ~TempDeviceRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDeviceRoot(const TempDeviceRoot&) = delete;
  TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

  const std::string& path() const { return path_; }
  const DeviceFiles& files() const { return files_; }
  DeviceFiles& files() { return files_; }

 private:
  static std::string makeFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vantic-test-XXXXXX";
    // Never fall back to the real device root.
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }

  std::string path_;
  DeviceFiles files_;
};

}  // namespace vantic::testing
