// The console, dialog, event, timer and application built-ins.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "builtins/ui/ui_host.h"
#include "vm/builtin_table.h"

namespace vantic {

std::span<const BuiltinBinding> uiBuiltins();

// The file dialogs' filter list: the argument ("Text|*.txt|...") followed by
// "All Documents (*.*)|*.*||", read as description and pattern pairs up to
// the first empty description. An empty argument gives no filter at all.
std::vector<FileFilter> parseFileFilters(std::u16string_view argument);

// The slots that app_set_slot writes (1 to 4).
struct SlotTable {
  int32_t values[4] = {};
};

// The prompt's last caption and result.
struct PromptState {
  RefString caption;
  RefString result;
};

}  // namespace vantic
