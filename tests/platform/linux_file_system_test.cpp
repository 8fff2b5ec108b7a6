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

TEST_F(TempFolder, AScratchFolderGoesWithItsObjectOrWithTheProcess) {
  {
    const ScratchFolder folder(files_, path("near"));
    ASSERT_TRUE(folder.ok());
    EXPECT_TRUE(files_.is_directory(folder.path()));
    EXPECT_EQ(files_.folder_of(folder.path()), root_.string());
    EXPECT_NE(ScratchFolder(files_, path("near")).path(), folder.path());
  }
  EXPECT_EQ(entries(), 0u);
  const ScratchFolder folder(files_, path("near"));
  const ScratchFile file(files_, files_.join(folder.path(), "a"));
  ASSERT_TRUE(file.ok());
  remove_unfinished_outputs();
  EXPECT_EQ(entries(), 0u) << "the file goes first, then the folder";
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

TEST_F(TempFolder, EmptyFoldersAreRemovedAndTheFreeSpaceIsKnown) {
  const std::string sub = path("sub");
  const std::string inside = files_.join(sub, "x");
  ASSERT_TRUE(files_.create_folder(sub));
  ASSERT_TRUE(write_whole_file(files_, inside, "x"));
  EXPECT_FALSE(files_.remove_folder(sub)) << "it holds a file";
  EXPECT_FALSE(files_.remove_folder(inside)) << "a file is no folder";
  ASSERT_TRUE(files_.remove(inside));
  EXPECT_TRUE(files_.remove_folder(sub));
  EXPECT_FALSE(files_.exists(sub));

  const auto free = files_.free_space(root_.string());
  ASSERT_TRUE(free);
  const auto expected = static_cast<double>(fs::space(root_).available);
  EXPECT_NEAR(static_cast<double>(*free), expected, 1e9) << "other programs may write meanwhile";
  EXPECT_FALSE(files_.free_space(path("missing")));
}

}  // namespace
}  // namespace quillet::platform
