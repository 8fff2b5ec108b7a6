// File types of the current user, against the registry of the Wine prefix. The type and its
// extensions are the test's own, so no real registration is touched.
#include "platform/win32/wide.h"
#include "platform/win32/win32_file_types.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace quillet::platform::win32 {
namespace {

std::optional<std::wstring> default_text(const std::wstring& key_path) {
  wchar_t buffer[1024] = {};
  DWORD bytes = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, key_path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

bool key_exists(const std::wstring& key_path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::wstring this_program() {
  wchar_t path[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return path;
}

class Win32FileTypesTest : public ::testing::Test {
protected:
  void SetUp() override { TearDown(); }
  void TearDown() override {
    for (const auto* key : {L"Software\\Classes\\QuilletTest.Type", L"Software\\Classes\\.qtesta",
                            L"Software\\Classes\\.qtestb"}) {
      RegDeleteTreeW(HKEY_CURRENT_USER, key);
    }
  }
  const FileType type{"QuilletTest.Type", "测试文件", {".qtesta", ".qtestb"}};
  Win32FileTypes types;
};

TEST_F(Win32FileTypesTest, AssociatedFilesOpenWithThisProgramUntilDissociated) {
  ASSERT_TRUE(types.associate(type));
  EXPECT_EQ(default_text(L"Software\\Classes\\.qtesta"), L"QuilletTest.Type");
  EXPECT_EQ(default_text(L"Software\\Classes\\.qtestb"), L"QuilletTest.Type");
  EXPECT_EQ(default_text(L"Software\\Classes\\QuilletTest.Type"), to_wide("测试文件"));
  const std::wstring command = L"\"" + this_program() + L"\" \"%1\"";
  // (Windows merges these keys into the classes the shell looks in; Wine 8 does not, so the
  // shell's own lookup is not asked here.)
  EXPECT_EQ(default_text(L"Software\\Classes\\QuilletTest.Type\\shell\\open\\command"), command);

  ASSERT_TRUE(types.dissociate(type));
  EXPECT_FALSE(key_exists(L"Software\\Classes\\.qtesta"));
  EXPECT_FALSE(key_exists(L"Software\\Classes\\.qtestb"));
  EXPECT_FALSE(key_exists(L"Software\\Classes\\QuilletTest.Type"));
}

TEST_F(Win32FileTypesTest, DissociatingLeavesWhatOthersHoldInTheExtensionKeys) {
  ASSERT_TRUE(types.associate(type));
  // Another program has taken .qtesta since; .qtestb holds a value of another program's.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\.qtesta", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::wstring other = L"Other.Type";
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                 static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\.qtestb", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"text/x"), 14);
  RegCloseKey(key);

  ASSERT_TRUE(types.dissociate(type));
  EXPECT_EQ(default_text(L"Software\\Classes\\.qtesta"), L"Other.Type");
  EXPECT_TRUE(key_exists(L"Software\\Classes\\.qtestb"));
  EXPECT_EQ(default_text(L"Software\\Classes\\.qtestb"), std::nullopt);
  EXPECT_FALSE(key_exists(L"Software\\Classes\\QuilletTest.Type"));
}

}  // namespace
}  // namespace quillet::platform::win32
