// The item text of the pop-up menu messages, as an applet passes it: any
// UTF-16 text. Every item is a separator (without a label) or carries a
// label that does not start like one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/popup_items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  for (const vantic::PopupItem& item : vantic::parsePopupItems(text)) {
    if (item.separator ? !item.label.empty() : item.label.empty() || item.label.rfind(u"---", 0) == 0)
      std::abort();
  }
  (void)vantic::parseMenuCommand(text);
  return 0;
}
