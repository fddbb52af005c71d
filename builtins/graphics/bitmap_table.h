// The bitmaps an applet holds, numbered with the Machine's other handles: a
// deleted, forged or foreign handle names no bitmap and never reaches one
// loaded later. Bitmaps go only with bmp_delete, or all together when the
// run ends.
#pragma once

#include <QImage>

#include "vm/handle_table.h"

namespace vantic {

inline HandleTable<QImage>& bitmaps(Machine& machine) { return handleTable<QImage>(machine); }

}  // namespace vantic
