/*
 * Orders a window's controls for the keyboard and tracks which of them the keyboard can reach.
 * take_keyboard_place stamps each control with a rising number stored in a window property, and
 * ordered_children sorts siblings by that number. Tab stops are collected recursively through
 * control parents. Option groups are runs of option buttons among siblings, with labels skipped.
 * Focus parking stores the disabled control in a property on its top-level window; take_back_focus
 * reads that property and removes it.
 */
#include "ui/win32/keyboard_reach.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quillet::ui::win32 {
namespace {

// Windows are numbered as they are made, on the user-interface thread.
constexpr wchar_t order_property[] = L"QuilletKeyboardOrder";
// Set on edit boxes that the focus does not go to on arrival.
constexpr wchar_t no_arrival_property[] = L"QuilletNoArrival";
// Set on a top-level window that holds the focus for a disabled control: that control.
constexpr wchar_t parked_focus_property[] = L"QuilletParkedFocus";

// A window without the property reads as 0, so unnumbered windows sort ahead of numbered ones.
std::intptr_t place_of(HWND hwnd) { return reinterpret_cast<std::intptr_t>(GetPropW(hwnd, order_property)); }

// Both bits are masked, so the result is true only for a window that is visible and not disabled.
// Only the window's own style is checked.
bool usable(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

bool is_label(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return lstrcmpiW(name, L"Static") == 0;
}

// The children of container in keyboard order.
std::vector<HWND> ordered_children(HWND container) {
  std::vector<HWND> children;
  // GW_CHILD and GW_HWNDNEXT list the children in z-order, and stable_sort keeps that order among
  // children with equal places.
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  std::stable_sort(children.begin(), children.end(), [](HWND a, HWND b) { return place_of(a) < place_of(b); });
  return children;
}

void collect_tab_stops(HWND container, std::vector<HWND>& found) {
  for (HWND child : ordered_children(container)) {
    if (!usable(child)) continue;
    // A tab stop is not searched inside. A control parent without WS_TABSTOP is entered instead.
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) {
      found.push_back(child);
    } else if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      collect_tab_stops(child, found);
    }
  }
}

bool takes_typing(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return lstrcmpiW(name, L"Edit") == 0 || lstrcmpiW(name, L"ComboBox") == 0;
}

// An input a stray key may land in: its text is not stored as it changes.
bool arrival_input(HWND hwnd) { return takes_typing(hwnd) && !GetPropW(hwnd, no_arrival_property); }

// The option buttons of option's group, in keyboard order.
std::vector<HWND> option_group(HWND option) {
  const std::vector<HWND> siblings = ordered_children(GetParent(option));
  std::vector<HWND> run;
  bool holds_option = false;
  for (HWND sibling : siblings) {
    if (is_label(sibling)) continue;
    // Any control that is neither a label nor an option ends a run. Example: opt1, label, opt2,
    // edit, opt3, opt4, with option set to opt3. The edit clears opt1 and opt2, and the loop
    // returns opt3 and opt4.
    if (!is_option_button(sibling)) {
      if (holds_option) break;
      run.clear();
      continue;
    }
    run.push_back(sibling);
    holds_option = holds_option || sibling == option;
  }
  return run;
}

}  // namespace

void take_keyboard_place(HWND control) {
  // The counter starts at 1 so that 0 means a window has no place. It is a plain static that is
  // only changed on the user-interface thread.
  static std::intptr_t next = 1;
  SetPropW(control, order_property, reinterpret_cast<HANDLE>(next++));
}

// Any non-null value marks the box, since arrival_input only tests for presence.
void keep_focus_out_on_arrival(HWND edit) { SetPropW(edit, no_arrival_property, reinterpret_cast<HANDLE>(1)); }

std::vector<HWND> tab_stops(HWND container) {
  std::vector<HWND> found;
  collect_tab_stops(container, found);
  return found;
}

HWND first_tab_stop(HWND container) {
  const std::vector<HWND> stops = tab_stops(container);
  return stops.empty() ? nullptr : stops.front();
}

HWND first_input(HWND container) {
  const std::vector<HWND> stops = tab_stops(container);
  const auto input = std::find_if(stops.begin(), stops.end(), arrival_input);
  if (input != stops.end()) return *input;
  return stops.empty() ? nullptr : stops.front();
}

HWND next_tab_stop(HWND root, HWND from, bool backwards) {
  const std::vector<HWND> stops = tab_stops(root);
  if (stops.empty()) return nullptr;
  // A focused child of a tab stop (the edit box inside a combo box) counts as that tab stop.
  const auto at = std::find_if(stops.begin(), stops.end(), [&](HWND stop) { return stop == from || IsChild(stop, from); });
  if (at == stops.end()) return backwards ? stops.back() : stops.front();
  const auto index = static_cast<std::size_t>(std::distance(stops.begin(), at));
  const std::size_t n = stops.size();
  // Adding n avoids unsigned underflow. With n 4, going backwards from index 0 gives (0+4-1)%4,
  // which is 3.
  return stops[backwards ? (index + n - 1) % n : (index + 1) % n];
}

bool is_option_button(HWND control) {
  wchar_t name[16] = {};
  GetClassNameW(control, name, 16);
  if (lstrcmpiW(name, L"Button") != 0) return false;
  // BS_TYPEMASK isolates the button type, so check boxes and push buttons are not counted.
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
}

void mark_option_group(HWND option) {
  const std::vector<HWND> group = option_group(option);
  for (HWND member : group) {
    const LONG style = GetWindowLongW(member, GWL_STYLE);
    // The first member gets WS_GROUP and every other member loses it, so the system's dialog
    // navigation sees the run as a single group.
    const LONG wanted = member == group.front() ? (style | WS_GROUP) : (style & ~WS_GROUP);
    if (wanted != style) SetWindowLongW(member, GWL_STYLE, wanted);
  }
}

HWND next_in_option_group(HWND option, bool backwards) {
  std::vector<HWND> group = option_group(option);
  // Unusable members are removed, except option itself, so that it can still be found below.
  std::erase_if(group, [&](HWND member) { return member != option && !usable(member); });
  const auto at = std::find(group.begin(), group.end(), option);
  // When option is missing from its own group, it is returned, and take_arrow then clicks nothing.
  if (at == group.end()) return option;
  const auto index = static_cast<std::size_t>(std::distance(group.begin(), at));
  const std::size_t n = group.size();
  return group[backwards ? (index + n - 1) % n : (index + 1) % n];
}

bool reachable(HWND control, HWND root) {
  if (!IsWindowVisible(control)) return false;
  // The walk stops below root, so root's own enabled state is not checked. IsWindowVisible already
  // covers hidden ancestors.
  for (HWND w = control; w && w != root; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) return false;
  }
  return true;
}

void park_focus(HWND control) {
  if (GetFocus() != control) return;
  const HWND root = GetAncestor(control, GA_ROOT);
  // A control that is itself the top-level window has nowhere to park the focus.
  if (!root || root == control) return;
  SetPropW(root, parked_focus_property, control);
  SetFocus(root);
}

void take_back_focus(HWND control) {
  const HWND root = GetAncestor(control, GA_ROOT);
  if (!root || GetPropW(root, parked_focus_property) != control) return;
  RemovePropW(root, parked_focus_property);
  // The focus returns only when the root still holds it and the control is reachable. GetFocus is
  // null when the window is not active, so nothing happens then.
  if (GetFocus() == root && reachable(control, root)) SetFocus(control);
}

}  // namespace quillet::ui::win32
