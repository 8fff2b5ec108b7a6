/*
 * Checks the widget layer on real Win32 windows: GBK texts and control states, calls from worker
 * threads done on the window thread, clicks and close, where the focus goes as pages change, keys
 * for hidden controls, ordinary and virtual report lists, Enter in edits and combo boxes, file
 * drops, and paths GBK cannot hold. Each test makes its own toolkit and window on the test thread.
 * Worker tests start a thread whose widget calls wait for this thread, so the test thread pumps
 * messages with serve_until until the worker's atomic flag is set, and only then joins it.
 */
#include "platform/unsupported_names.h"
#include "platform/win32/wide.h"
#include "ui/win32/win32_widgets.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quillet::ui::win32 {
namespace {

// Serves a worker's calls with this thread's message loop until the worker says it is done.
void serve_until(const std::atomic<bool>& done) {
  // Drains the queue while the worker runs, sleeping 1 ms whenever it is empty so the wait does
  // not spin a core; done is read atomically on each pass.
  MSG msg{};
  while (!done) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      Sleep(1);
    }
  }
}

TEST(Win32Widgets, ControlsKeepGbkTextsStatesAndColours) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"控件测试", 400, 300});
  Control& label = window->add(control_spec(Kind::label, "标签", {10, 10, 100, 20}));
  Control& box = window->add(control_spec(Kind::check_box, "选择", {10, 40, 100, 20}));
  Control& edit = window->add(control_spec(Kind::edit, "", {10, 70, 100, 20}));
  EXPECT_EQ(label.text(), "标签");
  // The text carries raw bytes beyond the plain Chinese characters, and these must come back byte
  // for byte.
  edit.set_text("密码\xA1\xA1x");
  EXPECT_EQ(edit.text(), "密码\xA1\xA1x");
  edit.set_masked(true);
  EXPECT_TRUE(edit.masked());
  box.set_checked(true);
  EXPECT_TRUE(box.checked());
  label.set_color({15, 109, 199});
  EXPECT_EQ(label.color(), (Color{15, 109, 199}));
  label.set_visible(false);
  EXPECT_FALSE(label.visible());
  box.set_enabled(false);
  EXPECT_FALSE(box.enabled());
}

// Each call from the worker must be done before it returns, so reading a value back at once
// already sees the new state.
TEST(Win32Widgets, AWorkerThreadsCallsAreDoneOnTheWindowThreadBeforeTheyReturn) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"线程测试", 400, 300});
  Control& button = window->add(control_spec(Kind::button, "开始", {10, 10, 100, 24}));
  PageArea& pages = window->add_page_area({0, 40, 400, 200}, {"a", "b", "c"});
  std::vector<std::string> seen;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    button.set_enabled(false);
    seen.push_back(button.enabled() ? "enabled" : "disabled");
    button.set_text("进行中");
    seen.push_back(button.text());
    pages.select(2);
    seen.push_back(std::to_string(pages.selected()));
    button.set_enabled(true);
    done = true;
  });
  // The worker's calls are run on this thread, so it has to pump messages until the worker is
  // done; only then is joining safe.
  serve_until(done);
  worker.join();
  // seen is written only by the worker and read here after join, which orders the two threads'
  // accesses.
  EXPECT_EQ(seen, (std::vector<std::string>{"disabled", "进行中", "2"}));
  EXPECT_TRUE(button.enabled());
}

// Work run together is done on the window's thread, with the widget calls inside it made there in
// place, and the worker's call returns once it is done.
TEST(Win32Widgets, AWorkerRunsSeveralCallsTogetherOnTheWindowThread) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"线程测试", 400, 300});
  Control& box = window->add(control_spec(Kind::check_box, "选择", {10, 10, 100, 20}));
  ListSpec spec;
  spec.at = {10, 40, 300, 200};
  spec.columns = {{"a", 100}, {"b", 100}};
  ReportList& list = window->add_list(spec);
  list.add_row({"1", "x"});
  // Taken on the test thread, which made the window and so owns its messages.
  const DWORD window_thread = GetCurrentThreadId();
  std::vector<std::string> seen;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    toolkit.run_together([&] {
      seen.push_back(GetCurrentThreadId() == window_thread ? "window thread" : "another thread");
      box.set_checked(true);
      seen.push_back(box.checked() ? "checked" : "unchecked");
      list.set_cell(0, 1, "状态");
      seen.push_back(list.cell(0, 1));
    });
    seen.push_back("returned");
    done = true;
  });
  serve_until(done);
  worker.join();
  // "returned" comes last, showing that run_together returns only after the whole block has run on
  // the window thread.
  EXPECT_EQ(seen, (std::vector<std::string>{"window thread", "checked", "状态", "returned"}));
}

TEST(Win32Widgets, ClicksReachHandlersAndClosingRunsTheCloseHandler) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"点击测试", 400, 300});
  Control& label = window->add(control_spec(Kind::label, "页面", {10, 10, 100, 20}));
  Control& box = window->add(control_spec(Kind::check_box, "", {10, 40, 20, 20}));
  int label_clicks = 0;
  bool box_state = false;
  bool closed = false;
  label.on_click([&] { ++label_clicks; });
  box.on_click([&] { box_state = box.checked(); });
  window->on_close([&] { closed = true; });
  window->show();
  auto* native_label = static_cast<Win32Control*>(&label);
  auto* native_box = static_cast<Win32Control*>(&box);
  // A label's click arrives at its parent as STN_CLICKED, with the control named by its handle and
  // the id left at 0.
  SendMessageW(GetParent(native_label->hwnd()), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED),
               reinterpret_cast<LPARAM>(native_label->hwnd()));
  // BM_CLICK toggles the check box before its click handler runs, so the handler already reads it
  // as checked.
  SendMessageW(native_box->hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(label_clicks, 1);
  EXPECT_TRUE(box_state);
  window->close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(window->is_open());
}

HWND native(Control& control) { return static_cast<Win32Control*>(&control)->hwnd(); }

TEST(Win32Widgets, TheFocusLeavesAPageAsItIsHidden) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"换页", 400, 300});
  Control& outside = window->add(control_spec(Kind::button, "外", {300, 10, 60, 24}));
  PageArea& pages = window->add_page_area({0, 40, 400, 200}, {"a", "b", "c", "d"});
  pages.page(0).add(control_spec(Kind::label, "说明", {10, 10, 100, 20}));
  // Hidden, so it cannot be the page's first tab stop even though it comes before the edit box.
  Control& hidden_first = pages.page(0).add(control_spec(Kind::button, "隐藏", {10, 40, 60, 24}));
  hidden_first.set_visible(false);
  Control& first = pages.page(0).add(control_spec(Kind::edit, "", {10, 70, 100, 20}));
  pages.page(0).add(control_spec(Kind::button, "第二", {10, 100, 60, 24}));
  Control& edit = pages.page(1).add(control_spec(Kind::edit, "", {10, 10, 100, 20}));
  pages.page(2).add(control_spec(Kind::label, "无控件", {10, 10, 100, 20}));
  // Page 3 holds a digits box whose text is stored as it is typed, followed by a read-only box;
  // the focus must pass over the first and land on the second.
  ControlSpec stored = control_spec(Kind::edit, "500", {10, 10, 100, 20});
  stored.stored_as_typed = true;
  stored.digits = true;
  ControlSpec shown = control_spec(Kind::edit, "识别码", {10, 40, 100, 20});
  shown.read_only = true;
  pages.page(3).add(stored);
  Control& read_only = pages.page(3).add(shown);
  window->show();
  // The root window, where the focus goes when a page offers no tab stop.
  const HWND top = GetAncestor(native(edit), GA_ROOT);

  pages.select(1);
  SetFocus(native(edit));
  pages.select(0);
  EXPECT_EQ(GetFocus(), native(first)) << "the first tab stop the user can reach";
  pages.select(2);
  EXPECT_EQ(GetFocus(), top) << "a page without tab stops: the window";
  SetFocus(native(outside));
  pages.select(0);
  EXPECT_EQ(GetFocus(), native(first)) << "from anywhere in the window";
  pages.select(3);
  EXPECT_EQ(GetFocus(), native(read_only)) << "never a box whose text is stored as it is typed";
  EXPECT_NE(GetWindowLongW(native(read_only), GWL_STYLE) & ES_READONLY, 0);
}

// A key posted to a control the user cannot reach is dropped, and the window goes on answering.
// The dialog navigation of the message loop would look for the key's control for ever: a
// watchdog ends the test process if the loop does not come back.
TEST(Win32Widgets, AKeyForAControlOnAHiddenPageIsDropped) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"隐藏页", 400, 300});
  PageArea& pages = window->add_page_area({0, 40, 400, 200}, {"a", "b"});
  Control& shown = pages.page(0).add(control_spec(Kind::button, "可见", {10, 10, 60, 24}));
  Control& box = pages.page(1).add(control_spec(Kind::check_box, "", {10, 10, 20, 20}));
  Control& edit = pages.page(1).add(control_spec(Kind::edit, "", {10, 40, 100, 20}));
  window->show();
  pages.select(1);
  // The page is hidden directly with ShowWindow below rather than through pages.select, so no
  // focus move happens and the hidden box keeps the focus.
  SetFocus(native(box));
  // The page is hidden behind the widget layer's back, so only the message loop stands guard.
  const HWND page = GetParent(native(box));
  const HWND top = GetAncestor(page, GA_ROOT);
  ShowWindow(GetParent(native(shown)), SW_SHOW);
  ShowWindow(page, SW_HIDE);
  ASSERT_FALSE(IsWindowVisible(native(box)));
  ASSERT_EQ(GetFocus(), native(box));

  for (const HWND target : {native(box), native(edit)}) {
    // Down, character and up for N, sent to both the focused box and its edit neighbour;
    // 0xC0000001 is the standard key-up lParam: a repeat count of 1 with the previous-state and
    // transition bits set.
    PostMessageW(target, WM_KEYDOWN, 'N', 1);
    PostMessageW(target, WM_CHAR, L'n', 1);
    PostMessageW(target, WM_KEYUP, 'N', static_cast<LPARAM>(0xC0000001u));
  }
  HWND focus_after = nullptr;
  bool ticked = true;
  std::string typed = "?";
  // WM_TIMER is retrieved only when no other message is queued, so this runs after the six posted
  // keys have been handled or dropped.
  window->after(0, [&] {
    focus_after = GetFocus();
    ticked = box.checked();
    typed = edit.text();
    window->close();
  });
  std::atomic<bool> back{false};
  std::thread watchdog([&] {
    // About ten seconds (1000 rounds of 10 ms) before the process is ended.
    for (int i = 0; i < 1000 && !back; ++i) Sleep(10);
    if (!back) {
      std::fputs("the message loop hangs on a key for a hidden control\n", stderr);
      // _Exit ends the process without unwinding, since the main thread is stuck in the loop and
      // could never join the watchdog.
      std::_Exit(1);
    }
  });
  // Returns once the timer's callback has closed the window, which is what makes back true.
  toolkit.run_message_loop();
  back = true;
  watchdog.join();
  EXPECT_EQ(focus_after, top) << "the focus goes to the window";
  EXPECT_FALSE(ticked);
  EXPECT_EQ(typed, "");
}

}  // namespace
}  // namespace quillet::ui::win32

namespace quillet::ui::win32 {
namespace {

TEST(Win32Widgets, ReportListRowsCellsAndSelection) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"列表测试", 500, 300});
  ListSpec args;
  args.at = {0, 0, 480, 200};
  args.columns = {{"序号", 42}, {"文件名", 350}, {"状态", 80}};
  ReportList& list = window->add_list(args);
  // add_row returns the index of the new row, counting from 0.
  EXPECT_EQ(list.add_row({"1", "D:\\加密\\a.txt", "准备加密"}), 0);
  EXPECT_EQ(list.add_row({"2", "D:\\b.nef", "准备解密"}), 1);
  EXPECT_EQ(list.add_row({"3", "D:\\c.txt", "准备加密"}), 2);
  EXPECT_EQ(list.cell(0, 1), "D:\\加密\\a.txt");
  list.set_cell(1, 2, "解密成功");
  EXPECT_EQ(list.cell(1, 2), "解密成功");

  auto* native = static_cast<Win32ReportList*>(&list);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  // Rows 2 and then 0 are selected; selected_rows gives them in row order, {0, 2}, not in the
  // order they were selected.
  SendMessageW(native->hwnd(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  SendMessageW(native->hwnd(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(list.selected_rows(), (std::vector<int>{0, 2}));

  // Removing row 0 moves every row below up one: b.nef becomes row 0 and c.txt row 1.
  list.remove_row(0);
  EXPECT_EQ(list.row_count(), 2);
  EXPECT_EQ(list.cell(0, 1), "D:\\b.nef");
  // A row is found by its key wherever removals above it have moved it, and written in one go.
  EXPECT_EQ(list.find_row(1, "D:\\c.txt", 2), 1);
  // Looks up the key in column 1, writes column 2 of the row found and returns that row's index.
  EXPECT_EQ(list.set_cell_of(1, "D:\\c.txt", 2, 2, "加密成功"), 1);
  EXPECT_EQ(list.cell(1, 2), "加密成功");
  // a.txt was removed, so the lookup finds nothing, returns -1 and writes no cell: row 0 keeps its
  // earlier status.
  EXPECT_EQ(list.set_cell_of(1, "D:\\加密\\a.txt", 0, 2, "加密成功"), -1);
  EXPECT_EQ(list.cell(0, 2), "解密成功");
  list.clear();
  EXPECT_EQ(list.row_count(), 0);

  int right_clicks = 0;
  list.on_right_click([&] { ++right_clicks; });
  // Right clicks reach the list's parent as WM_NOTIFY carrying NM_RCLICK from the list's handle.
  NMHDR header{native->hwnd(), 0, static_cast<UINT>(NM_RCLICK)};
  SendMessageW(GetParent(native->hwnd()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(right_clicks, 1);
}

// A million rows that count the cells asked of them.
class CountingRows final : public RowSource {
public:
  // A million rows, so drawing every cell would push asked far past the test's limit.
  int row_count() const override { return 1'000'000; }
  std::string cell(int row, int column) const override {
    ++asked;
    return "行" + std::to_string(row) + "列" + std::to_string(column);
  }
  // Mutable because cell is const.
  mutable int asked = 0;
};

TEST(Win32Widgets, AListWithVirtualRowsAsksOnlyForTheCellsItShows) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"虚拟列表", 500, 300});
  ListSpec args;
  args.at = {0, 0, 480, 260};
  args.columns = {{"时间", 150}, {"对象", 200}, {"状态", 100}};
  args.virtual_rows = true;
  ReportList& list = window->add_list(args);
  auto rows = std::make_shared<CountingRows>();
  list.show_rows(rows);
  window->show();
  auto* native = static_cast<Win32ReportList*>(&list);
  // Paints the list now, so the cells of the rows on screen are asked for before the counts are
  // checked.
  UpdateWindow(native->hwnd());
  EXPECT_EQ(list.row_count(), 1'000'000);
  EXPECT_GT(rows->asked, 0) << "the rows on the screen were drawn";
  // Fewer than 1000 asks out of three million cells: only the rows that were shown were asked for.
  EXPECT_LT(rows->asked, 1000);
  EXPECT_EQ(list.cell(999'999, 2), "行999999列2");

  // The system's own query goes through the same rows.
  wchar_t buffer[64] = {};
  LVITEMW item{};
  item.iSubItem = 1;
  item.pszText = buffer;
  item.cchTextMax = 64;
  // A query by the system for row 500000, column 1, is answered from the same source: "行500000列1".
  SendMessageW(native->hwnd(), LVM_GETITEMTEXTW, 500'000, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(platform::win32::from_wide(buffer), "行500000列1");

  // After clear, the list has no rows and a cell out of range reads as empty text.
  list.clear();
  EXPECT_EQ(list.row_count(), 0);
  EXPECT_EQ(list.cell(0, 0), "");
}

TEST(Win32Widgets, AnOrdinaryListCopiesTheRowsItIsShown) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"列表", 500, 300});
  ListSpec args;
  args.at = {0, 0, 480, 260};
  args.columns = {{"a", 100}, {"b", 100}};
  ReportList& list = window->add_list(args);
  list.add_row({"old", "row"});
  class TwoRows final : public RowSource {
  public:
    int row_count() const override { return 2; }
    std::string cell(int row, int column) const override { return std::to_string(row * 10 + column); }
  };
  // The test keeps no pointer to the source, and the old row is replaced rather than kept: two
  // rows, not three.
  list.show_rows(std::make_shared<TwoRows>());
  EXPECT_EQ(list.row_count(), 2);
  // Row 1, column 1 gives 1 * 10 + 1 = 11.
  EXPECT_EQ(list.cell(1, 1), "11");
}

TEST(Win32Widgets, ManyRowsArriveInOneCall) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"列表测试", 500, 300});
  ListSpec args;
  args.at = {0, 0, 480, 200};
  args.columns = {{"序号", 42}, {"文件名", 350}, {"文件大小", 100}, {"状态", 100}};
  ReportList& list = window->add_list(args);
  window->show();
  list.add_row({"1", "D:\\first.txt"});
  std::vector<std::vector<std::string>> rows;
  for (int i = 2; i <= 10'001; ++i) {
    rows.push_back({std::to_string(i), "D:\\文件\\" + std::to_string(i) + ".txt", "0.01MB", "准备加密"});
  }
  // Returns 1, the index of the first new row, since row 0 already held first.txt.
  EXPECT_EQ(list.add_rows(rows), 1);
  EXPECT_EQ(list.row_count(), 10'001);
  EXPECT_EQ(list.cell(0, 1), "D:\\first.txt");
  // Row r holds the number r + 1, so row 10000 reads "10001" and row 5000 names 5001.txt.
  EXPECT_EQ(list.cell(10'000, 0), "10001");
  EXPECT_EQ(list.cell(5'000, 1), "D:\\文件\\5001.txt");
}

TEST(Win32Widgets, EnterInAOneLineBoxRunsItsHandler) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"回车测试", 300, 200});
  Control& edit = window->add(control_spec(Kind::edit, "", {10, 10, 200, 22}));
  ControlSpec combo = control_spec(Kind::combo_box, "", {10, 40, 120, 22});
  combo.items = {"200", "500", "1024"};
  Control& box = window->add(combo);
  int entered = 0;
  edit.on_enter([&] { ++entered; });
  box.on_enter([&] { entered += 10; });
  auto* native_edit = static_cast<Win32Control*>(&edit);
  auto* native_combo = static_cast<Win32Control*>(&box);
  SendMessageW(native_edit->hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  // The key is sent to the combo box's first child window, the field that Enter is typed into, not
  // to the combo box itself.
  SendMessageW(GetWindow(native_combo->hwnd(), GW_CHILD), WM_KEYDOWN, VK_RETURN, 0);
  // 1 from the edit box plus 10 from the combo box.
  EXPECT_EQ(entered, 11);
  EXPECT_EQ(SendMessageW(native_combo->hwnd(), CB_GETCOUNT, 0, 0), 3);
  // A text that is not among the three items is still set and read back.
  box.set_text("5120");
  EXPECT_EQ(box.text(), "5120");
}

}  // namespace
}  // namespace quillet::ui::win32

namespace quillet::ui::win32 {
namespace {

// A drop of files as the shell sends it: a DROPFILES block with wide paths, at a client point.
HGLOBAL make_drop(const std::vector<std::wstring>& paths, POINT at) {
  // One char for the final terminator, plus each path and its own null; for {"C:\big.iso"} that is
  // 1 + 10 + 1 = 12.
  std::size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  // GHND zero-fills the block, so every null between the paths and the final one are already in
  // place.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset of the path list from the start of the block, which begins right after
  // the header.
  header->pFiles = sizeof(DROPFILES);
  header->pt = at;
  header->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(header + 1);
  for (const auto& p : paths) {
    std::copy(p.begin(), p.end(), out);
    // Skips the path and its zero terminator.
    out += p.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

TEST(Win32Widgets, DroppedFilesGoToTheGroupBoxUnderThePointElseToTheWindow) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"拖放测试", 400, 300});
  PageArea& pages = window->add_page_area({0, 0, 400, 300}, {"a"});
  Control& box = pages.page(0).add(control_spec(Kind::group_box, "取MD5值", {200, 0, 200, 150}));
  std::vector<std::string> to_window, to_box;
  // A null control registers the window's own handler, which takes drops that land on no group
  // box.
  window->on_drop_files(nullptr, [&](const std::vector<std::string>& p) { to_window = p; });
  window->on_drop_files(&box, [&](const std::vector<std::string>& p) { to_box = p; });
  window->show();
  HWND hwnd = static_cast<Win32Window*>(window.get())->hwnd();

  // (10,10) lies left of the group box, which spans x 200 to 400, so the window's handler takes
  // the drop.
  SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop({L"C:\\加密\\a.txt", L"C:\\b.txt"}, {10, 10})), 0);
  EXPECT_EQ(to_window, (std::vector<std::string>{"C:\\加密\\a.txt", "C:\\b.txt"}));
  EXPECT_TRUE(to_box.empty());

  // (250,50) lies inside the box's rectangle (200,0 to 400,150).
  SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop({L"C:\\big.iso"}, {250, 50})), 0);
  EXPECT_EQ(to_box, std::vector<std::string>{"C:\\big.iso"});

  // A hidden group box (its page not showing) takes nothing.
  box.set_visible(false);
  // The same point as before, but the box is hidden, so the window's handler takes the drop and
  // replaces its earlier list.
  SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop({L"C:\\c.txt"}, {250, 50})), 0);
  EXPECT_EQ(to_window, std::vector<std::string>{"C:\\c.txt"});
}

// Every way a path comes from the user converts alike: a character GBK cannot hold becomes "?",
// which no Windows file name holds, and never a look-alike ("￥" for "¥" names another file).
TEST(Win32Widgets, NamesGbkCannotHoldArriveAsQuestionMarksNeverAsAnotherName) {
  // For each name: its GBK form, and whether GBK holds every character in it.
  const struct {
    std::wstring name;
    std::string gbk;
    bool supported;
  } cases[] = {
      {L"C:\\r\u0151t.txt", "C:\\r?t.txt", false},             // rőt.txt
      {L"C:\\emoji\U0001F600.txt", "C:\\emoji??.txt", false},  // a surrogate pair: two characters
      {L"C:\\\uD55C\uAD6D.txt", "C:\\??.txt", false},          // 한국.txt
      {L"C:\\a\u00A5b.txt", "C:\\a?b.txt", false},             // a¥b.txt, not a￥b.txt
      {L"C:\\\u5E74\u5EA6\u62A5\u544A.txt", "C:\\年度报告.txt", true},
      {L"C:\\a\uFFE5b.txt", "C:\\a￥b.txt", true},
  };
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"名称测试", 400, 300});
  Control& edit = window->add(control_spec(Kind::edit, "", {10, 10, 300, 20}));
  std::vector<std::string> dropped;
  window->on_drop_files(nullptr, [&](const std::vector<std::string>& p) { dropped = p; });
  window->show();
  const HWND hwnd = static_cast<Win32Window*>(window.get())->hwnd();
  for (const auto& c : cases) {
    // Each case is checked on every route: direct conversion, the strict conversion that fails
    // when a character has no GBK form, the check for unsupported characters on the converted
    // text, text typed into an edit box, and a dropped file.
    EXPECT_EQ(platform::win32::from_wide(c.name), c.gbk);
    EXPECT_EQ(platform::win32::from_utf16(platform::win32::gbk_code_page, c.name).has_value(), c.supported) << c.gbk;
    EXPECT_EQ(platform::holds_unsupported_character(c.gbk), !c.supported) << c.gbk;
    // Typed or pasted into a box, as a path on the tools page is.
    SetWindowTextW(static_cast<Win32Control&>(edit).hwnd(), c.name.c_str());
    EXPECT_EQ(edit.text(), c.gbk);
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop({c.name}, {10, 10})), 0);
    EXPECT_EQ(dropped, std::vector<std::string>{c.gbk});
  }
}

}  // namespace
}  // namespace quillet::ui::win32
