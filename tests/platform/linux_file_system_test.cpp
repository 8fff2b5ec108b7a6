#include "platform/linux/linux_file_system.h"
#include "platform/output_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::platform {
namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
protected:
  std::string path(const std::string& name) const { return folder_.path(name); }
  std::size_t entries() const { return folder_.names().size(); }

  test_support::TempFolder folder_{"quillet-platform"};
  const fs::path& root_ = folder_.root();
  LinuxFileSystem files_;
};

TEST_F(TempFolder, GbkNamesReachTheDiskAsUtf8) {
  const std::string gbk_name = path("\xBC\xD3\xC3\xDC.txt");  // "加密.txt"
  ASSERT_TRUE(write_whole_file(files_, gbk_name, "abc"));
  EXPECT_TRUE(fs::exists(root_ / u8"加密.txt"));
  EXPECT_EQ(read_whole_file(files_, gbk_name), "abc");
  EXPECT_EQ(files_.file_size(gbk_name), 3);
}

TEST_F(TempFolder, OutputReplacesTargetOnlyOnCommit) {
  const std::string target = path("out.bin");
  ASSERT_TRUE(write_whole_file(files_, target, "old"));
  {
    OutputFile out(files_, target);
    ASSERT_TRUE(out.ok());
    ASSERT_TRUE(out.file().write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("new!"), 4)));
    EXPECT_EQ(entries(), 2u);
  }
  EXPECT_EQ(read_whole_file(files_, target), "old");
  EXPECT_EQ(entries(), 1u) << "the abandoned temporary file must be gone";
  {
    OutputFile out(files_, target);
    ASSERT_TRUE(out.file().write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("new!"), 4)));
    ASSERT_TRUE(out.commit());
  }
  EXPECT_EQ(read_whole_file(files_, target), "new!");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TempFolder, UnfinishedOutputsCanBeRemovedWhileBeingWritten) {
  const std::string target = path("out.bin");
  OutputFile first(files_, target);
  OutputFile second(files_, path("other.bin"));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(entries(), 2u);
  remove_unfinished_outputs();
  EXPECT_EQ(entries(), 0u);
  EXPECT_FALSE(first.commit()) << "its temporary file is gone";
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(TempFolder, OpenModesAndIdentity) {
  const std::string a = path("a");
  EXPECT_EQ(files_.open(a, OpenMode::read), nullptr);
  ASSERT_TRUE(write_whole_file(files_, a, "12345"));
  EXPECT_EQ(files_.open(a, OpenMode::create_new), nullptr);
  auto f = files_.open(a, OpenMode::read_write);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->seek(-2, SeekFrom::end), 3);
  EXPECT_FALSE(f->seek(-10, SeekFrom::end));
  fs::create_hard_link(root_ / "a", root_ / "b");
  EXPECT_TRUE(files_.same_file(a, path("b")));
  EXPECT_FALSE(files_.same_file(a, path("missing")));
  EXPECT_EQ(files_.open(root_.string(), OpenMode::read), nullptr) << "a folder is not a file";
  EXPECT_EQ(files_.folder_of(a), root_.string());
}

}  // namespace
}  // namespace quillet::platform
