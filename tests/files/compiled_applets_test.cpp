// Programs compiled from source that use files, resources and the sample
// extension library, run on a Machine whose device root is a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtins/all_builtins.h"
#include "builtins/catalog/catalog.h"
#include "compiler/compile.h"
#include "platform/library_locator.h"
#include "platform/tests/temp_device_root.h"
#include "vm/machine.h"

namespace vantic {
namespace {

using testing::TempDeviceRoot;

// Per-Machine state reached through m.state<Console>(): con_write_line appends each line in UTF-8
// with a newline, and the tests read the text back from there.
struct Console {
  std::string text;
};

// A call with no argument adds nothing; arguments after the first are ignored.
void consoleWriteLine(Machine& m, Value&, int argc, Value* args) {
  if (argc >= 1) m.state<Console>().text += utf8FromUtf16(args[0].textView()) + "\n";
}

// A one-entry family bound after bindAllBuiltins so that compiled programs can call
// con_write_line.
constexpr BuiltinBinding kConsole[] = {{"con_write_line", consoleWriteLine}};

// The runtime's view of the device for an applet at <root>/apps/<name>.
class DeviceHost : public MachineHost {
 public:
  explicit DeviceHost(const DeviceFiles& files) : files_(files) {}
  void showMessage(std::u16string_view text, std::u16string_view caption) override {
    // Messages gather as caption: text lines, so a test requires none by comparing with an empty
    // string.
    messages += utf8FromUtf16(caption) + ": " + utf8FromUtf16(text) + "\n";
  }
  std::string nativePath(std::u16string_view path) override { return files_.nativePath(path); }
  std::string locateLibrary(std::u16string_view name) override {
    return locateExtensionLibrary(files_, files_.root() + "/apps/program.app", name);
  }
  std::string messages;

 private:
  const DeviceFiles& files_;
};

class CompiledApplets : public ::testing::Test {
 protected:
  // Compiles `source` (with the files in `extra`, relative to it) and runs
  // it as \apps\program.app; returns the console text.
  std::string run(const std::string& source, compiler::MemoryFiles files = {}) {
    // Compiled as /src/program.vn, so relative names such as a #resource file resolve under /src,
    // where `files` holds them.
    compiler::CompileResult built = compiler::compileText("/src/program.vn", utf16FromUtf8(source), files);
    if (!built.ok) {
      ADD_FAILURE() << built.error.line << ": " << utf8FromUtf16(built.error.text);
      return {};
    }
    Machine machine(&host);
    EXPECT_EQ(bindAllBuiltins(machine.builtins()), 0);
    catalog::bindFamily(machine.builtins(), kConsole);
    // File built-ins reach the disk through this service, so device paths land inside the
    // temporary root.
    machine.setService<DeviceFiles>(&root.files());
    EXPECT_TRUE(machine.runImage(built.image, u"\\apps\\program.app"));
    // Removes the resource files before the console is read; the resources test expects /temp to
    // be empty afterwards.
    machine.deleteResources();
    return machine.state<Console>().text;
  }

  TempDeviceRoot root;
  DeviceHost host{root.files()};
};

TEST_F(CompiledApplets, WriteReadCopyAndFindFiles) {
  std::string console = run(R"(
void main() {
  int h = file_open("\\My Documents\\notes.txt", 1, 0x1002);
  con_write_line("write " + file_write_text(h, "héllo", 100) + " size " + file_size(h));
  file_seek(h, 0, 0);
  con_write_line("read " + file_read_text(h, 4) + " at " + file_tell(h));
  file_close(h);
  h = file_open("\\my documents\\NOTES.TXT", 0, 0);
  con_write_line("byte " + file_read_byte(h) + " int " + file_read_int(h));
  file_close(h);
  con_write_line("closed " + file_write_byte(h, 1) + " " + file_size(h) + " " + file_text_mode(h));
  con_write_line("none " + file_size(-1) + " " + file_write_text(-1, "x", 1));

  file_create_dir("\\My Documents\\box");
  con_write_line("copy " + file_copy("\\My Documents\\notes.txt", "\\My Documents\\box\\a.txt", 1) +
                 " " + file_copy_to("\\My Documents\\box\\b.txt", "\\My Documents\\notes.txt", 1) +
                 " " + file_copy_to("\\My Documents\\box\\b.txt", "\\My Documents\\notes.txt", 1));
  con_write_line("move " + file_move("\\My Documents\\box\\b.txt", "\\My Documents\\box\\c.dat"));
  string name = file_find(1, "\\My Documents\\box\\*.*");
  while (name != "") {
    con_write_line("found " + name + " " + file_attributes("\\My Documents\\box\\" + name));
    name = file_find(0, "");
  }
  con_write_line("folder " + file_attributes("\\My Documents\\box") + " missing " + file_attributes("\\nothing"));
}
)");
  // Text goes out as two bytes a character, so five characters make 10 bytes and 4 bytes read back
  // give hé at offset 4; the reopen in other case finds the same file; a repeated file_copy_to
  // gives 0 once box\\b.txt exists; attributes are 32 for a file, 16 for a folder and -1 for no
  // entry.
  EXPECT_EQ(console,
            "write 10 size 10\n"
            "read hé at 4\n"
            "byte 104 int 1811998976\n"  // 'h', then 00 E9 00 6C
            "closed -1 -1 0\n"
            "none 0 -1\n"
            "copy 1 1 0\n"
            "move 1\n"
            "found a.txt 32\n"
            "found c.dat 32\n"
            "folder 16 missing -1\n");
  EXPECT_EQ(host.messages, "");
}

TEST_F(CompiledApplets, ResourcesAreFilesUnderTheirNames) {
  compiler::MemoryFiles files;
  files.add("/src/data.bin", "ABC");
  // An empty resource still becomes a file, so its path shows the file attribute 32.
  files.add("/src/empty.bin", "");
  std::string console = run(R"(
#resource 3 "data.bin"
#resource 9 "empty.bin"
void main() {
  string path = file_resource_path(3);
  int h = file_open(path, 0, 0);
  con_write_line(path + " " + file_read_text(h, 10) + " " + file_size(h));
  file_close(h);
  con_write_line(file_resource_path(9) + " " + file_attributes(file_resource_path(9)));
  con_write_line(file_resource_path(4) + " " + file_attributes(file_resource_path(4)));
}
)", files);
  // Each resource is written as \\temp\\<key>_<number>.tmp, the key coming from the applet's path;
  // number 4 was never declared, so its path is given but no file exists (-1).
  std::string key = std::to_string(Machine::appletKey(u"\\apps\\program.app"));
  EXPECT_EQ(console, "\\temp\\" + key + "_3.tmp ABC 3\n" +
                     "\\temp\\" + key + "_9.tmp 32\n" +
                     "\\temp\\" + key + "_4.tmp -1\n");
  // Deleted at clean-up.
  EXPECT_TRUE(std::filesystem::is_empty(root.path() + "/temp"));
}

// The example program of examples/ with the sample library in the device's
// \Windows folder, where the runtime looks for a bare library name.
TEST_F(CompiledApplets, ExtensionDemoUsesTheSampleLibrary) {
  // A bare library name is looked for in the device's \\Windows folder, so the sample is put there
  // as vnsample.so.
  std::filesystem::copy_file(VANTIC_SAMPLE_LIBRARY, root.path() + "/Windows/vnsample.so");
  compiler::DiskFiles disk;
  std::string source = std::string(VANTIC_EXAMPLES_DIR) + "/extension_demo.vn";
  compiler::CompileResult built = compiler::compileFile(source, disk);
  ASSERT_TRUE(built.ok) << built.error.line << ": " << utf8FromUtf16(built.error.text);
  // Built by hand rather than through run(): the source is read from disk and the applet runs
  // under its own path.
  Machine machine(&host);
  EXPECT_EQ(bindAllBuiltins(machine.builtins()), 0);
  catalog::bindFamily(machine.builtins(), kConsole);
  ASSERT_TRUE(machine.runImage(built.image, u"\\apps\\extension_demo.app"));
  // Read in binary so the expected text keeps its line endings byte for byte.
  std::ifstream expected(std::string(VANTIC_EXAMPLES_DIR) + "/extension_demo.out", std::ios::binary);
  std::stringstream text;
  text << expected.rdbuf();
  EXPECT_EQ(machine.state<Console>().text, text.str());
  EXPECT_EQ(host.messages, "");
}

}  // namespace
}  // namespace vantic
