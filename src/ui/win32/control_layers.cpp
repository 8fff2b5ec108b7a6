/*
 * Sets a control's place among its siblings by layer with SetWindowPos, leaving its position, size
 * and activation unchanged.
 */
#include "ui/win32/control_layers.h"

#include "ui/win32/win32_control.h"

namespace quillet::ui::win32 {
namespace {

enum class Layer { top, middle, bottom };

Layer layer_of(HWND hwnd) {
  if (const Win32Control* control = Win32Control::of(hwnd)) {
    if (control->on_top()) return Layer::top;
    if (control->kind() == Kind::group_box) return Layer::bottom;
  }
  // Controls with no Win32Control, and ordinary ones, go in the middle layer.
  return Layer::middle;
}

bool overlap(HWND a, HWND b) {
  RECT ra{}, rb{}, common{};
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  return IntersectRect(&common, &ra, &rb) != 0;
}

void insert_after(HWND hwnd, HWND after) {
  SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void place_in_layer(HWND control) {
  const Layer layer = layer_of(control);
  if (layer != Layer::middle) {
    insert_after(control, layer == Layer::top ? HWND_TOP : HWND_BOTTOM);
    return;
  }
  HWND above = HWND_TOP;
  // Walks from the top past overlays and ordinary controls that do not overlap; the first group
  // box or overlapping ordinary control stops the walk, and the control is inserted after the last
  // sibling passed, just above the one that stopped it.
  for (HWND sibling = GetWindow(control, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == control) continue;
    const Layer sibling_layer = layer_of(sibling);
    if (sibling_layer == Layer::bottom || (sibling_layer == Layer::middle && overlap(sibling, control))) break;
    above = sibling;
  }
  insert_after(control, above);
}

void lift_to_top(HWND control) { insert_after(control, HWND_TOP); }

}  // namespace quillet::ui::win32
