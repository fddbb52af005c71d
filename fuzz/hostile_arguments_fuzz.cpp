// Built-in rows of every family called with hostile arguments. Each input
// becomes a program of up to 32 calls: the bytes choose the rows and, for
// each argument, a value from pools of extreme numbers, long and zero-filled
// texts, paths onto the registry and the object store, special files (a
// FIFO, links to devices, pictures declaring huge sizes) and forged or real
// handles (the results of earlier calls). The program is compiled by the
// real compiler and run by the real runtime (offscreen, dialogs answered
// with their defaults) in a fresh device root. A crash, a hang (libFuzzer's
// -timeout), a blow-up of memory (-rss_limit_mb, -malloc_limit_mb), or a
// store that no longer opens afterwards is a finding.
//
// The rows that start other programs (shell execute, the scheduler, the
// help viewer), the serial ports, and the waits for input are left out:
// they would reach outside the machine's test folder or wait by design.
// Texts the fuzzer spells itself never start with "/", so every path
// stays inside the device root.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "builtins/catalog/catalog.h"
#include "builtins/test_support/hostile_files.h"
#include "compiler/compile.h"
#include "compiler/source_files.h"
#include "host/dialogs.h"
#include "host/runtime.h"
#include "host/vm_thread.h"
#include "platform/device_files.h"
#include "platform/object_store.h"
#include "platform/registry.h"
#include "vm/applet_format.h"

namespace {

using vantic::catalog::Family;
using vantic::catalog::Row;

constexpr size_t kMaxCalls = 32;
constexpr int kResultSlots = 8;

// Rows that start programs, touch ports, or wait for input by design.
constexpr std::string_view kLeftOut[] = {
    "sys_shell_execute", "sys_run_at_time", "sys_show_help", "evt_get",  "evt_wait_pen",
    "evt_wait_char",     "evt_sleep",       "app_exit",      "ser_wait_event",
};

bool leftOut(const Row& row) {
  if (row.name.empty() || row.family == Family::Serial || row.family == Family::Reserved ||
      row.family == Family::Empty)
    return true;
  for (std::string_view name : kLeftOut)
    if (row.name == name) return true;
  return false;
}

const std::vector<const Row*>& callableRows() {
  static const std::vector<const Row*> rows = [] {
    std::vector<const Row*> list;
    for (const Row& row : vantic::catalog::rows())
      if (!leftOut(row)) list.push_back(&row);
    return list;
  }();
  return rows;
}

// Integers: extremes, flags and sizes the rows know, real handles (earlier
// results) and addresses.
constexpr std::string_view kIntegers[] = {
    "0",          "1",           "-1",         "2",          "3",          "4",
    "7",          "8",           "16",         "100",        "240",        "320",
    "255",        "256",         "1000",       "32767",      "65535",      "65536",
    "4097",       "8194",        "12290",      "2147483647", "(-2147483647 - 1)",
    "-2",         "1000000",     "1073741824", "-100000",    "12",         "256",
    "(-2147483647)", "(-2147483646)", "(-2147483645)", "r[0]", "r[1]",    "r[2]",
    "r[3]",       "r[4]",        "r[5]",       "r[6]",       "r[7]",       "&cells[0]",
    "&cells[63]", "(&cells[63] + 1)",
};
constexpr std::string_view kFloats[] = {
    "0.0", "-1.0", "3.5", "1e308", "(1e308 * 10.0)", "(-1e308 * 10.0)", "math_sqrt(-1.0)",
    "2147483648.0", "-2147483649.0", "1e-310",
};
constexpr std::string_view kChars[] = {"'\\0'", "'A'", "'\\xFFFF'", "'\\xD800'", "'|'", "'\\\\'"};

// Texts, set at the start of each program ("\\0" and "\\xD800" stand for
// those characters).
constexpr std::string_view kTexts[] = {
    "",
    "\\Windows\\registry.db",
    "\\WINDOWS\\ObjectStore.DB",
    "\\Windows\\registry.db-journal",
    "\\Windows\\objectstore.db-wal",
    "\\Windows",
    "\\",
    "..\\..\\..\\..",
    "\\fifo",
    "\\zero",
    "\\dir",
    "\\pictures\\bomb.jpg",
    "\\pictures\\huge.bmp",
    "\\pictures\\huge.png",
    "\\pictures\\huge.gif",
    "\\pictures\\small.bmp",
    "\\sounds\\empty.wav",
    "\\sounds\\short.wav",
    "\\x.lnk",
    "\\nothere.app",
    "\\temp\\new.txt",
    "Open|1|\\0|Quit|2",
    "dbus:session:org.vantic.None/a/b#a.b",
    "{00000000-0000-0000-0000-000000000000}",
    "Vantic.Calculator",
    "Software\\Vantic",
    "%s%s%n%x",
    "\\xD800",
    "BUTTON",
    "EDIT",
    "COMBOBOX",
    "LISTBOX",
    "SCROLLBAR",
    "STATIC",
    "*.*",
};
// Built at run time: texts longer than a constant may be, and the
// registry's native path in this run's root.
constexpr std::string_view kBuiltTexts[] = {"longText", "zeroText", "longPath", "storeNative"};

// One call: two bytes choose the row, then one byte each of its arguments;
// the bytes its arguments leave over spell a text or a 32-bit number where
// an argument asks for one.
constexpr size_t kRecordBytes = 12;
constexpr size_t kMaxArguments = kRecordBytes - 2;

struct Record {
  const uint8_t* bytes;
  size_t spareFrom;  // the first byte no argument uses

  std::u16string spelled() const {
    // Path characters, wildcards, separators of popup items, and zeros;
    // never "/", so the text stays under the device root.
    static constexpr char16_t kAlphabet[] = u"aZ9\\.*?| #:\0_-{}$%\x00e9\xd800";
    constexpr size_t kLetters = std::size(kAlphabet) - 1;
    std::u16string text;
    for (size_t i = spareFrom; i < kRecordBytes; ++i) text += kAlphabet[bytes[i] % kLetters];
    return text;
  }
  int32_t word() const {
    uint32_t w = 0;
    for (size_t i = spareFrom; i < spareFrom + 4; ++i) w = w << 8 | (i < kRecordBytes ? bytes[i] : 0);
    return int32_t(w);
  }
};

std::string literal(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) {
    bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
    if (plain) {
      out += char(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%04X", unsigned(c));
      out += escape;
    }
  }
  return out + "\"";
}

std::string argument(char type, uint8_t pick, const Record& record) {
  switch (type) {
    case 's': {
      constexpr size_t kFixed = std::size(kTexts), kBuilt = std::size(kBuiltTexts);
      if (pick < kFixed) return "t[" + std::to_string(pick) + "]";
      if (pick < kFixed + kBuilt) return std::string(kBuiltTexts[pick - kFixed]);
      return literal(record.spelled());
    }
    case 'f': return std::string(kFloats[pick % std::size(kFloats)]);
    case 'c': return std::string(kChars[pick % std::size(kChars)]);
    case 'a': {
      static constexpr char kAny[] = {'i', 'i', 's', 'f', 'c'};
      return argument(kAny[pick % std::size(kAny)], uint8_t(pick / std::size(kAny)), record);
    }
    default:
      if (pick < std::size(kIntegers)) return std::string(kIntegers[pick]);
      if (pick < 0xF0) return std::to_string(int32_t(pick) - 128);
      return "(" + std::to_string(int64_t(record.word())) + ")";
  }
}

std::string callStatement(const Row& row, const uint8_t* bytes, int slot) {
  size_t count = std::min(row.arguments.size(), kMaxArguments);
  Record record{bytes, 2 + count};
  std::string call = std::string(row.name) + "(";
  for (size_t i = 0; i < row.arguments.size(); ++i) {
    if (i) call += ", ";
    call += argument(row.arguments[i], i < count ? bytes[2 + i] : 0, record);
  }
  call += ")";
  switch (row.result) {
    case 'i': return "  r[" + std::to_string(slot) + "] = " + call + ";\n";
    case 's': return "  sr = " + call + ";\n";
    case 'f': return "  fr = " + call + ";\n";
    case 'c': return "  cr = " + call + ";\n";
    default: return "  " + call + ";\n";
  }
}

std::string program(const uint8_t* data, size_t size, const std::string& storeNative) {
  std::string source =
      "int r[8];\nint cells[64];\nstring t[" + std::to_string(std::size(kTexts)) + "];\n"
      "string sr;\nfloat fr;\nchar cr;\n"
      "void main() {\n"
      "  string longText = \"AAAAAAAAAAAAAAAA\";\n"
      "  for (int a = 0; a < 13; a++) longText = longText + longText;\n"
      "  string zeroText = \"\\x0000\\x0000\\x0000\\x0000\";\n"
      "  for (int b = 0; b < 10; b++) zeroText = zeroText + zeroText;\n"
      "  string longPath = \"\\\\a\";\n"
      "  for (int c = 0; c < 11; c++) longPath = longPath + longPath;\n"
      "  string storeNative = " + literal(std::u16string(storeNative.begin(), storeNative.end())) + ";\n";
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    std::u16string text(kTexts[i].begin(), kTexts[i].end());
    // "\0" and "\xD800" in the table stand for the characters themselves.
    for (size_t at; (at = text.find(u"\\0")) != std::u16string::npos;) text.replace(at, 2, 1, u'\0');
    for (size_t at; (at = text.find(u"\\xD800")) != std::u16string::npos;) text.replace(at, 6, 1, u'\xD800');
    source += "  t[" + std::to_string(i) + "] = " + literal(text) + ";\n";
  }
  const std::vector<const Row*>& rows = callableRows();
  for (size_t call = 0; call < kMaxCalls && (call + 1) * kRecordBytes <= size; ++call) {
    const uint8_t* record = data + call * kRecordBytes;
    const Row& row = *rows[(size_t(record[0]) << 8 | record[1]) % rows.size()];
    source += callStatement(row, record, int(call % kResultSlots));
  }
  return source + "}\n";
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// The special and hostile files every run finds in its root.
void furnish(const std::filesystem::path& root) {
  using namespace vantic::testing;
  std::filesystem::create_directories(root / "dir");
  ::mkfifo((root / "fifo").c_str(), 0600);
  std::error_code ignored;
  std::filesystem::create_symlink("/dev/zero", root / "zero", ignored);
  writeFile(root / "pictures/bomb.jpg", progressiveJpegDeclaring(16000, 16000));
  writeFile(root / "pictures/huge.bmp", bitmapDeclaring(30000, 30000));
  writeFile(root / "pictures/huge.png", pngDeclaring(30000, 30000));
  writeFile(root / "pictures/huge.gif", gifDeclaring(30000, 30000));
  writeFile(root / "pictures/small.bmp", bitmapDeclaring(4, 4));
  writeFile(root / "sounds/empty.wav", waveOfFrames(0));
  writeFile(root / "sounds/short.wav", waveOfFrames(400));
  std::string shortcut = "4#\\dir";
  writeFile(root / "x.lnk", std::vector<uint8_t>(shortcut.begin(), shortcut.end()));
}

// Both stores must still open after any program.
void checkStores(const vantic::DeviceFiles& files) {
  vantic::Registry registry(files);
  if (registry.openStatus() != vantic::RegistryStatus::kSuccess ||
      registry.writeText(vantic::RegistryRoot::CurrentUser, u"Fuzz", u"check", u"1") != 0) {
    std::fprintf(stderr, "the registry no longer opens after the program\n");
    std::abort();
  }
  vantic::ObjectStore store(files);
  if (store.createDatabase(u"fuzz check", 0) == 0) {
    std::fprintf(stderr, "the object store no longer opens after the program\n");
    std::abort();
  }
}

std::filesystem::path workFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantic-fuzz-rows-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void run(const std::string& source) {
  std::filesystem::path root = workFolder() / "root";
  std::filesystem::remove_all(root);
  vantic::DeviceFiles files(root.string());
  furnish(root);
  vantic::compiler::MemoryFiles sources;
  sources.add("/f/main.vn", source);
  vantic::compiler::CompileResult compiled = vantic::compiler::compileFile("/f/main.vn", sources);
  if (!compiled.ok) {
    std::u16string text = compiled.error.text;
    std::fprintf(stderr, "the generated program does not compile: line %d: %s\n%s", compiled.error.line,
                 std::string(text.begin(), text.end()).c_str(), source.c_str());
    std::abort();
  }
  std::string applet = (root / "fuzz.app").string();
  std::vector<uint8_t> bytes = vantic::writeApplet(compiled.image);
  vantic::StartupOptions options;
  options.shellMode = false;
  options.appletPath = applet;
  options.deviceRoot = root.string();
  static std::FILE* log = std::fopen("/dev/null", "w");
  auto dialogs = std::make_unique<vantic::AnsweredDialogs>(std::vector<std::u16string>{}, log);
  {
    vantic::Runtime runtime(options, {}, files, applet, std::move(bytes), std::move(dialogs));
    if (!runtime.start()) std::abort();
    while (!runtime.vmThread()->programEnded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
  }
  checkStores(files);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::filesystem::path work = workFolder();
  std::filesystem::create_directories(work / "home");
  std::filesystem::create_directories(work / "bin");
  std::filesystem::create_directories(work / "runtime");
  ::chmod((work / "runtime").c_str(), 0700);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("HOME", (work / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (work / "home").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
  // No program of this machine is found, no bus is reached, no sound plays.
  ::setenv("PATH", (work / "bin").c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (work / "no-bus").string()).c_str(), 1);
  ::setenv("VANTIC_SOUND_DEVICE", "null", 1);
  static int qtArgc = 1;
  static char* qtArgv[] = {(*argv)[0], nullptr};
  (void)argc;
  new QApplication(qtArgc, qtArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path root = workFolder() / "root";
  std::string storeNative = (root / "Windows" / "registry.db").string();
  std::string source = program(data, size, storeNative);
  // For looking into a finding: the program an input makes.
  if (std::getenv("VANTIC_FUZZ_SHOW_PROGRAM")) std::fprintf(stderr, "%s", source.c_str());
  run(source);
  return 0;
}
