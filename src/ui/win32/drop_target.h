// The window's OLE drop target: files and text dragged from other programs.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace quillet::ui::win32 {

class Win32Window;

// Paths of an HDROP, in the order the system lists them.
[[nodiscard]] std::vector<std::string> dropped_paths(HDROP drop);

class DropTarget final : public IDropTarget {
public:
  explicit DropTarget(Win32Window& window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

private:
  // Hands what was dropped to the window; the effect the drop had.
  DWORD take(IDataObject* data, POINTL at) const;

  Win32Window& window_;
  LONG references_ = 1;
  bool acceptable_ = false;
};

}  // namespace quillet::ui::win32
