/*
 * An OLE drop target that accepts file lists and Unicode text. DragEnter checks once per drag
 * whether the data offers CF_HDROP or CF_UNICODETEXT and keeps the answer in acceptable_, which
 * DragOver repeats. Drop calls take inside the window's edge guard. take prefers files, converts
 * the point to client coordinates and hands paths or text to the window. Medium frees the storage
 * medium when it goes out of scope, and the object deletes itself when its reference count falls
 * to zero.
 */
#include "ui/win32/drop_target.h"

#include "platform/win32/wide.h"
#include "ui/win32/win32_window.h"

#include <shellapi.h>

namespace quillet::ui::win32 {
namespace {

FORMATETC format_of(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f = format_of(format);
  return data && data->QueryGetData(&f) == S_OK;
}

// The medium is released on every path.
class Medium {
public:
  // ok_ is true only when GetData succeeded and gave an HGLOBAL. Otherwise the destructor releases
  // nothing and global returns nullptr.
  Medium(IDataObject* data, CLIPFORMAT format) {
    FORMATETC f = format_of(format);
    ok_ = data->GetData(&f, &medium_) == S_OK && medium_.tymed == TYMED_HGLOBAL;
  }
  ~Medium() {
    if (ok_) ReleaseStgMedium(&medium_);
  }
  Medium(const Medium&) = delete;
  Medium& operator=(const Medium&) = delete;
  [[nodiscard]] HGLOBAL global() const { return ok_ ? medium_.hGlobal : nullptr; }

private:
  STGMEDIUM medium_{};
  bool ok_ = false;
};

}  // namespace

std::vector<std::string> dropped_paths(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length comes without the terminating null. For a path such as C:\a.txt, n is 8, the
    // buffer holds 9, and the resize drops the null.
    const UINT n = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(n + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), n + 1);
    path.resize(n);
    paths.push_back(platform::win32::from_wide(path));
  }
  return paths;
}

HRESULT DropTarget::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IUnknown || riid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    // An interface pointer that is handed out carries its own reference.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// references_ starts at 1 for whoever creates the target.
ULONG DropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG DropTarget::Release() {
  const LONG left = InterlockedDecrement(&references_);
  // After delete this no member may be touched, so the count returned comes from the local
  // variable.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  // The answer is stored because DragOver is not given the data.
  acceptable_ = offers(data, CF_HDROP) || offers(data, CF_UNICODETEXT);
  *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragLeave() { return S_OK; }

// The drop runs behind the window's edge guard: a failure on the way drops nothing.
HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
  *effect = DROPEFFECT_NONE;
  // If take throws, the effect stays DROPEFFECT_NONE, and S_OK is returned either way.
  window_.edges().run([&] { *effect = take(data, at); });
  return S_OK;
}

DWORD DropTarget::take(IDataObject* data, POINTL at) const {
  // Files take precedence when the data offers both files and text.
  if (offers(data, CF_HDROP)) {
    Medium medium(data, CF_HDROP);
    if (medium.global() == nullptr) return DROPEFFECT_NONE;
    POINT point{at.x, at.y};
    // at is in screen coordinates; the window receives a point in its client area.
    ScreenToClient(window_.hwnd(), &point);
    window_.drop_files(dropped_paths(static_cast<HDROP>(medium.global())), point);
    return DROPEFFECT_COPY;
  }
  if (offers(data, CF_UNICODETEXT)) {
    Medium medium(data, CF_UNICODETEXT);
    const auto* text = medium.global() ? static_cast<const wchar_t*>(GlobalLock(medium.global())) : nullptr;
    if (text == nullptr) return DROPEFFECT_NONE;
    // The text is copied before GlobalUnlock, because the pointer is only valid while the memory
    // is locked.
    const std::string gbk = platform::win32::from_wide(text);
    GlobalUnlock(medium.global());
    window_.drop_text(gbk);
    return DROPEFFECT_COPY;
  }
  return DROPEFFECT_NONE;
}

}  // namespace quillet::ui::win32
