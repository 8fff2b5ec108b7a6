#include "ui/win32/edge_guard.h"

namespace quillet::ui::win32 {

void EdgeGuard::failed() const noexcept {
  // Set before the box opens: its own message loop may meet the next failure.
  if (told_.exchange(true)) return;
  try {
    boxes_.inform(failure_text, ui::Icon::error);
  } catch (...) {
    // Nothing is left to tell the user with.
  }
}

}  // namespace quillet::ui::win32
