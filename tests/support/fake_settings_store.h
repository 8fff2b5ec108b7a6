// Settings kept in memory, for tests and for builds without a registry.
#pragma once

#include "platform/settings_store.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

namespace quillet::platform {

// Keeps each named value as either text or a 32-bit number in one map behind a mutex; a read of
// the other kind gets the empty default rather than a conversion.
class FakeSettingsStore final : public SettingsStore {
public:
  using Value = std::variant<std::string, std::int32_t>;

  std::string read_setting_text(std::string_view name) override {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(std::string(name));
    // A missing name and a name holding a number both read as an empty string.
    if (it == values_.end()) return {};
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : std::string();
  }
  std::int32_t read_setting_number(std::string_view name) override {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(std::string(name));
    // Missing and text-valued names both read as 0, so a stored 0 looks the same as no value here;
    // raw tells them apart.
    if (it == values_.end()) return 0;
    const auto* number = std::get_if<std::int32_t>(&it->second);
    return number ? *number : 0;
  }
  bool write_setting(std::string_view name, std::string_view text) override {
    std::lock_guard lock(mutex_);
    // A refused name fails before anything is stored, so any earlier value stays in place.
    if (refused.contains(name)) return false;
    values_[std::string(name)] = std::string(text);
    return true;
  }
  bool write_setting(std::string_view name, std::int32_t number) override {
    std::lock_guard lock(mutex_);
    if (refused.contains(name)) return false;
    // Writing a number over a text value replaces it, so the name now holds the other kind.
    values_[std::string(name)] = number;
    return true;
  }
  bool delete_setting(std::string_view name) override {
    std::lock_guard lock(mutex_);
    // True only when the name was present; deleting is not checked against refused.
    return values_.erase(std::string(name)) > 0;
  }
  using SettingsStore::write_setting;

  // Values whose writes fail, as a write to a registry key without access does.
  std::set<std::string, std::less<>> refused;

  // Returns the stored variant as is, so a test can see which kind was written.
  [[nodiscard]] std::optional<Value> raw(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(std::string(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

private:
  mutable std::mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace quillet::platform
