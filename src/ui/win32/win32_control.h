// A control of the widget layer over a real Win32 control: label, button, check box, option
// button, edit box, group box, progress bar, combo box or picture.
#pragma once

#include "ui/widgets.h"
#include "ui/win32/ui_thread.h"
#include "ui/win32/win32_theme.h"

#include <windows.h>

namespace quillet::ui::win32 {

class Win32Control final : public Control {
public:
  // args.at is in pixels at 96 dots per inch; the control is made at dpi.
  Win32Control(const UiThread& ui, const ControlSpec& args, HWND parent, const Theme& theme, int dpi);
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  // The control made on hwnd, or nullptr for a window that is not one of ours.
  [[nodiscard]] static Win32Control* of(HWND hwnd);

  Kind kind() const override { return spec_.kind; }
  std::string name() const override { return spec_.name; }
  std::string text() const override;
  void set_text(std::string_view text) override;
  bool enabled() const override;
  void set_enabled(bool enabled) override;
  bool visible() const override;
  void set_visible(bool visible) override;
  bool checked() const override;
  void set_checked(bool checked) override;
  Color color() const override;
  void set_color(Color color) override;
  bool masked() const override;
  void set_masked(bool masked) override;
  int progress() const override;
  void set_progress(int percent) override;
  void on_click(Handler handler) override { on_click_ = std::move(handler); }
  void on_change(Handler handler) override { on_change_ = std::move(handler); }
  void on_enter(Handler handler) override;
  void on_key(Handler handler) override;
  void on_double_click(Handler handler) override { on_double_click_ = std::move(handler); }
  void focus() override;

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] bool boxed() const { return spec_.boxed; }
  [[nodiscard]] bool on_top() const { return spec_.on_top; }
  [[nodiscard]] bool link() const { return spec_.link; }
  [[nodiscard]] const EdgeGuard& edges() const { return ui_.edges(); }
  // A WM_COMMAND notification for this control, on the user-interface thread.
  void notify(WORD code);
  void enter_pressed() const;
  void key_arrived() const;
  void double_clicked() const;
  // Places and sizes the control, its font and its picture for a window now shown at dpi, on the
  // user-interface thread.
  void apply_dpi(int dpi, const Theme& theme);
  // Pictures and picture buttons: WM_DRAWITEM, on the user-interface thread.
  void draw(const DRAWITEMSTRUCT& item) const;

private:
  const UiThread& ui_;
  ControlSpec spec_;
  HWND hwnd_ = nullptr;
  HBITMAP picture_ = nullptr;
  int dpi_ = 0;
  Handler on_click_;
  Handler on_change_;
  Handler on_enter_;
  Handler on_key_;
  Handler on_double_click_;
};

}  // namespace quillet::ui::win32
