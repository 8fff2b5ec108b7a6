// The order in which a container's controls lie over one another, kept in three layers from the
// top: controls made to stay on top (the busy overlays), ordinary controls, and group boxes, which
// are frames under their contents.
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

// Puts a new control into its layer. In the middle layer a control lies directly above the
// highest sibling it overlaps (a caption label over its check box, a button over a picture);
// one that overlaps none goes below the other ordinary controls, so that Tab still follows the
// order in which the controls were made (the dialog navigation walks the siblings from the top).
void place_in_layer(HWND control);

// Lifts a control to the top of its container: of two overlays in one place, the one shown last
// is the one seen.
void lift_to_top(HWND control);

}  // namespace quillet::ui::win32
