/*
 * Copies the help file installed in the data folder beside the programs into the device's Windows
 * folder when the device copy is missing or older by modification time. Every filesystem call
 * takes an error_code, so failures come back as HelpFilePlacement values, not exceptions.
 */
#include "platform/help_file.h"

#include <unistd.h>

#include <filesystem>

#include "platform/install_layout.h"

namespace vantic {

namespace fs = std::filesystem;

std::string bundledHelpFile(const std::string& programFolder) {
  std::string data = dataFolderBeside(programFolder);
  if (data.empty()) return {};
  fs::path path = fs::path(data) / "vnhelp.htp";
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  return path.lexically_normal().string();
}

HelpFilePlacement placeHelpFile(const DeviceFiles& files, const std::string& programFolder) {
  std::string bundled = bundledHelpFile(programFolder);
  if (bundled.empty()) return HelpFilePlacement::NoBundled;
  std::string target = files.nativePath(u"\\Windows\\vnhelp.htp");
  std::error_code ec;
  fs::file_time_type bundledTime = fs::last_write_time(bundled, ec);
  if (ec) return HelpFilePlacement::NoBundled;
  if (fs::is_regular_file(target, ec)) {
    fs::file_time_type deviceTime = fs::last_write_time(target, ec);
    // When the device file's time cannot be read, ec is set and the bundled file is copied anyway.
    if (!ec && deviceTime >= bundledTime) return HelpFilePlacement::UpToDate;
  }
  // A name of this process's own, so that two programs starting at once
  // never write the same temporary file.
  std::string partial = target + ".partial-" + std::to_string(::getpid());
  fs::copy_file(bundled, partial, fs::copy_options::overwrite_existing, ec);
  // Giving the copy the bundled file's time lets the next call find the two times equal and answer
  // UpToDate.
  if (!ec) fs::last_write_time(partial, bundledTime, ec);
  if (!ec) fs::rename(partial, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return HelpFilePlacement::CannotWrite;
  }
  return HelpFilePlacement::Placed;
}

}  // namespace vantic
