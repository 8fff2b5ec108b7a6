// File dialogs for tests: each request is recorded and answered from a script.
#pragma once

#include "ui/file_dialogs.h"

#include <deque>
#include <mutex>

namespace quillet::ui {

class FakeFileDialogs final : public FileDialogs {
public:
  std::vector<std::string> show(const FileDialogRequest& request) override {
    std::lock_guard lock(mutex_);
    asked_.push_back(request);
    if (answers_.empty()) return {};
    auto paths = std::move(answers_.front());
    answers_.pop_front();
    return paths;
  }

  // The next dialogs choose these paths in order; after that every dialog is cancelled.
  void choose_next(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(paths));
  }
  void choose_next(std::string path) { choose_next(std::vector<std::string>{std::move(path)}); }
  void cancel_next() { choose_next(std::vector<std::string>{}); }

  [[nodiscard]] std::vector<FileDialogRequest> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<FileDialogRequest> asked_;
  std::deque<std::vector<std::string>> answers_;
};

}  // namespace quillet::ui
