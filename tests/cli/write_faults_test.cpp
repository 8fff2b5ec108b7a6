// quillet's file commands under injected file system faults: every failure ends with a non-zero
// status and one line, and loses nothing.
#include "cli/commands.h"
#include "cli/tool_commands.h"
#include "support/fake_clock.h"
#include "platform/linux/linux_file_system.h"
#include "support/fault_matrix.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace quillet::cli {
namespace {

// Lines ending in CRLF are added until the text holds 5000 bytes or more, so it ends a little past
// 5000.
std::string report() {
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += "line " + std::to_string(i) + " of a small report\r\n";
  return text;
}

class CliWriteFaults : public testing::Test {
protected:
  // Runs a file command with the password "pw"; its status, and its standard error in err_.
  int run(Action action, const std::string& name, bool zip) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandContext context{files_, keys_, in, out, err, {}, [](std::string_view) { return std::string("pw"); },
                           clock_};
    Options options;
    options.action = action;
    options.files = {folder_.path(name)};
    options.zip = zip;
    options.pass = "env:PW";
    // Each case already has an older output of the same name, which the command must replace.
    options.force = true;  // the cases replace older outputs
    const int status = run_command(options, context);
    // Kept for expect_one_line, which checks the message after the run.
    err_ = err.str();
    return status;
  }
  int split() {
    std::ostringstream out;
    std::ostringstream err;
    // --force is needed because prepare puts an older out/s.bin.2 in the folder.
    const int status = run_tool_command({"split", "--force", "--size", "1", "--out", folder_.path("out"), folder_.path("s.bin")},
                                        files_, out, err);
    err_ = err.str();
    return status;
  }
  // The file's status and the message on standard error agree: one line, and non-zero after a failure.
  void expect_one_line(bool ok, int status) {
    // The status is non-zero exactly when the run failed, and standard error holds exactly one
    // newline in either case.
    EXPECT_EQ(status != 0, !ok);
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
  }
  void prepare(const std::vector<std::pair<std::string, std::string>>& contents) {
    // Every run of the fault matrix starts from the same files: the folder is emptied, out is made
    // again, and the case's files are written.
    test_support::empty_folder(folder_.root());
    std::filesystem::create_directories(folder_.file("out"));
    for (const auto& [name, bytes] : contents) folder_.write(name, bytes);
  }
  // The file as the command itself encrypts it.
  std::string encrypted(bool zip) {
    // Made before any fault matrix runs, so the decrypt cases read files the command itself wrote.
    prepare({{"a.txt", report()}});
    EXPECT_EQ(run(Action::encrypt, "a.txt", zip), 0) << err_;
    return folder_.read(zip ? "a.txt.nez" : "a.txt.nef");
  }

  test_support::TempFolder folder_{"quillet-cli-faults"};
  platform::LinuxFileSystem real_;
  // Both run and split work through files_, the wrapper over real_ that run_fault_matrix is given.
  test_support::FaultyFiles files_{real_};
  crypto::KeyTexts keys_ = crypto::default_key_texts();
  platform::FakeClock clock_;
  std::string err_;
};

TEST_F(CliWriteFaults, EveryFileCommandFailsWithOneLineAndLosesNothing) {
  struct Case {
    Action action;
    bool zip;
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
  };
  const std::string nef = encrypted(false);
  const std::string nez = encrypted(true);
  // Two encryptions, plain and --zip, and two decryptions, one of each kind of output, each over
  // an older output.
  const Case cases[] = {
      {Action::encrypt, false, "a.txt", {{"a.txt", report()}, {"a.txt.nef", "older"}}},
      {Action::encrypt, true, "a.txt", {{"a.txt", report()}, {"a.txt.nez", "older"}}},
      {Action::decrypt, false, "a.txt.nef", {{"a.txt.nef", nef}, {"a.txt", "older"}}},
      {Action::decrypt, false, "a.txt.nez", {{"a.txt.nez", nez}, {"a.txt", "older"}}},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.zip ? " --zip" : ""));
    int status = 0;
    // For each run the matrix calls prepare, then run, then check with run's result.
    const auto size = test_support::run_fault_matrix(
        files_, {.root = folder_.root(),
                 .log = "",
                 .prepare = [&] { prepare(c.files); },
                 .run =
                     [&] {
                       status = run(c.action, c.name, c.zip);
                       return status == 0;
                     },
                 .check = [&](bool ok) { expect_one_line(ok, status); }});
    // At least one run must have failed, so the faults did reach the command.
    EXPECT_GT(size.failed, 0);
    runs += size.runs;
  }

  // 2600 bytes cycling a to z; with --size 1 that is pieces of 1024, 1024 and 552 bytes.
  std::string source(2600, 'x');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 26);
  int status = 0;
  const auto size = test_support::run_fault_matrix(
      files_, {.root = folder_.root(),
               .log = "",
               .prepare = [&] { prepare({{"s.bin", source}, {"out/s.bin.2", "an older piece"}}); },
               .run =
                   [&] {
                     status = split();
                     return status == 0;
                   },
               .check = [&](bool ok) { expect_one_line(ok, status); }});
  EXPECT_GT(size.failed, 0);
  // The total number of runs over all cases and split goes into the test report.
  RecordProperty("runs", runs + size.runs);
}

}  // namespace
}  // namespace quillet::cli
