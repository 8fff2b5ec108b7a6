/*
 * Tests the registry-backed settings store against a key of its own under HKEY_CURRENT_USER. Texts
 * and numbers round-trip, absent values and values of the other kind read as "" or 0, and delete
 * reports whether a value was there. A REG_EXPAND_SZ text has environment variables expanded on
 * reading.
 */
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/wide.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quillet::platform::win32 {
namespace {

// A key of the test's own, so the program's settings (used by end-to-end tests running at the
// same time) are never touched.
constexpr std::string_view test_root = "software\\Tessaly\\ravel-registry-test";

class RegistryTest : public ::testing::Test {
protected:
  // The deletion result is ignored because the key is usually absent; deleting the whole tree
  // keeps values from an earlier or aborted run from being read.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(test_root).c_str()); }
  // Runs the same deletion, so the key is gone after each test as well.
  void TearDown() override { SetUp(); }
  RegistrySettingsStore store_{std::string(test_root)};
};

TEST_F(RegistryTest, TextsAndNumbersRoundTripAndMissingValuesReadEmpty) {
  EXPECT_EQ(store_.read_setting_text("mbq"), "");
  EXPECT_EQ(store_.read_setting_number("logmax"), 0);
  // Deleting a value that is not there reports false.
  EXPECT_FALSE(store_.delete_setting("mbq"));

  ASSERT_TRUE(store_.write_setting("mbq", "我的问题？"));
  // A negative number checks that the sign survives the round trip.
  ASSERT_TRUE(store_.write_setting("logmax", -5));
  EXPECT_EQ(store_.read_setting_text("mbq"), "我的问题？");
  EXPECT_EQ(store_.read_setting_number("logmax"), -5);
  // A value of the other kind reads as empty or 0.
  EXPECT_EQ(store_.read_setting_text("logmax"), "");
  EXPECT_EQ(store_.read_setting_number("mbq"), 0);

  EXPECT_TRUE(store_.delete_setting("mbq"));
  EXPECT_EQ(store_.read_setting_text("mbq"), "");
}

TEST_F(RegistryTest, ExpandableTextsAreExpanded) {
  // Writing any setting creates the key, so the RegOpenKeyExW with KEY_WRITE below can succeed on
  // the freshly deleted tree.
  ASSERT_TRUE(store_.write_setting("firstrun", "x"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(test_root).c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
  const std::wstring data = L"%QUILLET_TEST_VAR%\\x";
  // The size is in bytes and includes the terminating null: 20 characters plus 1 gives 21, times 2
  // bytes per wchar_t gives 42.
  RegSetValueExW(key, L"mbq", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  // The variable is set only after the value is stored, so the expansion must happen at read time,
  // in this process's environment.
  SetEnvironmentVariableW(L"QUILLET_TEST_VAR", L"C:\\dir");
  EXPECT_EQ(store_.read_setting_text("mbq"), "C:\\dir\\x");
}

}  // namespace
}  // namespace quillet::platform::win32
