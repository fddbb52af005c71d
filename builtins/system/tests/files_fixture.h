// A Machine with every built-in bound and a device root in a temporary
// folder, lent to the built-ins as the host lends its own; rows are called
// by name the way the LibraryCall instruction calls them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "builtins/test_support/call_row.h"
#include "platform/device_files.h"
#include "platform/tests/temp_device_root.h"
#include "vm/machine.h"

namespace vantic::testing {

inline Value text(std::u16string_view s) { return Value::ofString(s); }
inline Value integer(int32_t v) { return Value::ofInt(v); }
// Whether a native path names an entry.
inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

using Bytes = std::vector<uint8_t>;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    EXPECT_EQ(bindAllBuiltins(machine.builtins()), 0);
    machine.setService<DeviceFiles>(&root.files());
  }

  // Calls the row named `name`; the result starts as kUntouched.
  Value call(std::string_view name, const std::vector<Value>& args) {
    return vantic::testing::callRow(machine, name, args);
  }
  int32_t callInt(std::string_view name, const std::vector<Value>& args) {
    Value v = call(name, args);
    EXPECT_EQ(v.type(), vtInt) << name;
    return v.asInt();
  }
  std::u16string callText(std::string_view name, const std::vector<Value>& args) {
    Value v = call(name, args);
    EXPECT_EQ(v.type(), vtString) << name;
    return std::u16string(v.textView());
  }

  int32_t open(std::u16string_view path, int32_t mode, int32_t flags) {
    return callInt("file_open", {text(path), integer(mode), integer(flags)});
  }

  // The native file under the device root.
  std::string native(std::string_view relative) const { return root.path() + "/" + std::string(relative); }
  void put(std::string_view relative, const Bytes& bytes) const {
    std::ofstream out(native(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << relative;
  }
  void put(std::string_view relative, std::string_view content) const {
    put(relative, Bytes(content.begin(), content.end()));
  }
  Bytes bytesOf(std::string_view relative) const {
    std::ifstream in(native(relative), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string contentOf(std::string_view relative) const {
    Bytes b = bytesOf(relative);
    return std::string(b.begin(), b.end());
  }

  static constexpr int32_t kUntouched = vantic::testing::kUntouched;
  TempDeviceRoot root;
  Machine machine;
};

}  // namespace vantic::testing
