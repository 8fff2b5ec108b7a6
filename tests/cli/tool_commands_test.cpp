// quillet md5, split and link, run in process on real files.
#include "cli/tool_commands.h"

#include "platform/linux/linux_file_system.h"
#include "support/temp_folder.h"
#include "support/waiting_files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::cli {
namespace {

// The status run_tool_command returns and everything it wrote to each stream, so one call's
// results can be checked together.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ToolCommands : public ::testing::Test {
protected:
  // Runs on the real Linux file system; run_on takes any platform::FileSystem, so a test can put a
  // wrapper such as WaitingFiles in its place.
  Outcome run(std::vector<std::string> arguments) { return run_on(files_, std::move(arguments)); }
  // The arguments begin with the command ("md5", "split", "link"), with no program name in front,
  // and both streams are string streams, so nothing reaches the terminal.
  static Outcome run_on(platform::FileSystem& files, std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_tool_command(arguments, files, out, err);
    return {status, out.str(), err.str()};
  }
  // The name inside the test's folder, the form the commands are given and print back in their
  // lines.
  std::string path(const std::string& name) const { return folder_.path(name); }

  test_support::TempFolder folder_{"quillet-cli-tools"};
  platform::LinuxFileSystem files_;
};

TEST_F(ToolCommands, Md5PrintsOneLinePerFileLikeMd5sum) {
  folder_.write("abc", "abc");
  folder_.write("empty", "");
  // The missing file in the middle fails the run with status 1, but the files on either side of it
  // still get their lines, in the order given.
  Outcome r = run({"md5", path("abc"), path("missing"), path("empty")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "900150983cd24fb0d6963f7d28e17f72  " + path("abc") + "\nd41d8cd98f00b204e9800998ecf8427e  " +
                       path("empty") + "\n");
  EXPECT_NE(r.err.find(path("missing") + ": "), std::string::npos);
  r = run({"md5", "--upper", path("abc")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "900150983CD24FB0D6963F7D28E17F72  " + path("abc") + "\n");
  // Usage mistakes, here no file or an option md5 does not know, give status 2; status 1 is kept
  // for files that cannot be read.
  EXPECT_EQ(run({"md5"}).status, 2);
  EXPECT_EQ(run({"md5", "--lower", path("abc")}).status, 2);
}

// The second file is hashed while the first waits, and the lines still come in the order given,
// a file that cannot be read among them; --verbose adds each file's time on standard error.
TEST_F(ToolCommands, Md5WorksOnTwoFilesAtOnceAndPrintsInTheOrderGiven) {
  folder_.write("abc", "abc");
  folder_.write("empty", "");
  // Going by the assertion message below, waited_in_vain is true when the second file was not
  // started while the first was still being worked on.
  test_support::WaitingFiles waiting(files_, path("abc"), path("empty"));
  // abc is given twice and gets a line each time, so lines follow argument positions, not distinct
  // names.
  const Outcome r = run_on(waiting, {"md5", "--verbose", path("abc"), path("empty"), path("missing"), path("abc")});
  EXPECT_FALSE(waiting.waited_in_vain()) << "the second file was not started while the first was worked on";
  EXPECT_EQ(r.status, 1);
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72  " + path("abc") + "\n";
  EXPECT_EQ(r.out, abc + "d41d8cd98f00b204e9800998ecf8427e  " + path("empty") + "\n" + abc);
  const auto at = [&r](const std::string& text) { return r.err.find(text); };
  EXPECT_LT(at(path("abc") + ": md5 ("), at(path("empty") + ": md5 (")) << r.err;
  EXPECT_LT(at(path("empty") + ": md5 ("), at(path("missing") + ": ")) << r.err;
  // A " s)" time line comes after the missing file's message, here the one for the repeated abc,
  // so the failure does not end the timing.
  EXPECT_NE(r.err.find(" s)\n", at(path("missing") + ": ")), std::string::npos) << r.err;
  EXPECT_EQ(run({"md5", path("abc")}).err, "") << "no times without --verbose";
}

// md5 -c passes over the lines that are no digest and name (an escape md5sum does not write
// among them) and says how many there were; --strict makes them fail the check.
TEST_F(ToolCommands, Md5CheckCountsTheLinesItCannotReadAndStrictFailsOnThem) {
  folder_.write("abc", "abc");
  const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
  folder_.write("good", digest + "  " + path("abc") + "\n");
  // Three lines: one good, one that is no digest line, and one escaped with a leading backslash
  // whose name ends in "\x", an escape md5sum never writes; those two make up the count of 2 in
  // the warning.
  folder_.write("list", digest + "  " + path("abc") + "\nnot a digest line\n\\" + digest + "  " + path("abc") + "\\x\n");
  const std::string warning = "quillet: WARNING: 2 line(s) are improperly formatted\n";
  for (const bool strict : {false, true}) {
    std::vector<std::string> arguments{"md5", "-c", path("list")};
    // --strict goes in right after "md5", so options before -c are accepted too.
    if (strict) arguments.insert(arguments.begin() + 1, "--strict");
    const Outcome r = run(arguments);
    // The warning and the OK line are the same either way; only the status changes, from 0 to 1.
    EXPECT_EQ(r.status, strict ? 1 : 0) << strict;
    EXPECT_EQ(r.out, path("abc") + ": OK\n") << strict;
    EXPECT_EQ(r.err, warning) << strict;
  }
  EXPECT_EQ(run({"md5", "-c", "--strict", path("good")}).status, 0);
  EXPECT_EQ(run({"md5", "--strict", path("abc")}).status, 2) << "--strict is for checking";
}

TEST_F(ToolCommands, SplitWritesPiecesAndScriptBesideTheFileOrInTheFolderGiven) {
  folder_.write("s.bin", std::string(2500, 's'));
  // With --size 1 the 2500 bytes become pieces of 1024, 1024 and 452 bytes, so .1, .2 and .3, then
  // the script, each printed on its own line.
  Outcome r = run({"split", "--size", "1", path("s.bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The script's name is a fixed UTF-8 prefix followed by the file's name and .bat.
  const std::u8string_view script = u8"双击合并s.bin.bat";
  const std::string script_name(reinterpret_cast<const char*>(script.data()), script.size());
  EXPECT_EQ(r.out, path("s.bin.1") + "\n" + path("s.bin.2") + "\n" + path("s.bin.3") + "\n" + path(script_name) + "\n");
  EXPECT_EQ(folder_.read("s.bin.3").size(), 452u);

  std::filesystem::create_directory(folder_.file("out"));
  r = run({"split", "--out", path("out"), "--size", "2", path("s.bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --size 2 the pieces are 2048 and 452 bytes.
  EXPECT_EQ(folder_.read("out/s.bin.2").size(), 452u);

  // --size 3 is 3072 bytes, more than the 2500 the file has, so there is nothing to split: a
  // failure on this file (1), not a usage mistake (2).
  EXPECT_EQ(run({"split", "--size", "3", path("s.bin")}).status, 1) << "not larger than one piece";
  EXPECT_EQ(run({"split", "--size", "1", path("s.bin") + ".gone"}).status, 1);
  EXPECT_EQ(run({"split", "--size", "1", "--out", path("no/such"), path("s.bin")}).status, 1);
  // Every one of these is a usage mistake with status 2: no --size, a size of zero, a size with a
  // suffix, no file, two files, and --size with no value.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"split", path("s.bin")},
                                                                {"split", "--size", "0", path("s.bin")},
                                                                {"split", "--size", "1k", path("s.bin")},
                                                                {"split", "--size", "1"},
                                                                {"split", "--size", "1", path("s.bin"), path("s.bin")},
                                                                {"split", "--size"}}) {
    EXPECT_EQ(run(bad).status, 2) << bad.back();
  }
  // Standard input has no name for the pieces and the script.
  r = run({"split", "--size", "1", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("split cannot read standard input (-)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(ToolCommands, LinkPrintsTheFourFormsFromAnyOfThem) {
  // Every address, in whichever of the four forms it is given, comes out as the same four lines,
  // the plain address first.
  const std::string forms =
      "ftp://host/a b.iso\nthunder://QUFmdHA6Ly9ob3N0L2EgYi5pc29aWg==\n"
      "flashget://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=\nqqdl://ZnRwOi8vaG9zdC9hIGIuaXNv\n";
  // The FLASHGET prefix in capitals and the "&x" after the encoded part still give the same four
  // lines as the other forms.
  for (const std::string address : {"ftp://host/a b.iso", "thunder://QUFmdHA6Ly9ob3N0L2EgYi5pc29aWg==",
                                    "FLASHGET://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=&x",
                                    "qqdl://ZnRwOi8vaG9zdC9hIGIuaXNv"}) {
    const Outcome r = run({"link", address});
    EXPECT_EQ(r.status, 0) << address;
    EXPECT_EQ(r.out, forms) << address;
  }
  // An address of another scheme, and a thunder form whose contents do not convert, give status 1
  // and nothing on standard output.
  for (const std::string address : {"https://host/a", "thunder://QUFaWg=="}) {
    const Outcome r = run({"link", address});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "") << address;
    EXPECT_NE(r.err.find("cannot be converted"), std::string::npos) << address;
  }
  // link takes exactly one address; none, or two, is a usage mistake.
  EXPECT_EQ(run({"link"}).status, 2);
  EXPECT_EQ(run({"link", "a", "b"}).status, 2);
}

}  // namespace
}  // namespace quillet::cli
