// The system's open and save file dialogs.
//
// A filter is written as "description|patterns", several pairs joined by "|":
// "文本文件|*.txt|所有文件(*.*)|*.*". Patterns within a pair are separated by ";".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::ui {

enum class DialogKind { open_one, open_many, save };

struct FileDialogRequest {
  DialogKind kind = DialogKind::open_one;
  std::string filter;
  // The starting text of the file name box ("*.txt", "plan.doc"); empty for none.
  std::string initial_name;
};

class FileDialogs {
public:
  virtual ~FileDialogs() = default;
  // Shows the dialog and returns the chosen full GBK paths: one for open_one and save, one or more
  // for open_many; none when the user cancels. The open dialogs accept only existing files.
  [[nodiscard]] virtual std::vector<std::string> show(const FileDialogRequest& request) = 0;

  [[nodiscard]] std::optional<std::string> open_file(std::string_view filter) {
    return first(show({DialogKind::open_one, std::string(filter), {}}));
  }
  [[nodiscard]] std::vector<std::string> open_files(std::string_view filter) {
    return show({DialogKind::open_many, std::string(filter), {}});
  }
  [[nodiscard]] std::optional<std::string> save_file(std::string_view filter, std::string_view initial_name) {
    return first(show({DialogKind::save, std::string(filter), std::string(initial_name)}));
  }

private:
  static std::optional<std::string> first(std::vector<std::string> paths) {
    if (paths.empty()) return std::nullopt;
    return std::move(paths.front());
  }
};

// The filter in the system's form: every description and pattern list followed by a zero byte,
// and one more zero byte at the end ("文本文件\0*.txt\0\0"). The "|" separators are found on
// character boundaries, so a double-byte character whose second byte is "|" stays whole.
// A trailing description without patterns is dropped; an empty filter gives an empty text.
[[nodiscard]] std::string system_filter(std::string_view filter);

// The paths of what a multiple-selection dialog returns, already converted to GBK: either one
// full path, or a folder followed by the chosen names, each followed by a zero byte, and one more
// zero byte at the end. The names are joined to the folder with one backslash.
[[nodiscard]] std::vector<std::string> selected_paths(std::string_view selection);

}  // namespace quillet::ui
