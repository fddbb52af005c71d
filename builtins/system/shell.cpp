// sys_shell_execute, sys_create_shortcut, sys_add_recent_doc, sys_show_help.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "builtins/system/companion_programs.h"
#include "builtins/system/files.h"
#include "builtins/system/recent_documents.h"
#include "builtins/system/system_builtins.h"
#include "platform/device_files.h"
#include "platform/name_case.h"
#include "platform/process_start.h"
#include "platform/shortcut_file.h"
#include "vm/machine.h"
#include "vm/ref_string.h"

namespace vantic {
namespace {

// A shortcut may name another shortcut; a chain longer than this (or one
// that comes back to itself) is refused.
constexpr int kShortcutDepth = 8;
// How long the desktop's opener has to refuse a document. An opener that is
// still running by then has taken it (some keep running with the program
// they started).
constexpr auto kOpenerVerdictWait = std::chrono::milliseconds(1500);
// The help viewer's command line holds 520 characters with "file:" and the
// terminator.
constexpr size_t kHelpArgumentLimit = 514;

// The desktop's openers, the first one present is used.
struct Opener {
  std::string_view program;
  std::string_view command;
};
constexpr Opener kOpeners[] = {{"xdg-open", ""}, {"gio", "open"}};

// Verbs the desktop's opener carries out (it only opens); an applet is only
// opened.
constexpr std::u16string_view kOpenerVerbs[] = {u"", u"open", u"explore", u"edit"};
constexpr std::u16string_view kAppletVerbs[] = {u"", u"open"};

template <size_t N>
bool verbIn(std::u16string_view verb, const std::u16string_view (&verbs)[N]) {
  std::u16string key = nameCompareKey(verb);
  for (std::u16string_view known : verbs)
    if (key == nameCompareKey(known)) return true;
  return false;
}

// "https://...", "mailto:...": an address for the desktop, not a path.
bool isAddress(std::u16string_view file) {
  size_t colon = file.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char16_t c = file[i];
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && !(i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) return false;
  }
  std::u16string_view rest = file.substr(colon + 1);
  return rest.starts_with(u"//") || nameCompareKey(file.substr(0, colon)) == u"MAILTO";
}

// Hands a native path (always absolute) or an address to the desktop.
bool openWithDesktop(const std::string& target) {
  for (const Opener& opener : kOpeners) {
    std::string program = findProgram(opener.program);
    if (program.empty()) continue;
    ProcessRequest request{program, {}, {}};
    if (!opener.command.empty()) request.arguments.emplace_back(opener.command);
    request.arguments.push_back(target);
    ProcessVerdict verdict = runWithin(request, kOpenerVerdictWait);
    return verdict == ProcessVerdict::Succeeded || verdict == ProcessVerdict::StillRunning;
  }
  return false;
}

bool shellExecute(Machine& m, std::u16string_view verb, std::u16string_view file, int depth) {
  if (file.empty()) return false;
  if (isAddress(file)) return verbIn(verb, kOpenerVerbs) && openWithDesktop(utf8FromUtf16(file));
  std::string native = machineFiles(m).nativePath(file);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0) return false;
  bool regular = S_ISREG(info.st_mode);
  if (regular && isShortcutName(file)) {
    std::optional<std::u16string> target = readShortcut(native);
    if (!target || depth == 0) return false;
    return shellExecute(m, verb, splitShortcutTarget(*target).path, depth - 1);
  }
  if (regular && isAppletName(file)) {
    if (!verbIn(verb, kAppletVerbs)) return false;
    ProcessRequest runtime = runtimeRequest(m, file);
    return !runtime.program.empty() && startDetached(runtime);
  }
  return verbIn(verb, kOpenerVerbs) && openWithDesktop(native);
}

// The parameters are not passed on: an applet runtime takes only the
// applet, and the desktop's opener only the document.
void sysShellExecute(Machine& m, Value& result, int, Value* args) {
  result.setInt(shellExecute(m, args[0].textView(), args[1].textView(), kShortcutDepth) ? 1 : 0);
}

void sysCreateShortcut(Machine& m, Value& result, int, Value* args) {
  std::string native = machineFiles(m).nativePath(args[0].textView());
  result.setInt(writeShortcut(machineFiles(m), native, args[1].textView()) ? 1 : 0);
}

void sysAddRecentDoc(Machine& m, Value&, int, Value* args) { addRecentDocument(machineFiles(m), args[0].textView()); }

void sysShowHelp(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  std::u16string_view file = args[0].textView();
  if (file.size() > kHelpArgumentLimit) return;
  ProcessRequest viewer = helpViewerRequest(m, "file:" + utf8FromUtf16(file));
  if (!viewer.program.empty() && startDetached(viewer)) result.setInt(1);
}

constexpr BuiltinBinding kBindings[] = {
    {"sys_shell_execute", sysShellExecute},
    {"sys_create_shortcut", sysCreateShortcut},
    {"sys_add_recent_doc", sysAddRecentDoc},
    {"sys_show_help", sysShowHelp},
};

}  // namespace

std::span<const BuiltinBinding> shellBuiltins() { return kBindings; }

}  // namespace vantic
