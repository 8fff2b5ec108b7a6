// File type registrations for tests: kept in memory.
#pragma once

#include "platform/file_types.h"

#include <map>
#include <mutex>

namespace quillet::platform {

class FakeFileTypes final : public FileTypes {
public:
  bool associate(const FileType& type) override {
    std::lock_guard lock(mutex_);
    for (const auto& extension : type.extensions) owners_[extension] = type.id;
    return true;
  }
  bool dissociate(const FileType& type) override {
    std::lock_guard lock(mutex_);
    for (const auto& extension : type.extensions) {
      const auto it = owners_.find(extension);
      if (it != owners_.end() && it->second == type.id) owners_.erase(it);
    }
    return true;
  }
  // The type that opens files with this extension; empty when none.
  [[nodiscard]] std::string owner(const std::string& extension) const {
    std::lock_guard lock(mutex_);
    const auto it = owners_.find(extension);
    return it == owners_.end() ? std::string() : it->second;
  }

private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> owners_;
};

}  // namespace quillet::platform
