// Exceptions thrown by the program's handlers stop where the system called into the program:
// the window goes on working, and the user is told once.
#include "support/fake_message_boxes.h"
#include "ui/win32/drop_target.h"
#include "ui/win32/win32_widgets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

namespace quillet::ui::win32 {
namespace {

// Text offered for a drop, as another program's drag source offers it.
class DraggedText final : public IDataObject {
public:
  // Answers only for IUnknown and IDataObject, handing back this object itself; any other
  // interface id gets a null pointer and E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = riid == IID_IUnknown || riid == IID_IDataObject ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // AddRef and Release return a fixed count and never free anything: the object lives on the stack
  // of the drop case below and outlasts the one call it is passed to.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Each call hands over a fresh moveable global block holding the wide text with its terminator,
  // which sizeof counts; zeroing the medium first leaves pUnkForRelease null, so under the COM
  // rule the receiver frees the block.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const wchar_t text[] = L"拖入的文本";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(memory), text, sizeof text);
    GlobalUnlock(memory);
    *medium = {};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    return S_OK;
  }
  // Offers only wide text in global memory; tymed is a bit mask, so a request that allows several
  // media, TYMED_HGLOBAL among them, is accepted.
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Every failing handler throws this, and its message must never reach the user: the tests compare
// the shown text against failure_text.
[[noreturn]] void fail() { throw std::runtime_error("口令是 secret"); }

HWND native(Control& control) { return static_cast<Win32Control&>(control).hwnd(); }

// Serves this thread's windows until done() holds, for at most two seconds.
void serve_until(const std::function<bool()>& done) {
  // The limit is 200 rounds of 10 ms; done() is checked again after draining the queue, so a wait
  // that ends within a round does not sleep.
  for (int i = 0; i < 200 && !done(); ++i) {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!done()) Sleep(10);
  }
}

// A window whose every handler throws, beside a button that works.
struct FailingWindow {
  // Declared before the toolkit that is given them, because members are built in declaration
  // order: the fake boxes exist first and are destroyed last.
  ui::FakeMessageBoxes boxes;
  Win32Toolkit toolkit{boxes};
  // The controls below are added to this window, again in declaration order, and their references
  // stay valid for as long as the window lives.
  std::unique_ptr<Window> window = toolkit.create_window({"出错测试", 400, 300});
  Control& failing = window->add(control_spec(Kind::button, "出错", {10, 10, 80, 24}));
  Control& working = window->add(control_spec(Kind::button, "正常", {100, 10, 80, 24}));
  Control& edit = window->add(control_spec(Kind::edit, "", {10, 40, 200, 22}));
  // Counts clicks on the working button; a count of 1 after a failure shows that the window still
  // answers.
  int clicks = 0;

  FailingWindow() {
    failing.on_click(fail);
    working.on_click([this] { ++clicks; });
    edit.on_enter(fail);
    edit.on_key(fail);
    edit.on_double_click(fail);
    window->on_drop_text([](const std::string&) { fail(); });
    window->show();
  }

  HWND hwnd() const { return static_cast<Win32Window&>(*window).hwnd(); }
};

struct WayIn {
  const char* name;
  // Drives one failure through one entry point into the window's code.
  std::function<void(FailingWindow&)> fail;
};

// Seven entry points, each a different route from the system into the program: the window
// procedure, the edit box's subclass, the COM drop target, a timer, and a call from a worker
// thread.
const WayIn ways_in[] = {
    {"a click (window procedure)", [](FailingWindow& f) { SendMessageW(native(f.failing), BM_CLICK, 0, 0); }},
    {"Enter (subclass)", [](FailingWindow& f) { SendMessageW(native(f.edit), WM_KEYDOWN, VK_RETURN, 0); }},
    {"a key (subclass)", [](FailingWindow& f) { SendMessageW(native(f.edit), WM_CHAR, L'a', 1); }},
    {"a double-click (subclass)", [](FailingWindow& f) { SendMessageW(native(f.edit), WM_LBUTTONDBLCLK, 0, 0); }},
    {"a drop (IDropTarget::Drop)",
     [](FailingWindow& f) {
       DraggedText data;
       DropTarget target(static_cast<Win32Window&>(*f.window));
       // The drop offers a copy; the failing handler must leave it refused (DROPEFFECT_NONE),
       // while Drop itself still returns S_OK to its caller.
       DWORD effect = DROPEFFECT_COPY;
       EXPECT_EQ(target.Drop(&data, 0, {0, 0}, &effect), S_OK);
       EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
     }},
    {"a timer (window procedure)",
     [](FailingWindow& f) {
       bool reached = false;
       f.window->after(0, [&] {
         // Set before the throw, so the wait below ends once the timer has fired.
         reached = true;
         fail();
       });
       serve_until([&] { return reached; });
     }},
    {"a worker's call (dispatcher)",
     [](FailingWindow& f) {
       std::atomic<bool> back = false;
       std::thread worker([&] {
         // The call is run on the window thread while serve_until pumps messages; it has to return
         // normally here, since an exception leaving a thread's function ends the whole process.
         f.toolkit.ui().run([] { fail(); });
         back = true;
       });
       serve_until([&] { return back.load(); });
       worker.join();
     }},
};

TEST(Win32Edges, AHandlerThatThrowsLeavesTheWindowWorkingAndIsToldOnce) {
  // A fresh window for each way, so each way's count of boxes starts at zero.
  for (const WayIn& way : ways_in) {
    FailingWindow f;
    // Each way fails twice, and only the first failure may show a box.
    way.fail(f);
    way.fail(f);
    EXPECT_TRUE(f.window->is_open()) << way.name;
    SendMessageW(native(f.working), BM_CLICK, 0, 0);
    EXPECT_EQ(f.clicks, 1) << way.name << ": the window still answers";
    const auto shown = f.boxes.shown();
    ASSERT_EQ(shown.size(), 1u) << way.name;
    EXPECT_EQ(shown[0].text, failure_text) << way.name << ": nothing of the failure's own words";
    EXPECT_EQ(shown[0].icon, ui::Icon::error);
  }
}

TEST(Win32Edges, FailuresAtEveryEdgeMakeOneBoxAndTheKeysStillReachTheBox) {
  FailingWindow f;
  // All seven ways run once on a single window: across every entry point the user still sees one
  // box.
  for (const WayIn& way : ways_in) way.fail(f);
  EXPECT_EQ(f.boxes.shown().size(), 1u);
  // Only the key way types anything, and its WM_CHAR of 'a' still reaches the edit box even though
  // the key handler threw.
  EXPECT_EQ(f.edit.text(), "a") << "a key whose handler failed is still typed";
  EXPECT_TRUE(IsWindow(f.hwnd()));
}

}  // namespace
}  // namespace quillet::ui::win32
