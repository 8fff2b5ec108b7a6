/*
 * Builds the lock window from a fixed label table, a masked password box and a verify button, and
 * sends both Enter in the box and the button's click to verify(). verify() asks attempts_ for a
 * verdict on the typed text, checked against the settings, and acts on it. When the tries are used
 * up it warns and closes. When the password is wrong it warns and empties and refocuses the box.
 * When it is right it runs the unlock callback, then closes.
 */
#include "settings/lock_window.h"

#include <array>

namespace quillet::settings {
namespace {

using ui::Icon;
using ui::Kind;

constexpr std::string_view error_caption = "出错";
constexpr std::string_view wrong_message = "您的密码输入错误！";
constexpr std::string_view used_up_message = "您的密码输入错误已经超过3次，程序将要关闭！";
constexpr std::string_view exit_caption = "退出";
constexpr std::string_view verify_caption = "开始验证";

// The title and the hint are wider than their text needs in the system's own font, so that
// neither wraps in a larger one.
struct LabelEntry {
  std::string_view caption;
  ui::Rect at;
  bool bold = false;
};

// The constructor walks this table in order. The entry whose caption equals exit_caption is
// recognised by its caption alone and becomes a clickable link, so that caption must appear only
// once here.
constexpr std::array<LabelEntry, 5> labels{{
    {"Hushmark 3 - 程序锁定", {16, 3, 240, 24}, true},
    {exit_caption, {363, 3, 32, 24}},
    {"您设置了程序安全密码，请输入并验证：", {16, 56, 304, 22}},
    {"请不要使用管理员权限运行程序，否则程序将无法进入！", {16, 168, 373, 22}},
    {"Corvane", {304, 192, 88, 24}},
}};

}  // namespace

LockWindow::LockWindow(ui::Services& services, std::function<void()> on_unlocked)
    : services_(services), on_unlocked_(std::move(on_unlocked)) {
  ui::WindowSpec args;
  args.caption = lock_caption;
  args.width = lock_width;
  args.height = lock_height;
  args.corner_ellipse = 5;
  args.escape_closes = true;
  window_ = services_.toolkit.create_window(args);

  for (const LabelEntry& entry : labels) {
    auto spec = ui::control_spec(Kind::label, entry.caption, entry.at);
    spec.bold = entry.bold;
    spec.link = entry.caption == exit_caption;
    ui::Control& label = window_->add(spec);
    // Closing through this link bypasses verify(), so on_unlocked_ is not called.
    if (entry.caption == exit_caption) label.on_click([this] { window_->close(); });
  }
  auto password = ui::control_spec(Kind::edit, "", {16, 112, 256, 48}, "lock_password");
  password.masked = true;
  // Kept so verify() can read, clear and refocus the box. It points at a control added to window_.
  password_ = &window_->add(password);
  password_->on_enter([this] { verify(); });
  window_->add(ui::control_spec(Kind::button, verify_caption, {285, 112, 104, 48})).on_click([this] { verify(); });
}

void LockWindow::show() { window_->show(); }

void LockWindow::verify() {
  switch (attempts_.verify(services_.settings, password_->text())) {
    case LockAttempts::Verdict::used_up:
      services_.boxes.show(used_up_message, error_caption, Icon::warning, ui::Buttons::ok);
      // Closes without calling on_unlocked_, so the program is not unlocked.
      window_->close();
      return;
    case LockAttempts::Verdict::wrong:
      services_.boxes.show(wrong_message, error_caption, Icon::warning, ui::Buttons::ok);
      // The next try starts afresh.
      password_->set_text("");
      password_->focus();
      return;
    case LockAttempts::Verdict::right:
      // on_unlocked_ may be an empty std::function, hence the test. It runs before the close, as
      // the header promises.
      if (on_unlocked_) on_unlocked_();
      window_->close();
      return;
  }
}

}  // namespace quillet::settings
