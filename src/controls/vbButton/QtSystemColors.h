#pragma once

#include <QPalette>

#include "controls/vbButton/SystemColorTable.h"

namespace vbButtonCore {

// The system-colour table as the desktop's palette gives it: button face, text, the 3D edge shades,
// selection, window and tooltip colours. Entries a palette has no role for keep their classic values.
SystemColorTable SystemColorTableFromPalette(const QPalette& palette);

} // namespace vbButtonCore
