#include "platform/encoding.h"
#include "platform/linux/linux_file_system.h"
#include "platform/output_file.h"
#include "platform/process.h"
#include "uneven_output.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>
#include <set>
#include <string_view>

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

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The files this process has open in folder, by the paths /proc gives for them.
std::set<std::string> open_files_in(const fs::path& folder) {
  std::set<std::string> open;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = fs::read_symlink(fd.path(), error).string();
    if (!error && target.starts_with(folder.string() + "/")) open.insert(target);
  }
  return open;
}

TEST_F(TempFolder, AnOutputHasNoNameUntilItIsCommitted) {
  const std::string target = path("out.bin");
  ASSERT_TRUE(write_whole_file(files_, target, "old"));
  {
    OutputFile out(files_, target);
    ASSERT_TRUE(out.ok());
    ASSERT_TRUE(out.file().write(bytes("new!")));
    EXPECT_EQ(folder_.names(), std::set<std::string>{"out.bin"}) << "nothing of the output can be seen or left behind";
    const auto open = open_files_in(root_);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(open.begin()->ends_with(" (deleted)")) << *open.begin();
  }
  EXPECT_EQ(read_whole_file(files_, target), "old");
  EXPECT_EQ(entries(), 1u) << "the abandoned temporary file must be gone";
  {
    OutputFile out(files_, target);
    ASSERT_TRUE(out.file().write(bytes("new!")));
    ASSERT_TRUE(out.commit());
  }
  EXPECT_EQ(read_whole_file(files_, target), "new!");
  EXPECT_EQ(entries(), 1u);
  // A closed output waits under a name of its own for its commit.
  OutputFile closed(files_, path("later.bin"));
  ASSERT_TRUE(closed.file().write(bytes("later")));
  ASSERT_TRUE(closed.close());
  EXPECT_EQ(entries(), 2u);
  ASSERT_TRUE(closed.commit());
  EXPECT_EQ(folder_.names(), (std::set<std::string>{"later.bin", "out.bin"}));
}

// Pieces that end inside a page: the page is written out only once the next piece completes it,
// and a page dropped from the cache is read back, so every byte arrives whatever the piece sizes.
TEST_F(TempFolder, AnOutputWrittenBehindInUnevenPiecesArrivesWhole) {
  const std::string target = path("behind.bin");
  std::string written;
  write_uneven_output(files_, target, written);
  EXPECT_EQ(read_whole_file(files_, target), written);
}

TEST_F(TempFolder, UnfinishedOutputsCanBeRemovedWhileBeingWritten) {
  const std::string target = path("out.bin");
  OutputFile first(files_, target);
  OutputFile second(files_, path("other.bin"));
  ASSERT_TRUE(first.ok() && second.ok());
  ASSERT_TRUE(second.close());
  EXPECT_EQ(entries(), 1u);
  remove_unfinished_outputs();
  EXPECT_EQ(entries(), 0u);
  EXPECT_FALSE(first.commit()) << "its temporary file is gone";
  EXPECT_FALSE(second.commit());
  EXPECT_EQ(entries(), 0u);
}

// A read fills the buffer, however little the writer hands over at a time; it comes back short
// only at the end.
TEST_F(TempFolder, AReadFillsTheBufferFromAPipeThatHandsOverALittleAtATime) {
  const std::string pipe = path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream out(pipe, std::ios::binary);
    out << "abc" << std::flush;
    ::usleep(50'000);
    out << "defgh" << std::flush;
  });
  const auto file = files_.open(pipe, OpenMode::read);
  ASSERT_NE(file, nullptr);
  std::array<std::uint8_t, 6> buffer{};
  EXPECT_EQ(file->read(buffer), 6u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcdef");
  EXPECT_EQ(file->read(buffer), 2u) << "the end of the file";
  EXPECT_EQ(file->read(buffer), 0u);
  writer.join();
}

// A file system without a Recycle Bin: replacing an existing file is refused unless allowed.
class Refused : public TempFolder {
protected:
  // Writes text through an output to name; whether the commit took place.
  bool output(const std::string& name, std::string_view text, Existing existing = Existing::retire) {
    OutputFile out(refusing_, path(name), existing);
    kept_ = false;
    if (!out.ok() || !out.file().write(bytes(text))) return false;
    const bool committed = out.commit();
    kept_ = out.target_kept();
    return committed;
  }
  LinuxFileSystem refusing_{Replacing::refused};
  bool kept_ = false;
};

TEST_F(Refused, AnExistingFileIsKeptUnlessTheOutputMayReplaceIt) {
  folder_.write("a", "the user's");
  EXPECT_FALSE(output("a", "new"));
  EXPECT_TRUE(kept_);
  EXPECT_EQ(folder_.read("a"), "the user's");
  EXPECT_EQ(entries(), 1u) << "nothing written";

  EXPECT_TRUE(output("b", "new")) << "a new file needs no retiring";
  EXPECT_FALSE(kept_);
  EXPECT_TRUE(output("a", "the program's own", Existing::replace));
  EXPECT_EQ(folder_.read("a"), "the program's own");

  // A read-only file is not replaced, and that is no retiring's doing.
  fs::permissions(folder_.file("b"), fs::perms::owner_read);
  EXPECT_FALSE(output("b", "newer", Existing::replace));
  EXPECT_FALSE(kept_);

  // An output over one of the process's own scratch files replaces it.
  const ScratchFile scratch(refusing_, path("a"));
  ASSERT_TRUE(scratch.ok());
  OutputFile over(refusing_, scratch.path());
  ASSERT_TRUE(over.file().write(bytes("step")));
  EXPECT_TRUE(over.commit());
  EXPECT_EQ(read_whole_file(refusing_, scratch.path()), "step");
}

TEST_F(Refused, OutputsCommittedTogetherReplaceNothingWhenOneTargetIsKept) {
  folder_.write("2", "the user's");
  std::vector<std::unique_ptr<OutputFile>> outputs;
  std::vector<OutputFile*> all;
  for (const char* name : {"1", "2", "3"}) {
    outputs.push_back(std::make_unique<OutputFile>(refusing_, path(name)));
    ASSERT_TRUE(outputs.back()->file().write(bytes(name)));
    ASSERT_TRUE(outputs.back()->close());
    all.push_back(outputs.back().get());
  }
  EXPECT_EQ(commit_together(all), 1u);
  EXPECT_FALSE(outputs[0]->target_kept());
  EXPECT_TRUE(outputs[1]->target_kept());
  EXPECT_EQ(folder_.names(), std::set<std::string>{"2"});
  EXPECT_EQ(folder_.read("2"), "the user's");

  // Scratch files that move onto a user's file keep it too.
  ScratchFile scratch(refusing_, path("2"));
  EXPECT_FALSE(scratch.move_to(path("2")));
  EXPECT_TRUE(scratch.target_kept());
  EXPECT_EQ(folder_.names(), std::set<std::string>{"2"});
}

// The id of a process that has ended.
std::uint32_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return static_cast<std::uint32_t>(child);
}

TEST_F(TempFolder, WhatEndedProcessesLeftIsRemovedWhenAnOutputIsMadeBesideIt) {
  const std::string ended = std::to_string(ended_process());
  const std::string running = std::to_string(::getppid());
  const std::u8string_view plan = u8"~计划";  // on disk in UTF-8, seen by the program in GBK
  const std::set<std::string> left = {"~plan.doc." + ended + "-0.part",
                                      std::string(plan.begin(), plan.end()) + "." + ended + "-17.part"};
  // The user's files and those of processes still running stay, as do files still open, and a file
  // named like a leftover that the ended process never recorded as its own.
  const std::set<std::string> kept = {
      "~plan.doc." + running + "-0.part", "~plan.doc.12345678.part", "plan.doc." + ended + "-0.part",
      "~plan.doc." + ended + "-0.part.txt", "~plan.doc." + ended + "-x.part", "~." + ended + "-0.part",
      "~plan.doc." + ended + ".part", "~busy." + ended + "-1.part", "~tailed." + ended + "-5.part",
      "~users." + ended + "-6.part"};
  // What the ended process recorded as its own.
  std::ofstream record(own_files_record(static_cast<std::uint32_t>(std::stoul(ended))), std::ios::binary);
  for (const auto& name : left) record << utf8_to_gbk(name).value() << '\0';  // names as the program has them
  for (const auto& name : {"~busy." + ended + "-1.part", "~tailed." + ended + "-5.part",
                           "~unpacking." + ended + "-2.part", "~entry.txt." + ended + "-3.part",
                           "~held." + ended + "-4.part"}) {
    record << name << '\0';
  }
  record.close();
  for (const auto& name : left) folder_.write(name, "leftover");
  for (const auto& name : kept) folder_.write(name, "kept");
  // A scratch folder goes with its scratch files, but not with a file of anyone else's in it.
  fs::create_directory(folder_.file("~unpacking." + ended + "-2.part"));
  folder_.write("~unpacking." + ended + "-2.part/~entry.txt." + ended + "-3.part", "leftover");
  fs::create_directory(folder_.file("~held." + ended + "-4.part"));
  folder_.write("~held." + ended + "-4.part/mine.txt", "kept");
  const int busy = ::open(folder_.path("~busy." + ended + "-1.part").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  const int tailed = ::open(folder_.path("~tailed." + ended + "-5.part").c_str(), O_RDONLY);  // as tail -f has it

  ASSERT_TRUE(write_whole_file(files_, path("new.txt"), "new"));
  ::close(busy);
  ::close(tailed);
  fs::remove(own_files_record(static_cast<std::uint32_t>(std::stoul(ended))));
  std::set<std::string> expected = kept;
  expected.insert({"new.txt", "~held." + ended + "-4.part"});
  EXPECT_EQ(folder_.names(), expected);
  EXPECT_EQ(folder_.read("~held." + ended + "-4.part/mine.txt"), "kept");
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
