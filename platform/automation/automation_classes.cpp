/*
 * Turns a class text into an automation object by trying, in order, a bus address, a braced class
 * identifier and a programmatic identifier looked up under the classes root. A programmatic
 * identifier goes first through its "CLSID" sub-key to an in-process server and only then through
 * its "DBus" sub-key to a bus object. Bus objects can only be reached when `bus` is not null.
 */
#include "platform/automation/automation_classes.h"

#include <string>

#include "platform/automation/inproc_servers.h"
#include "platform/registry.h"

namespace vantic {
namespace {

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    // Only ASCII capitals are lowered here, so the prefix must be given in lower case for the
    // match to ignore case.
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A programmatic identifier is one key name: no path separator, not empty.
bool isProgId(std::u16string_view text) {
  return !text.empty() && text.size() <= 255 && text.find(u'\\') == std::u16string_view::npos &&
         text.find(u'\0') == std::u16string_view::npos;
}

bool parseClassId(std::u16string_view text, VnGuid& clsid) {
  return VN_SUCCEEDED(vn_guid_from_text(text.data(), uint32_t(text.size()), &clsid));
}

std::u16string progIdValue(Registry& registry, std::u16string_view progId, std::u16string_view subKey) {
  std::u16string value;
  std::u16string path = std::u16string(progId) + u"\\" + std::u16string(subKey);
  // A failed read, including a missing key, yields an empty text, which the bus address check
  // below rejects.
  if (registry.readText(RegistryRoot::ClassesRoot, path, u"", value) != RegistryStatus::kSuccess) return {};
  return value;
}

}  // namespace

bool isBusAddress(std::u16string_view text) { return startsWithNoCase(text, u"dbus:"); }

std::unique_ptr<AutomationObject> createAutomationObject(Registry& registry, const DeviceFiles& files,
                                                         BusObjects* bus, std::u16string_view classText) {
  if (isBusAddress(classText)) return bus ? bus->open(classText) : nullptr;
  VnGuid clsid;
  if (parseClassId(classText, clsid)) return createInprocObject(registry, files, clsid);
  if (!isProgId(classText)) return nullptr;
  if (parseClassId(progIdValue(registry, classText, u"CLSID"), clsid))
    return createInprocObject(registry, files, clsid);
  std::u16string address = progIdValue(registry, classText, u"DBus");
  if (bus && isBusAddress(address)) return bus->open(address);
  return nullptr;
}

}  // namespace vantic
