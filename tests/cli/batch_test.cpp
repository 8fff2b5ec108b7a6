// quillet encrypt and decrypt of many files: several at once, reported in the order given, one key
// derivation for the job, and a file that needs an earlier one's output waits for it.
#include "cli/commands.h"

#include "platform/linux/linux_file_system.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"
#include "support/waiting_files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::cli {
namespace {

struct Outcome {
  int status;
  std::string err;
};

class CliBatch : public testing::Test {
protected:
  Outcome run(platform::FileSystem& files, Action action, const std::vector<std::string>& names, bool strong = false) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandContext context{files, keys_, in, out, err, {}, [](std::string_view) { return std::string("pw"); },
                           clock_};
    Options options;
    options.action = action;
    for (const auto& name : names) options.files.push_back(folder_.path(name));
    options.strong = strong;
    options.pass = "env:PW";
    const int status = run_command(options, context);
    return {status, err.str()};
  }
  // Where the line that names the file starts in err, npos when there is none.
  std::size_t line_of(const Outcome& r, const std::string& name) const {
    return r.err.find(folder_.path(name) + ": ");
  }

  test_support::TempFolder folder_{"quillet-cli-batch"};
  platform::LinuxFileSystem real_;
  crypto::KeyTexts keys_ = crypto::default_key_texts();
  platform::FakeClock clock_;
};

TEST_F(CliBatch, FilesAreWorkedOnTogetherAndReportedInTheOrderGiven) {
  for (const std::string name : {"a.txt", "b.txt", "c.txt"}) folder_.write(name, "the file " + name);
  std::filesystem::create_directory(folder_.file("folder"));
  // a.txt is opened only once b.txt has been: that happens only when b.txt starts while a.txt is
  // still being worked on.
  test_support::WaitingFiles waiting(real_, folder_.path("a.txt"), folder_.path("b.txt"));
  Outcome r = run(waiting, Action::encrypt, {"a.txt", "missing.txt", "b.txt", "folder", "c.txt"});
  EXPECT_FALSE(waiting.waited_in_vain()) << "b.txt was not started while a.txt was worked on";
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> order{"a.txt", "missing.txt", "b.txt", "folder", "c.txt"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_NE(line_of(r, order[i]), std::string::npos) << r.err;
    if (i > 0) {
      EXPECT_LT(line_of(r, order[i - 1]), line_of(r, order[i])) << r.err;
    }
  }
  EXPECT_NE(r.err.find(folder_.path("folder") + ": not a plain file"), std::string::npos) << r.err;

  for (const std::string name : {"a.txt", "b.txt", "c.txt"}) std::filesystem::remove(folder_.file(name));
  test_support::WaitingFiles waiting_back(real_, folder_.path("a.txt.nef"), folder_.path("b.txt.nef"));
  r = run(waiting_back, Action::decrypt, {"a.txt.nef", "plain.txt", "b.txt.nef", "c.txt.nef"});
  EXPECT_FALSE(waiting_back.waited_in_vain());
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(line_of(r, "a.txt"), line_of(r, "plain.txt")) << r.err;
  EXPECT_LT(line_of(r, "plain.txt"), line_of(r, "b.txt")) << r.err;
  EXPECT_LT(line_of(r, "b.txt"), line_of(r, "c.txt")) << r.err;
  for (const std::string name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(folder_.read(name), "the file " + name);
}

TEST_F(CliBatch, TheStrongKeyIsDerivedOnceForTheJob) {
  folder_.write("a", "first");
  folder_.write("b", "second");
  ASSERT_EQ(run(real_, Action::encrypt, {"a", "b"}, true).status, 0);
  // Bytes 24 to 40 of a strong file's header are the salt of its key derivation.
  EXPECT_EQ(folder_.read("a.nef").substr(24, 16), folder_.read("b.nef").substr(24, 16));
  std::filesystem::remove(folder_.file("a"));
  std::filesystem::remove(folder_.file("b"));
  const Outcome r = run(real_, Action::decrypt, {"a.nef", "b.nef"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folder_.read("b"), "second");
}

TEST_F(CliBatch, AFileThatAnEarlierOneWritesWaitsForIt) {
  folder_.write("x", "plain");
  // x.nef is made by the first file's encryption and encrypted in turn by the second; ./X.NEF
  // would be the same file on a system that ignores letter case.
  const Outcome r = run(real_, Action::encrypt, {"x", "x.nef"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(folder_.exists("x.nef.nef"));
}

}  // namespace
}  // namespace quillet::cli
