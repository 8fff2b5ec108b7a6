// Where the keyboard can go: the controls a user can reach with Tab, in the order they were made,
// the option buttons that the arrow keys move between, and those out of reach (hidden, or under a
// disabled parent) whose keys the message loop drops.
#pragma once

#include <windows.h>

#include <vector>

namespace quillet::ui::win32 {

// Gives a new control or page its place in the keyboard order: after everything made before it.
// The order in which controls lie over one another (control_layers.h) does not change it.
void take_keyboard_place(HWND control);

// Marks an edit box that first_input passes over: one whose text is stored as it is typed.
void keep_focus_out_on_arrival(HWND edit);

// The tab stops the keyboard can reach inside container, in keyboard order: visible, enabled
// controls with WS_TABSTOP, looked for inside visible, enabled control parents too.
[[nodiscard]] std::vector<HWND> tab_stops(HWND container);

// The first of tab_stops(container); nullptr when there is none.
[[nodiscard]] HWND first_tab_stop(HWND container);

// Where the focus goes as a page is shown or the window is entered afresh: the first tab stop
// inside container that takes typing (an edit or combo box, a read-only one too) and is not marked
// by keep_focus_out_on_arrival, else the first tab stop; nullptr when there is none.
[[nodiscard]] HWND first_input(HWND container);

// The tab stop after from (before it when backwards) in tab_stops(root), round the end; the first
// (last) one when from is none of them.
[[nodiscard]] HWND next_tab_stop(HWND root, HWND from, bool backwards);

// Option buttons form a group when they were made one after another on one container, captions
// and other labels between them aside. The first of a group carries WS_GROUP.
[[nodiscard]] bool is_option_button(HWND control);
void mark_option_group(HWND option);
// The next (previous) reachable option button of option's group, round the end; option itself
// when it is alone.
[[nodiscard]] HWND next_in_option_group(HWND option, bool backwards);

// A control that has the focus when it is disabled (a job's button, while the job runs) hands it to
// its top-level window, whose keys then go on working; enabled again, it takes the focus back,
// unless the user has put it elsewhere meanwhile or the window is not the active one.
void park_focus(HWND control);
void take_back_focus(HWND control);

// Whether the user can see and use the control: it is shown, and neither it nor any window
// between it and its top-level window root is disabled.
[[nodiscard]] bool reachable(HWND control, HWND root);

}  // namespace quillet::ui::win32
