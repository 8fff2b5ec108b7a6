// Outputs and scratch files that take the places of a user's files: modes, symbolic links and
// failures late in a replacement of several files.
#include "platform/forwarding_file_system.h"
#include "platform/linux/linux_file_system.h"
#include "platform/output_file.h"
#include "support/faulty_files.h"
#include "support/recycle_bin_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillet::platform {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// Scratch files holding "new " and a name each, to be moved all together onto those names.
struct Staged {
  std::vector<std::unique_ptr<ScratchFile>> files;
  std::vector<std::pair<ScratchFile*, std::string>> moves;
};

class ReplacingTogether : public ::testing::Test {
protected:
  Staged stage(FileSystem& files, const std::vector<std::string>& names) {
    Staged staged;
    for (const auto& name : names) {
      staged.files.push_back(std::make_unique<ScratchFile>(files, folder_.path(name)));
      EXPECT_TRUE(write_whole_file(files_, staged.files.back()->path(), "new " + name));
      staged.moves.emplace_back(staged.files.back().get(), folder_.path(name));
    }
    return staged;
  }
  std::optional<std::size_t> move_all(FileSystem& files, const std::vector<std::string>& names) {
    return move_together(stage(files, names).moves);
  }
  void write(const std::string& name, const std::string& bytes, mode_t mode) {
    folder_.write(name, bytes);
    ASSERT_EQ(::chmod(folder_.path(name).c_str(), mode), 0);
  }

  test_support::TempFolder folder_{"quillet-together"};
  LinuxFileSystem files_;
};

TEST_F(ReplacingTogether, AMoveNeverChangesAModeAndANewFileTakesTheModeOfTheOneItReplaces) {
  write("private", "old", 0600);
  write("shared", "old", 0640);
  ASSERT_EQ(move_all(files_, {"private", "shared", "fresh"}), std::nullopt);
  EXPECT_EQ(folder_.read("private"), "new private");
  EXPECT_EQ(mode_of(folder_.file("private")), 0600u);
  EXPECT_EQ(mode_of(folder_.file("shared")), 0640u);
  EXPECT_EQ(mode_of(folder_.file("fresh")), new_file_mode());

  // A failure late in the replacement puts every old file back as it was, mode included.
  test_support::FaultyFiles faulty(files_);
  for (int n = 1; n <= 6; ++n) {
    write("a", "old a", 0600);
    write("b", "old b", 0604);
    const Staged staged = stage(faulty, {"a", "b", "c"});
    faulty.fail(test_support::FileOperation::rename, n);
    const auto failed = move_together(staged.moves);
    faulty.heal();
    if (!failed) continue;
    EXPECT_EQ(folder_.read("a"), "old a") << n;
    EXPECT_EQ(folder_.read("b"), "old b") << n;
    EXPECT_EQ(mode_of(folder_.file("a")), 0600u) << n;
    EXPECT_EQ(mode_of(folder_.file("b")), 0604u) << n;
    EXPECT_EQ(folder_.names(), (std::set<std::string>{"a", "b", "fresh", "private", "shared"})) << n;
  }
}

TEST_F(ReplacingTogether, ASymbolicLinkIsReplacedItselfAndWhatItLeadsToIsLeftAlone) {
  test_support::TempFolder elsewhere("quillet-elsewhere");
  elsewhere.write("secret", "kept");
  ASSERT_EQ(::chmod(elsewhere.path("secret").c_str(), 0600), 0);
  fs::create_symlink(elsewhere.file("secret"), folder_.file("link"));
  ASSERT_EQ(move_all(files_, {"link", "other"}), std::nullopt);
  EXPECT_EQ(elsewhere.read("secret"), "kept");
  EXPECT_EQ(mode_of(elsewhere.file("secret")), 0600u);
  EXPECT_FALSE(fs::is_symlink(folder_.file("link")));
  EXPECT_EQ(folder_.read("link"), "new link");
  EXPECT_EQ(mode_of(folder_.file("link")), new_file_mode());
}

TEST_F(ReplacingTogether, ALinkThatLeadsNowhereIsAnExistingNameThatIsKept) {
  LinuxFileSystem refusing(Replacing::refused);
  fs::create_symlink("nowhere", folder_.file("dangling"));
  OutputFile output(refusing, folder_.path("dangling"));
  ASSERT_TRUE(output.ok());
  ASSERT_TRUE(output.file().write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("x"), 1)));
  EXPECT_FALSE(output.commit());
  EXPECT_TRUE(output.target_kept());
  EXPECT_TRUE(fs::is_symlink(folder_.file("dangling")));
  EXPECT_EQ(move_all(refusing, {"fine", "dangling"}), 1u);
  EXPECT_TRUE(fs::is_symlink(folder_.file("dangling")));
  EXPECT_EQ(folder_.names(), std::set<std::string>{"dangling"});
}

// A bin that takes files: a replacement that fails at any step up to the moment the first old file
// is binned leaves nothing in it, and every old file in its own folder.
TEST_F(ReplacingTogether, AReplacementThatFailsLeavesTheRecycleBinEmpty) {
  test_support::TempFolder bin_folder("quillet-together-bin");
  test_support::FaultyFiles faulty(files_);
  test_support::RecycleBinFiles bin(faulty, bin_folder.path("bin"));
  int failures = 0;
  for (int n = 1; n <= 9; ++n) {
    for (const char* name : {"1", "2", "3"}) folder_.write(name, std::string("old ") + name);
    const Staged staged = stage(bin, {"1", "2", "3"});
    faulty.fail(test_support::FileOperation::rename, n);
    const auto failed = move_together(staged.moves);
    const bool fired = faulty.fired();
    faulty.heal();
    if (!failed) {
      EXPECT_EQ(folder_.read("3"), "new 3") << n;
      continue;
    }
    ++failures;
    EXPECT_TRUE(fired);
    for (const char* name : {"1", "2", "3"}) EXPECT_EQ(folder_.read(name), std::string("old ") + name) << n;
    EXPECT_EQ(folder_.names(), (std::set<std::string>{"1", "2", "3"})) << n;
    EXPECT_FALSE(fs::exists(bin_folder.file("bin/1"))) << n << ": nothing of a failed replacement is binned";
    fs::remove_all(bin_folder.file("bin"));
  }
  EXPECT_EQ(failures, 9) << "every rename before the first file is binned failed once";
}

// A file system whose process ends, as if killed, at its nth rename or removal.
class EndingFiles final : public ForwardingFileSystem {
public:
  EndingFiles(FileSystem& inner, int n) : ForwardingFileSystem(inner), n_(n) {}
  bool replace(const std::string& from, const std::string& to) override { return step(), inner_.replace(from, to); }
  bool remove(const std::string& path) override { return step(), inner_.remove(path); }

private:
  void step() {
    if (++count_ == n_) ::_exit(9);
  }
  int n_;
  int count_ = 0;
};

// Places new files onto the old ones of the same names in a folder of root, in a child process that
// ends, as if killed, at its nth rename or removal (through a Recycle Bin that moves files into
// bin_folder, when one is given); then a later job writes in the folder. Whether the child finished
// the placement, and the names in the folder afterwards.
struct CutShort {
  bool finished = false;
  std::set<std::string> names;
};
CutShort cut_short_placement(const test_support::TempFolder& root, FileSystem& files, const std::string& folder,
                             int n, const std::vector<std::string>& names, const std::string& bin_folder = "") {
  const pid_t child = ::fork();
  if (child == 0) {
    EndingFiles ending(files, n);
    std::optional<test_support::RecycleBinFiles> bin;
    if (!bin_folder.empty()) bin.emplace(ending, bin_folder);
    FileSystem& placing = bin ? static_cast<FileSystem&>(*bin) : ending;
    std::vector<std::unique_ptr<ScratchFile>> scratch;
    std::vector<std::pair<ScratchFile*, std::string>> moves;
    for (const auto& name : names) {
      const std::string target = root.path(folder + "/" + name);
      scratch.push_back(std::make_unique<ScratchFile>(placing, target));
      if (!write_whole_file(files, scratch.back()->path(), "new " + name)) ::_exit(2);
      moves.emplace_back(scratch.back().get(), target);
    }
    ::_exit(move_together(moves) ? 1 : 0);
  }
  int status = 0;
  CutShort result;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
  result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_TRUE(write_whole_file(files, root.path(folder + "/next"), "a later job"));
  for (const auto& entry : fs::directory_iterator(root.file(folder))) result.names.insert(entry.path().filename());
  return result;
}

// A process ended at any step of a placement leaves it to the next output made in the folder, which
// finishes or undoes it: never old and new files side by side, and no second name left.
TEST_F(ReplacingTogether, APlacementCutShortIsFinishedOrUndoneByTheNextJobInItsFolder) {
  bool finished_once = false;
  for (int n = 1; n <= 40 && !finished_once; ++n) {
    const std::string folder = "run" + std::to_string(n);
    fs::create_directory(folder_.file(folder));
    folder_.write(folder + "/a", "old a");
    folder_.write(folder + "/b", "old b");
    const CutShort run = cut_short_placement(folder_, files_, folder, n, {"a", "b", "c"});
    finished_once = run.finished;
    const auto content = [&](const char* name) { return folder_.read(folder + "/" + name); };
    if (content("a") == "new a") {
      EXPECT_EQ(content("b"), "new b") << n;
      EXPECT_EQ(content("c"), "new c") << n;
      EXPECT_EQ(run.names, (std::set<std::string>{"a", "b", "c", "next"})) << n;
    } else {
      EXPECT_EQ(content("a"), "old a") << n;
      EXPECT_EQ(content("b"), "old b") << n;
      EXPECT_EQ(run.names, (std::set<std::string>{"a", "b", "next"})) << n;
    }
  }
  EXPECT_TRUE(finished_once) << "the steps ran out";
}

// With a Recycle Bin that takes the old files, a process ended while they go to the bin may leave
// some targets new (their old files in the bin) and the rest old, but never a target without a
// file, and nothing of its own beside them.
TEST_F(ReplacingTogether, APlacementCutShortWhileBinningLeavesNoTargetEmpty) {
  test_support::TempFolder bin_folder("quillet-together-bin");
  bool finished_once = false;
  for (int n = 1; n <= 60 && !finished_once; ++n) {
    const std::string folder = "run" + std::to_string(n);
    fs::create_directory(folder_.file(folder));
    for (const char* name : {"a", "b"}) folder_.write(folder + "/" + name, std::string("old ") + name);
    const CutShort run = cut_short_placement(folder_, files_, folder, n, {"a", "b"}, bin_folder.path(folder));
    finished_once = run.finished;
    EXPECT_EQ(run.names, (std::set<std::string>{"a", "b", "next"})) << n;
    for (const std::string name : {"a", "b"}) {
      const std::string now = folder_.read(folder + "/" + name);
      if (now == "new " + name) {
        EXPECT_EQ(bin_folder.read(folder + "/" + name), "old " + name) << n << ": replaced, so binned";
      } else {
        EXPECT_EQ(now, "old " + name) << n;
      }
    }
  }
  EXPECT_TRUE(finished_once) << "the steps ran out";
}

}  // namespace
}  // namespace quillet::platform
