// A small window for the driver's own tests: one control of each kind the driver works.
//
//   "弹出消息"  button        shows a message box (OK/Cancel); the status line says which was pressed
//   "点我"      SS_NOTIFY label  blue on white; a click makes it "已点击" in red
//   "透明"      plain static  a click on it reaches the window, which says so in the status line
//   "菜单"      SS_NOTIFY label  opens a popup menu; the status line shows the chosen command
//   edit                      every change is echoed in the status line
//   "记住我"    check box
//   "隐藏"      hidden button
//   "退出"      button        closes the window; the process ends with the code of --exit=N
//
// On start it writes its command-line arguments to started.txt beside the exe, and with
// --greeting-from=KEY it shows the value "Greeting" of HKCU\KEY in the status line.
#include <windows.h>

#include <string>

namespace {

// Control identifiers; WM_COMMAND carries them in the low word of wparam, and GetDlgItem finds a
// control by them.
enum : int {
  id_message = 101,
  id_notify_label = 102,
  id_edit = 103,
  id_check = 104,
  id_status = 105,
  id_hidden = 106,
  id_menu_label = 107,
  id_plain_label = 108,
  id_exit = 109,
};

// Set from --exit=N before the window exists and handed to PostQuitMessage, so it becomes the
// process exit code; 0 when the option is absent.
int exit_code = 0;
// Once set it stays set, so the notify label keeps its red text on every later repaint.
bool label_clicked = false;

// Converts to code page 936 in two calls, the first measuring and the second filling; passing the
// explicit length keeps any terminating null out of the result.
std::string to_gbk(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(936, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(936, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

void set_status(HWND window, const std::wstring& text) { SetDlgItemTextW(window, id_status, text.c_str()); }

// Every control is a visible child 24 pixels high; the id travels in the menu-handle argument, as
// CreateWindowExW expects for child windows.
HWND add(HWND parent, const wchar_t* class_name, const wchar_t* text, DWORD style, int id, int x, int y, int width) {
  return CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | style, x, y, width, 24, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void create_controls(HWND window) {
  add(window, L"Button", L"弹出消息", BS_PUSHBUTTON, id_message, 10, 10, 120);
  add(window, L"Static", L"点我", SS_NOTIFY, id_notify_label, 140, 10, 80);
  add(window, L"Static", L"透明", 0, id_plain_label, 230, 10, 80);
  add(window, L"Static", L"菜单", SS_NOTIFY, id_menu_label, 320, 10, 80);
  add(window, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL, id_edit, 10, 44, 200);
  add(window, L"Button", L"记住我", BS_AUTOCHECKBOX, id_check, 220, 44, 120);
  add(window, L"Static", L"就绪", 0, id_status, 10, 78, 390);
  // Created visible and then hidden, so the button exists with its id but cannot be seen.
  HWND hidden = add(window, L"Button", L"隐藏", BS_PUSHBUTTON, id_hidden, 10, 112, 80);
  ShowWindow(hidden, SW_HIDE);
  add(window, L"Button", L"退出", BS_PUSHBUTTON, id_exit, 320, 112, 80);
}

void show_menu(HWND window) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"第一项");
  AppendMenuW(menu, MF_STRING, 2, L"第二项");
  RECT label;
  GetWindowRect(GetDlgItem(window, id_menu_label), &label);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, and
  // TPM_NONOTIFY keeps the choice from also arriving as WM_COMMAND; the status then reads 菜单:1,
  // 菜单:2 or 菜单:0.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, label.left, label.bottom, 0,
                                    window, nullptr);
  DestroyMenu(menu);
  set_status(window, L"菜单:" + std::to_wstring(chosen));
}

void on_command(HWND window, int id, int code) {
  switch (id) {
    case id_message: {
      const int answer = MessageBoxW(window, L"你好，世界", L"消息标题", MB_OKCANCEL | MB_ICONINFORMATION);
      set_status(window, answer == IDOK ? L"确定" : answer == IDCANCEL ? L"取消" : L"其他");
      break;
    }
    case id_notify_label:
      // STN_CLICKED arrives only because the label has SS_NOTIFY.
      if (code == STN_CLICKED) {
        label_clicked = true;
        SetDlgItemTextW(window, id_notify_label, L"已点击");
        // Repainting the label makes it ask for its colours again through WM_CTLCOLORSTATIC, which
        // now picks red.
        InvalidateRect(GetDlgItem(window, id_notify_label), nullptr, TRUE);
      }
      break;
    case id_menu_label:
      if (code == STN_CLICKED) show_menu(window);
      break;
    case id_edit:
      if (code == EN_CHANGE) {
        wchar_t text[256] = {};
        // Text beyond 255 characters is cut off; the buffer stays null-terminated.
        GetDlgItemTextW(window, id_edit, text, 256);
        set_status(window, std::wstring(L"回显:") + text);
      }
      break;
    case id_exit:
      DestroyWindow(window);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      create_controls(window);
      return 0;
    case WM_COMMAND:
      on_command(window, LOWORD(wparam), HIWORD(wparam));
      return 0;
    // Only the notify label gets custom colours; every other static, the status line included,
    // keeps the default look.
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == GetDlgItem(window, id_notify_label)) {
        const HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, label_clicked ? RGB(200, 30, 30) : RGB(15, 109, 199));
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      }
      return DefWindowProcW(window, message, wparam, lparam);
    // A static without SS_NOTIFY lets clicks pass through to this window, so the click is checked
    // against the plain label's rectangle, converted from screen to client coordinates; the short
    // casts keep negative coordinates negative.
    case WM_LBUTTONDOWN: {
      POINT point = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      RECT label;
      GetWindowRect(GetDlgItem(window, id_plain_label), &label);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&label), 2);
      if (PtInRect(&label, point)) set_status(window, L"父窗口点击");
      return 0;
    }
    case WM_DESTROY:
      // WM_QUIT then carries exit_code, which wWinMain returns.
      PostQuitMessage(exit_code);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Everything before the last backslash of the exe path; with no backslash, find_last_of gives npos
// and the whole path is returned.
std::wstring folder_of_exe() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// Rewrites started.txt on every start, leaving it empty when there are no arguments; a file that
// cannot be opened is skipped silently.
void write_arguments(const wchar_t* arguments) {
  const std::string text = to_gbk(arguments);
  HANDLE file = CreateFileW((folder_of_exe() + L"\\started.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The text after the first occurrence of name, up to the next space, or empty if name is absent:
// for "--exit=3 --x" it gives "3", and for "--exit=" it gives "".
std::wstring option(const std::wstring& arguments, const std::wstring& name) {
  const size_t at = arguments.find(name);
  if (at == std::wstring::npos) return {};
  const size_t start = at + name.size();
  const size_t end = arguments.find(L' ', start);
  return arguments.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::wstring greeting(const std::wstring& key) {
  wchar_t value[256] = {};
  // RegGetValueW takes the buffer size in bytes, here 256 wide characters.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Greeting", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int show) {
  write_arguments(arguments);
  const std::wstring options = arguments;
  // std::stoi reads leading digits, so --exit=7x gives 7.
  if (const std::wstring code = option(options, L"--exit="); !code.empty()) exit_code = std::stoi(code);

  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"QuilletDriverFixture";
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"驱动测试窗口", WS_OVERLAPPEDWINDOW, 40, 40, 440, 200,
                                nullptr, nullptr, instance, nullptr);
  // The status control already exists, since WM_CREATE ran inside CreateWindowExW.
  if (const std::wstring key = option(options, L"--greeting-from="); !key.empty()) {
    if (const std::wstring text = greeting(key); !text.empty()) set_status(window, text);
  }
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on error; either ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
