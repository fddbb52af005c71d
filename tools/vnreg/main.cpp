// vnreg: shows and changes the registry of a device root from the command
// line, so that users and tests can see and seed what applets store.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_files.h"
#include "platform/registry.h"
#include "registry_value_text.h"
#include "vm/ref_string.h"

using namespace vantic;
using namespace vantic::vnreg;

namespace {

// main returns kFailed when the device root or a registry operation fails, and kUsageError for
// mistakes in the words given. That includes an unknown TYPE or bad DATA for set, which is only
// found after the registry is open.
constexpr int kOk = 0, kFailed = 1, kUsageError = 2;

constexpr const char* kUsage = R"(Usage: vnreg [--root DIR] COMMAND ARGUMENTS
Shows and changes the registry of a Vantic device.

Commands:
  query KEY                 show the values and sub-keys of KEY
  set KEY NAME TYPE DATA    set the value NAME of KEY (KEY is created with its parents)
  delete KEY [NAME]         delete the value NAME of KEY, or KEY with everything below it

KEY is a root key and a path, like HKEY_CURRENT_USER\Software\Example
(HKCR, HKCU, HKLM and HKU name the roots too). Key and value names are matched
without regard to case. The NAME "" is the key's default value.

TYPE and DATA:
  REG_SZ, REG_EXPAND_SZ     text
  REG_MULTI_SZ              texts separated by \0
  REG_DWORD, REG_QWORD      a decimal number or 0x followed by hexadecimal digits
  REG_BINARY, REG_NONE      hexadecimal pairs, like 0A1B
  a type number             hexadecimal pairs

Options:
  --root DIR   the device root (default: $VANTIC_ROOT, else
               ${XDG_DATA_HOME:-~/.local/share}/vantic/device)
  --help       show this text
)";

// Prints the message and a hint on stderr and returns kUsageError, so that callers can write
// `return usageError(...)` in one step.
int usageError(const std::string& message) {
  std::fprintf(stderr, "vnreg: %s\nTry 'vnreg --help'.\n", message.c_str());
  return kUsageError;
}

// Prints what was being worked on (a key, or a key and a value name), then the status as text from
// statusText, and returns kFailed.
int failure(const std::string& what, int32_t status) {
  std::fprintf(stderr, "vnreg: %s: %s\n", what.c_str(), statusText(status).c_str());
  return kFailed;
}

// Strips leading and trailing backslashes from the path and puts the root's name in front. A path
// of "\Software\Example\" shows as the root name followed by "\Software\Example", and an empty
// path shows the root name alone.
std::string shownKey(const KeyName& key) {
  std::u16string path = key.path;
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  while (!path.empty() && path.front() == u'\\') path.erase(path.begin());
  std::u16string full(registryRootName(key.root));
  if (!path.empty()) full += u"\\" + path;
  return utf8FromUtf16(full);
}

// Opens the key without creating it. Any failing step returns before anything is printed on
// stdout, so a failed query prints only the error.
int query(Registry& registry, const KeyName& name) {
  std::string shown = shownKey(name);
  RegistryKey key;
  int32_t status = registry.openKey(Registry::rootKey(name.root), name.path, key);
  if (status != RegistryStatus::kSuccess) return failure(shown, status);
  // The key as it is stored, with the case its names were created with.
  std::u16string storedPath;
  if ((status = registry.keyPath(key, storedPath)) != RegistryStatus::kSuccess) return failure(shown, status);
  // From here on, messages and output use the stored spelling of the path instead of the spelling
  // typed by the user.
  shown = shownKey({name.root, storedPath});
  std::vector<RegistryValue> values;
  std::vector<std::u16string> subKeys;
  if ((status = registry.values(key, values)) != RegistryStatus::kSuccess) return failure(shown, status);
  if ((status = registry.subKeyNames(key, subKeys)) != RegistryStatus::kSuccess) return failure(shown, status);

  std::printf("%s\n", shown.c_str());
  for (const RegistryValue& v : values) {
    std::string valueName = v.name.empty() ? "(Default)" : utf8FromUtf16(v.name);
    // Each value line is four spaces, the name, four spaces, the type name, four spaces, and the
    // data text from dataText.
    std::printf("    %s    %s    %s\n", valueName.c_str(), typeName(v.type).c_str(), dataText(v.type, v.data).c_str());
  }
  // The blank line separates the values from the sub-keys and is left out when there are no
  // sub-keys. Each sub-key is printed as a full path under the shown key.
  if (!subKeys.empty()) std::printf("\n");
  for (const std::u16string& sub : subKeys) std::printf("%s\\%s\n", shown.c_str(), utf8FromUtf16(sub).c_str());
  return kOk;
}

int set(Registry& registry, const KeyName& name, const std::string& valueName, const std::string& typeText,
        const std::string& dataArgument) {
  // TYPE and DATA are checked before the registry is touched, so a bad TYPE or DATA changes
  // nothing, not even the creation of the key.
  auto type = parseTypeName(typeText);
  if (!type) return usageError("unknown type: " + typeText);
  std::string error;
  auto data = parseData(*type, dataArgument, error);
  if (!data) return usageError(error);
  std::string shown = shownKey(name);
  RegistryKey key;
  int32_t status = registry.createKey(Registry::rootKey(name.root), name.path, key);
  if (status != RegistryStatus::kSuccess) return failure(shown, status);
  status = registry.setValue(key, utf16FromUtf8(valueName), *type, *data);
  if (status != RegistryStatus::kSuccess) return failure(shown + " " + valueName, status);
  return kOk;
}

// A null valueName deletes the key with everything below it. Otherwise the key is only opened,
// never created, and a failed open is reported with the key and value name, like a failed
// deletion.
int remove(Registry& registry, const KeyName& name, const std::string* valueName) {
  std::string shown = shownKey(name);
  int32_t status;
  if (!valueName) {
    status = registry.deleteKey(Registry::rootKey(name.root), name.path);
    return status == RegistryStatus::kSuccess ? kOk : failure(shown, status);
  }
  RegistryKey key;
  status = registry.openKey(Registry::rootKey(name.root), name.path, key);
  if (status == RegistryStatus::kSuccess) status = registry.deleteValue(key, utf16FromUtf8(*valueName));
  return status == RegistryStatus::kSuccess ? kOk : failure(shown + " " + *valueName, status);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  std::vector<std::string> words;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A negative number is data, not an option.
    bool negativeNumber = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-" || negativeNumber) {
      words.push_back(arg);
    } else if (arg == "--") {
      // After "--", every argument is a word, even one beginning with "-", such as a value name
      // "-x".
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kOk;
    } else if (arg == "--root") {
      // Both "--root DIR" and "--root=DIR" are accepted, and a later one replaces an earlier one.
      // When no --root is given, root stays empty and is passed to DeviceFiles as it is.
      if (++i == argc) return usageError("--root needs a folder");
      root = argv[i];
      if (root.empty()) return usageError("--root needs a folder");
    } else if (arg.rfind("--root=", 0) == 0) {
      root = arg.substr(7);
      if (root.empty()) return usageError("--root needs a folder");
    } else {
      return usageError("unknown option: " + arg);
    }
  }
  if (words.empty()) return usageError("no command given");

  const std::string& command = words[0];
  // The counts include the command word: query KEY is 2 words and set KEY NAME TYPE DATA is 5.
  // delete is 2, or 3 with NAME (allowed below). A count of 0 marks an unknown command.
  size_t wanted = command == "query" ? 2 : command == "set" ? 5 : command == "delete" ? 2 : 0;
  if (!wanted) return usageError("unknown command: " + command);
  bool countOk = words.size() == wanted || (command == "delete" && words.size() == 3);
  if (!countOk) return usageError("wrong number of arguments for " + command);
  // The key is parsed before the device root is opened, so a bad key fails without touching any
  // files.
  auto key = parseKeyName(utf16FromUtf8(words[1]));
  if (!key) return usageError("not a key of a root (HKEY_CURRENT_USER\\...): " + words[1]);

  DeviceFiles files(root);
  if (!files.ready()) {
    std::fprintf(stderr, "vnreg: cannot use the device root %s\n", files.root().c_str());
    return kFailed;
  }
  Registry registry(files);
  if (registry.openStatus() != RegistryStatus::kSuccess) return failure(registry.file(), registry.openStatus());

  if (command == "query") return query(registry, *key);
  if (command == "set") return set(registry, *key, words[2], words[3], words[4]);
  // Only delete can reach here, and only delete may have three words, so a third word is the value
  // name.
  return remove(registry, *key, words.size() == 3 ? &words[2] : nullptr);
}
