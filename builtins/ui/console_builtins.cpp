// Console output and the modal dialogs.
#include "builtins/ui/console_builtins.h"

#include <string>

#include "builtins/ui/ui_builtins.h"
#include "builtins/ui/window_messages.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Null for a Machine outside the runtime; every row below then does nothing or gives its failure
// value.
UiHost* host(Machine& m) { return m.service<UiHost>(); }

// The text goes to the console as it is; no line end is added.
void conWrite(Machine& m, Value&, int, Value* args) {
  if (UiHost* h = host(m)) h->consoleInsert(args[0].textView());
}

void conWriteLine(Machine& m, Value&, int, Value* args) {
  // One call to the console: the line and its end arrive together.
  if (UiHost* h = host(m)) {
    // The view is copied into an owned string so that the line end can be appended.
    std::u16string line(args[0].textView());
    line += u"\r\n";
    h->consoleInsert(line);
  }
}

void conClear(Machine& m, Value&, int, Value*) {
  if (UiHost* h = host(m)) h->consoleClear();
}

// Without a host the answer is Failed, which conMessageBox and conConfirm both turn into 0.
DialogAnswer ask(Machine& m, MessageRequest request) {
  UiHost* h = host(m);
  return h ? h->messageBox(request) : DialogAnswer::Failed;
}

void conAlert(Machine& m, Value&, int, Value* args) {
  // The caption is always "ALERT" with a warning icon and one OK button; the result value is left
  // untouched.
  ask(m, {args[0].asString().str(), u"ALERT", MessageIcon::Warning, MessageButtons::Ok});
}

// Both 1 and 2 give Information, 3 gives Error, and every other value, 0 and negatives included,
// gives no icon.
MessageIcon iconOf(int32_t icon) {
  switch (icon) {
    case 1:
    case 2: return MessageIcon::Information;
    case 3: return MessageIcon::Error;
    default: return MessageIcon::None;
  }
}

// 0 and every value outside 1..3 give a lone OK button; e.g. buttonsOf(7) is Ok.
MessageButtons buttonsOf(int32_t buttons) {
  switch (buttons) {
    case 1: return MessageButtons::OkCancel;
    case 2: return MessageButtons::YesNo;
    case 3: return MessageButtons::YesNoCancel;
    default: return MessageButtons::Ok;
  }
}

void conMessageBox(Machine& m, Value& result, int, Value* args) {
  DialogAnswer answer = ask(m, {args[0].asString().str(), args[1].asString().str(), iconOf(args[2].asInt()),
                                buttonsOf(args[3].asInt())});
  // Ok and Yes both give 1, Cancel gives -1, and No, Failed and any other answer give 0; so under
  // Yes/No/Cancel, No is 0 and Cancel is -1.
  switch (answer) {
    case DialogAnswer::Ok:
    case DialogAnswer::Yes: result.setInt(1); break;
    case DialogAnswer::Cancel: result.setInt(-1); break;
    default: result.setInt(0); break;
  }
}

void conConfirm(Machine& m, Value& result, int, Value* args) {
  DialogAnswer answer = ask(m, {args[0].asString().str(), u"CONFIRM", MessageIcon::None, MessageButtons::OkCancel});
  // Cancel and a missing host both give 0.
  result.setInt(answer == DialogAnswer::Ok ? 1 : 0);
}

void conPrompt(Machine& m, Value& result, int, Value* args) {
  // Caption and result live in per-machine state, so the caption stays valid while the host reads
  // its view, and the returned string is set from the stored result.
  PromptState& prompt = m.state<PromptState>();
  prompt.caption = args[0].asString();
  UiHost* h = host(m);
  std::u16string typed = h ? h->prompt(prompt.caption.view()) : std::u16string();
  // Input is capped at 1023 code units: a 1500-unit entry keeps its first 1023. Without a host the
  // result is an empty string.
  if (typed.size() > 1023) typed.resize(1023);
  prompt.result.assign(typed);
  result.setString(prompt.result);
}

void conSetAbout(Machine& m, Value&, int, Value* args) {
  if (UiHost* h = host(m)) h->setAboutText(args[0].textView());
}

// Sends the console toggle when the console's visibility differs from the
// one wanted.
void consoleTo(Machine& m, bool visible) {
  UiHost* h = host(m);
  // The command toggles visibility, so it is sent only when the state differs: two con_show calls
  // in a row send it once.
  if (h && h->consoleVisible() != visible) h->sendCommand(kCommandConsole);
}

void conShow(Machine& m, Value&, int, Value*) { consoleTo(m, true); }
void conHide(Machine& m, Value&, int, Value*) { consoleTo(m, false); }

void conShowAbout(Machine& m, Value&, int, Value*) {
  if (UiHost* h = host(m)) h->sendCommand(kCommandAbout);
}

void fileDialog(Machine& m, Value& result, Value* args, FileDialogKind kind) {
  UiHost* h = host(m);
  // parseFileFilters runs only when there is a host; without one the result is an empty string.
  result.setString(h ? h->fileDialog(kind, parseFileFilters(args[0].textView())) : std::u16string());
}

void conOpenFile(Machine& m, Value& result, int, Value* args) { fileDialog(m, result, args, FileDialogKind::Open); }
void conSaveFile(Machine& m, Value& result, int, Value* args) { fileDialog(m, result, args, FileDialogKind::Save); }

// con_hide2 and con_show2 are bound to the same handlers as con_hide and con_show.
constexpr BuiltinBinding kBindings[] = {
    {"con_write", conWrite},
    {"con_write_line", conWriteLine},
    {"con_alert", conAlert},
    {"con_clear", conClear},
    {"con_prompt", conPrompt},
    {"con_message_box", conMessageBox},
    {"con_confirm", conConfirm},
    {"con_set_about", conSetAbout},
    {"con_show", conShow},
    {"con_hide", conHide},
    {"con_hide2", conHide},
    {"con_show2", conShow},
    {"con_show_about", conShowAbout},
    {"con_open_file", conOpenFile},
    {"con_save_file", conSaveFile},
};

}  // namespace

// Parts alternate description and pattern. The appended default pair ends in "||", which yields
// empty parts, and pairing stops at the first empty description. "Text|*.txt" gives Text and All
// Documents; "Text|*.txt|" gives only Text, since the empty part after it comes first; an empty
// argument gives no filters, its first part being empty.
std::vector<FileFilter> parseFileFilters(std::u16string_view argument) {
  std::u16string text(argument);
  text += u"|All Documents (*.*)|*.*||";
  std::vector<std::u16string_view> parts;
  // The views in `parts` point into `text`, which outlives them; the filters copy what they keep.
  std::u16string_view rest(text);
  for (;;) {
    size_t bar = rest.find(u'|');
    // The piece after the last bar is kept as the final part; with the "||" ending it is empty.
    if (bar == std::u16string_view::npos) {
      parts.push_back(rest);
      break;
    }
    parts.push_back(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
  }
  std::vector<FileFilter> filters;
  // `i + 1 < parts.size()` drops a description left without a pattern.
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
    filters.push_back({std::u16string(parts[i]), std::u16string(parts[i + 1])});
  return filters;
}

std::span<const BuiltinBinding> consoleBuiltins() { return kBindings; }

}  // namespace vantic
