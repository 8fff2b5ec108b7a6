// ravel.exe's icon: the entries the executable carries. (Wine answers no WM_GETICON from another
// process: the icons a window shows are tested in tests/ui.)
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

#pragma pack(push, 2)
// An icon group resource: the ICONDIR of an .ico file with resource numbers in place of offsets.
struct IconGroupEntry {
  BYTE width;  // 0 is 256
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
struct IconGroup {
  WORD reserved;
  WORD type;  // 1: icons
  WORD count;
};
#pragma pack(pop)

class Module {
public:
  explicit Module(const std::string& path)
      : module_(LoadLibraryExW(e2e::to_wide(e2e::windows_path(path)).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Module() {
    if (module_) FreeLibrary(module_);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The bytes of a resource; empty when there is none.
  std::vector<BYTE> resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = module_ ? FindResourceW(module_, name, type) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes) return {};
    return {bytes, bytes + SizeofResource(module_, found)};
  }

private:
  HMODULE module_;
};

TEST(ProgramIcon, TheExecutableCarriesTheIconAtEverySizeTheSystemDraws) {
  const Module ravel(RAVEL_EXE);
  const auto group = ravel.resource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), sizeof(IconGroup)) << "no icon 1 in ravel.exe";
  IconGroup head;
  std::memcpy(&head, group.data(), sizeof head);
  EXPECT_EQ(head.type, 1);
  ASSERT_EQ(group.size(), sizeof head + head.count * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (int i = 0; i < head.count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + sizeof head + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;
    EXPECT_EQ(entry.height == 0 ? 256 : entry.height, size);
    EXPECT_EQ(entry.bit_count, 32) << size;
    sizes.push_back(size);
    const auto image = ravel.resource(MAKEINTRESOURCEW(3) /* RT_ICON */, MAKEINTRESOURCEW(entry.id));
    ASSERT_EQ(image.size(), entry.bytes) << size;
    // The large entry is kept as PNG, the others as bitmaps with their own header.
    const bool png = image.size() >= 8 && std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    EXPECT_EQ(png, size == 256) << size;
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 48, 256}));
}

}  // namespace
