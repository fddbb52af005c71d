// Whole files the system writes for applets: screen captures, shortcuts,
// the lists of recent documents. Every such file is written here, so that
// the one check of the device's stores (DeviceFiles::holdsSystemStore) keeps
// all of them off the registry and the object store, whatever name an
// applet gives.
#pragma once

#include <string>
#include <string_view>

namespace vantic {

class DeviceFiles;

// Writes `bytes` as the whole file at native path `path`: beside it first,
// then renamed over it, so that a reader never sees half a file and a failed
// write leaves the old one intact. An existing file keeps its permissions; a
// path that is a link writes the file it leads to. Refused (false, nothing
// written) for a store or a file beside one, for anything that leads to
// one, for an existing entry that is not a regular file (a folder, a pipe, a
// device), and for a read-only file.
bool writeWholeFile(const DeviceFiles& files, const std::string& path, std::string_view bytes);

}  // namespace vantic
