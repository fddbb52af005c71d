// Qt keys and the virtual-key codes that applets see.
#pragma once

#include <cstdint>

#include <QString>
#include <Qt>

namespace vantic {

// The virtual-key code of a Qt key; 0 when it has none. Keypad digits give
// the numeric-pad codes.
uint8_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The Qt key of a virtual-key code (Qt::Key_unknown when there is none) and
// the character a plain press of it types ("" when none).
int qtKeyOf(uint8_t virtualKey);
QString textOfVirtualKey(uint8_t virtualKey);

}  // namespace vantic
