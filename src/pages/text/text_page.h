// Page 0: encrypting and decrypting the text in the editor with a password, opening and saving
// text files, and text or text files dropped on the window while the page shows.
#pragma once

#include "log/activity_log.h"
#include "settings/encryption_format_choice.h"
#include "ui/password_boxes.h"
#include "ui/services.h"

#include <string>

namespace quillet::pages {

// What the page needs of the main window.
struct TextPageLinks {
  settings::EncryptionFormatChoice& format;  // the format of encryptions, shown on the page
};

class TextPage {
public:
  // Creates the page's controls on page and connects them.
  TextPage(ui::Services& services, log::ActivityLog& log, ui::Container& page, TextPageLinks links);
  TextPage(const TextPage&) = delete;
  TextPage& operator=(const TextPage&) = delete;

  // Files dropped while the page shows, as one text: the path alone for one file, every path
  // followed by "\r\n" for several.
  void drop_files(const std::string& dropped);
  // Text (not files) dropped while the page shows.
  void drop_text(const std::string& text);

  // The password boxes, which the password recovery fills.
  [[nodiscard]] ui::Control& password_box() { return *passwords_.password; }
  [[nodiscard]] ui::Control& repeat_box() { return *passwords_.repeat; }
  // The editor, whose whole text the help page's guide link replaces without asking.
  [[nodiscard]] ui::Control& editor() { return *editor_; }

private:
  void start_job(bool encrypting);
  void encrypt();
  void decrypt();
  void open_file();
  void save_file();
  // Puts text into the editor, asking first when it holds any; false when the user said no.
  bool replace_editor_text(const std::string& text);
  // The file's text, or nothing after a message.
  [[nodiscard]] std::optional<std::string> load_text_file(const std::string& path);

  ui::Services& services_;
  log::ActivityLog& log_;
  settings::EncryptionFormatChoice& format_;
  ui::Job job_;  // the encryption and the decryption: one at a time
  ui::Control* editor_ = nullptr;
  ui::PasswordBoxes passwords_;
  ui::Control* no_log_ = nullptr;
  ui::Control* encrypt_button_ = nullptr;
  ui::Control* decrypt_button_ = nullptr;
  ui::Control* format_label_ = nullptr;
};

}  // namespace quillet::pages
