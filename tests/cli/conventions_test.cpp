// quillet's command-line conventions, case by case over one table: each form of each option, what
// goes to standard output, and each exit status. Runs in process on real files, natively and (as
// quillet.exe would run) under Wine.
#include "cli/program.h"

#include "support/fake_clock.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include "platform/win32/win32_file_system.h"
#else
#include "platform/linux/linux_file_system.h"
#endif

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace quillet::cli {
namespace {

using namespace std::string_literals;

#ifdef _WIN32
using NativeFileSystem = platform::win32::Win32FileSystem;
// On Windows the native file system is built with its defaults; every case and test in this file
// runs on whichever of the two is compiled in.
NativeFileSystem native_file_system() { return {}; }
#else
using NativeFileSystem = platform::LinuxFileSystem;
// On Linux the file system is built with Replacing::allowed.
NativeFileSystem native_file_system() { return NativeFileSystem(platform::Replacing::allowed); }
#endif

// What one in-process run gives back: the exit status and everything written to standard output
// and standard error.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The contents a case starts with; "<nef>" stands for "hello" encrypted under the password "pw".
using Contents = std::map<std::string, std::string>;

// One row of the table: the arguments, the files and standard input before the run, and what the
// run must give. Unset fields keep the defaults below, so a row names only what differs from a
// plain successful run.
struct Case {
  std::string name;
  std::vector<std::string> arguments;  // "@x" is the file x in the test's folder (also after "=" or "file:")
  // By default the folder holds only a, with the content "hello".
  Contents files = {{"a", "hello"}};
  std::string input = {};
  int status = 0;
  std::string out = {};      // a part of standard output ("" checks nothing)
  std::string err = {};      // a part of standard error ("" checks nothing)
  Contents after = {};       // files and their contents afterwards ("?" for any content)
  std::vector<std::string> absent = {};  // files that must not be there afterwards
  bool failing_output = false;           // standard output cannot be written
  bool output_is_terminal = false;       // standard output is a terminal
};

// Lets googletest show a failing row by its name instead of dumping its fields.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each row of cases runs as its own test, and the plain TEST_F tests further down use the same
// fixture and its run().
class Conventions : public ::testing::TestWithParam<Case> {
protected:
  // Runs the program in process. Standard output is captured in written or, with failing_output,
  // sent to a stream with no buffer. The prompt always answers that there is no terminal, so a run
  // without --pass cannot get a password. The environment knows only P ("pw") and Q ("other"), so
  // a name such as NONE reads as unset.
  Outcome run(const std::vector<std::string>& arguments, const std::string& input, bool failing_output = false,
              bool output_is_terminal = false) {
    std::istringstream in(input);
    std::ostringstream written;
    // A std::ostream built on a null buffer starts with badbit set, so each write to it fails;
    // this is how failing_output makes standard output unwritable.
    std::ostream failing(nullptr);
    std::ostringstream err;
    platform::FakeClock clock;
    const auto keys = crypto::default_key_texts();
    std::ostream& out = failing_output ? failing : written;
    // Standard input that has to wait to be read whole goes to temporary_folder_ when a test has
    // set it, and otherwise to the test's own folder.
    CommandContext context{files_,
                           keys,
                           in,
                           out,
                           err,
                           [](std::string_view) { return PromptAnswer(PromptFailure::no_terminal); },
                           [](std::string_view name) -> std::optional<std::string> {
                             if (name == "P") return std::string("pw");
                             if (name == "Q") return std::string("other");
                             // Any other name is unset; PassVariableUnset relies on this with
                             // env:NONE.
                             return std::nullopt;
                           },
                           clock,
                           temporary_folder_.empty() ? folder_.path("") : temporary_folder_,
                           false,
                           output_is_terminal};
    // Each argument has its "@" resolved first, so a row can name files in the folder without
    // knowing where the folder is.
    std::vector<std::string> resolved;
    for (const auto& argument : arguments) resolved.push_back(resolve(argument));
    const int status = run_program(resolved, context);
    return {status, written.str(), err.str()};
  }
  // "@name" (at the start, after "=" or after "file:") as the path of name in the folder.
  std::string resolve(const std::string& argument) const {
    const auto at = argument.find('@');
    if (at == std::string::npos) return argument;
    const std::string_view before = std::string_view(argument).substr(0, at);
    if (!before.empty() && !before.ends_with('=') && before != "file:") return argument;
    return argument.substr(0, at) + folder_.path(argument.substr(at + 1));
  }
  // Encrypts "hello" under P through the program itself, then removes both files so each case
  // starts with only its own files. A row that expects "<nef>" afterwards therefore expects a
  // byte-for-byte repeat of this encryption.
  std::string encrypted_hello() {
    folder_.write("seed", "hello");
    // -q keeps this run quiet; a failure is recorded against the case but the case still goes on.
    EXPECT_EQ(run({"encrypt", "-q", "-p", "env:P", "@seed"}, "").status, 0);
    std::string nef = folder_.read("seed.nef");
    std::filesystem::remove(folder_.file("seed"));
    std::filesystem::remove(folder_.file("seed.nef"));
    return nef;
  }

  test_support::TempFolder folder_{"quillet-cli-conventions"};
  NativeFileSystem files_ = native_file_system();
  std::string temporary_folder_;  // where standard input waits to be read whole; "" for the test's folder
};

// One row: the folder is filled, the program runs once, then the status, the two streams and the
// files are checked, in that order.
TEST_P(Conventions, Case) {
  const Case& c = GetParam();
  const std::string nef = encrypted_hello();
  // A file listed as "<nef>" gets the bytes of the encrypted "hello"; any other content is written
  // as it stands.
  for (const auto& [name, bytes] : c.files) folder_.write(name, bytes == "<nef>" ? nef : bytes);
  // The same substitution applies to standard input, so a row can pipe an encrypted file in.
  const Outcome r = run(c.arguments, c.input == "<nef>" ? nef : c.input, c.failing_output, c.output_is_terminal);
  EXPECT_EQ(r.status, c.status) << r.err;
  // Expected texts are searched for as parts, so a row need only give the telling piece of a
  // message.
  if (!c.out.empty()) {
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
  if (!c.err.empty()) {
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // A quiet run that succeeds and expects no message must leave standard error empty. The check
  // looks only for a separate "-q" argument, so a grouped form such as "-qfp" does not trigger it.
  if (c.err.empty() && c.status == 0 && std::find(c.arguments.begin(), c.arguments.end(), "-q") != c.arguments.end()) {
    EXPECT_EQ(r.err, "");
  }
  // Each file listed under after must exist; "?" accepts any content, which suits outputs whose
  // bytes the row does not fix.
  for (const auto& [name, bytes] : c.after) {
    ASSERT_TRUE(folder_.exists(name)) << name;
    if (bytes != "?") {
      EXPECT_EQ(folder_.read(name), bytes == "<nef>" ? nef : bytes) << name;
    }
  }
  // Files under absent must be gone or never made, as the outputs of rows that fail.
  for (const auto& name : c.absent) EXPECT_FALSE(folder_.exists(name)) << name;
}

// The digest the md5 rows expect for the content "hello", which both the default file a and their
// standard input hold.
const std::string hello_md5 = "5d41402abc4b2a76b9719d911017c592";
// The message that each row with an unreadable password file expects.
const std::string password_file_not_text = "the password file is not UTF-8, UTF-16 or GBK text";

// Grouped by subject; each row's name becomes its test's name, so names must stay unique and made
// only of letters and digits.
const Case cases[] = {
    // Passwords
    {.name = "PassSpaced", .arguments = {"encrypt", "--pass", "env:P", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "PassEquals", .arguments = {"encrypt", "--pass=env:P", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "PassShort", .arguments = {"encrypt", "-p", "env:P", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "PassShortJoined", .arguments = {"encrypt", "-penv:P", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "PassVariableUnset", .arguments = {"encrypt", "-p", "env:NONE", "@a"}, .status = 2, .absent = {"a.nef"}},
    {.name = "PassInTheArguments", .arguments = {"encrypt", "--pass", "pw", "@a"}, .status = 2, .absent = {"a.nef"}},
    {.name = "PassMissingValue", .arguments = {"encrypt", "@a", "-p"}, .status = 2, .absent = {"a.nef"}},
    {.name = "NoTerminalForThePrompt", .arguments = {"encrypt", "@a"}, .status = 2, .absent = {"a.nef"}},
    // A password file's content tells its encoding, whatever the terminal's: each of these is "pw".
    {.name = "PassFileUtf8WithAMark", .arguments = {"decrypt", "-p", "file:@pw", "-o", "-", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "\xEF\xBB\xBFpw\r\nsecond line\n"}}, .out = "hello"},
    {.name = "PassFileUtf16LittleEndian", .arguments = {"decrypt", "-p", "file:@pw", "-o", "-", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "\xFF\xFEp\0w\0\r\0\n\0x\0"s}}, .out = "hello"},
    {.name = "PassFileUtf16BigEndian", .arguments = {"decrypt", "-p", "file:@pw", "-o", "-", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "\xFE\xFF\0p\0w"s}}, .out = "hello"},
    {.name = "PassFileUtf16OddLength", .arguments = {"decrypt", "-p", "file:@pw", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "\xFF\xFEp\0w"s}}, .status = 2, .err = password_file_not_text,
     .absent = {"e"}},
    {.name = "PassFileUtf16UnpairedSurrogate", .arguments = {"decrypt", "-p", "file:@pw", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "\xFF\xFEp\0w\0\x00\xD8"s}}, .status = 2, .err = password_file_not_text,
     .absent = {"e"}},
    {.name = "PassFileUtf8MarkOverOtherBytes", .arguments = {"decrypt", "-p", "file:@pw", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "\xEF\xBB\xBFp\xE9w"}}, .status = 2, .err = password_file_not_text,
     .absent = {"e"}},
    {.name = "PassFileNeitherUtf8NorGbk", .arguments = {"decrypt", "-p", "file:@pw", "@e.nef"},
     .files = {{"e.nef", "<nef>"}, {"pw", "p\x81\x20w"}}, .status = 2, .err = password_file_not_text,
     .absent = {"e"}},
    // Outputs
    {.name = "OutputShort", .arguments = {"encrypt", "-p", "env:P", "-o", "@x.bin", "@a"}, .after = {{"x.bin", "?"}},
     .absent = {"a.nef"}},
    {.name = "OutputLong", .arguments = {"encrypt", "-p", "env:P", "--output", "@x.bin", "@a"},
     .after = {{"x.bin", "?"}}, .absent = {"a.nef"}},
    {.name = "OutputEquals", .arguments = {"encrypt", "-p", "env:P", "--output=@x.bin", "@a"},
     .after = {{"x.bin", "?"}}, .absent = {"a.nef"}},
    {.name = "OutputOfTwoFiles", .arguments = {"encrypt", "-p", "env:P", "-o", "@x", "@a", "@a"},
     .status = 2, .absent = {"x"}},
    {.name = "OutputWithZip", .arguments = {"encrypt", "-z", "-p", "env:P", "-o", "@x", "@a"}, .status = 2,
     .absent = {"x"}},
    {.name = "DecryptToAFile", .arguments = {"decrypt", "-p", "env:P", "-o", "@plain", "@e.nef"},
     .files = {{"e.nef", "<nef>"}}, .after = {{"plain", "hello"}}, .absent = {"e"}},
    {.name = "DecryptToStandardOutput", .arguments = {"decrypt", "-p", "env:P", "-o", "-", "@e.nef"},
     .files = {{"e.nef", "<nef>"}}, .out = "hello", .absent = {"e"}},
    {.name = "DecryptStandardInput", .arguments = {"decrypt", "-p", "env:P", "-"}, .input = "<nef>",
     .out = "hello"},
    {.name = "DecryptStandardInputToAFile", .arguments = {"decrypt", "-p", "env:P", "-o", "@plain", "-"},
     .input = "<nef>", .after = {{"plain", "hello"}}},
    {.name = "EncryptStandardInputToAFile", .arguments = {"encrypt", "-p", "env:P", "-o", "@e.nef", "-"},
     .input = "hello", .after = {{"e.nef", "<nef>"}}},
    {.name = "EncryptToStandardOutputFails", .arguments = {"encrypt", "-p", "env:P", "-o", "-", "@a"}, .status = 1,
     .err = "a: encryption failed", .absent = {"a.nef"}, .failing_output = true},
    {.name = "EncryptedBytesNotToATerminal", .arguments = {"encrypt", "-p", "env:P", "-o", "-", "@a"}, .status = 2,
     .out = "", .err = "not written to a terminal", .output_is_terminal = true},
    {.name = "StandardInputNotEncryptedToATerminal", .arguments = {"encrypt", "-p", "env:P", "-"}, .input = "hi",
     .status = 2, .output_is_terminal = true},
    {.name = "EncryptedToAFileFromATerminal", .arguments = {"encrypt", "-p", "env:P", "-o", "@x", "-"},
     .input = "hi", .after = {{"x", "?"}}, .output_is_terminal = true},
    {.name = "DecryptedToATerminal", .arguments = {"decrypt", "-p", "env:P", "-o", "-", "@e.nef"},
     .files = {{"e.nef", "<nef>"}}, .out = "hello", .output_is_terminal = true},
    {.name = "ZipOfStandardInput", .arguments = {"encrypt", "--zip", "-p", "env:P", "-"}, .input = "hello",
     .status = 2},
    {.name = "StandardInputTwice", .arguments = {"md5", "-", "-"}, .status = 2},
    {.name = "NezToAnOutput", .arguments = {"decrypt", "-p", "env:P", "-o", "@x", "@a.nez"},
     .files = {{"a.nez", "<nef>"}}, .status = 1, .err = "--output does not apply", .absent = {"x", "a"}},
    // Replacing
    {.name = "ExistingOutputKept", .arguments = {"encrypt", "-p", "env:P", "@a"},
     .files = {{"a", "hello"}, {"a.nef", "old"}}, .status = 1, .err = "--force replaces it",
     .after = {{"a.nef", "old"}}},
    {.name = "ExistingOutputOfOKept", .arguments = {"decrypt", "-p", "env:P", "-o", "@a", "@e.nef"},
     .files = {{"a", "mine"}, {"e.nef", "<nef>"}}, .status = 1, .err = "--force replaces it",
     .after = {{"a", "mine"}}},
    {.name = "ForceShort", .arguments = {"encrypt", "-f", "-p", "env:P", "@a"},
     .files = {{"a", "hello"}, {"a.nef", "old"}}, .after = {{"a.nef", "<nef>"}}},
    {.name = "ForceLong", .arguments = {"decrypt", "--force", "-p", "env:P", "@e.nef"},
     .files = {{"e", "old"}, {"e.nef", "<nef>"}}, .after = {{"e", "hello"}}},
    {.name = "ForceGrouped", .arguments = {"encrypt", "-qfp", "env:P", "@a"},
     .files = {{"a", "hello"}, {"a.nef", "old"}}, .after = {{"a.nef", "<nef>"}}},
    // Results
    {.name = "QuietShort", .arguments = {"encrypt", "-q", "-p", "env:P", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "QuietLong", .arguments = {"decrypt", "--quiet", "-p", "env:P", "-o", "-", "@e.nef"},
     .files = {{"e.nef", "<nef>"}}, .out = "hello"},
    {.name = "QuietShowsFailures", .arguments = {"decrypt", "-q", "-p", "env:Q", "@e.nef"},
     .files = {{"e.nef", "<nef>"}}, .status = 1, .err = "e: decryption failed: wrong password"},
    {.name = "Verbose", .arguments = {"encrypt", "--verbose", "-p", "env:P", "@a"}, .err = " s)"},
    {.name = "VerboseShort", .arguments = {"encrypt", "-v", "-p", "env:P", "@a"}, .err = " s)"},
    {.name = "OptionsEnd", .arguments = {"encrypt", "-p", "env:P", "--", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "OptionAfterTheEnd", .arguments = {"encrypt", "-p", "env:P", "--", "-q"}, .status = 1,
     .err = "-q: encryption failed"},
    {.name = "FlagWithAValue", .arguments = {"encrypt", "--force=yes", "-p", "env:P", "@a"}, .status = 2},
    {.name = "UnknownShortOption", .arguments = {"encrypt", "-x", "@a"}, .status = 2},
    {.name = "UnknownLongOption", .arguments = {"encrypt", "--bogus", "@a"}, .status = 2},
    {.name = "UnknownCommand", .arguments = {"shred", "@a"}, .status = 2},
    {.name = "NoCommand", .arguments = {}, .status = 2},
    {.name = "MissingFile", .arguments = {"encrypt", "-p", "env:P", "@missing"}, .status = 1,
     .err = "missing: encryption failed"},
    // Formats
    {.name = "Strong", .arguments = {"encrypt", "--strong", "-p", "env:P", "@a"}, .after = {{"a.nef", "?"}}},
    {.name = "StrongZip", .arguments = {"encrypt", "--strong", "--zip", "-p", "env:P", "@a"},
     .after = {{"a.nez", "?"}}},
    {.name = "StrongText", .arguments = {"encrypt-text", "--strong", "-p", "env:P"}, .input = "hi"},
    {.name = "StrongIsForEncryption", .arguments = {"decrypt", "--strong", "-p", "env:P", "@e.nef"},
     .files = {{"e.nef", "<nef>"}}, .status = 2},
    // Texts and standard output
    {.name = "TextToAFailingOutput", .arguments = {"encrypt-text", "-p", "env:P"}, .input = "hi", .status = 1,
     .err = "standard output could not be written", .failing_output = true},
    {.name = "Md5ToAFailingOutput", .arguments = {"md5", "@a"}, .status = 1,
     .err = "standard output could not be written", .failing_output = true},
    {.name = "Md5", .arguments = {"md5", "@a"}, .out = hello_md5 + "  "},
    {.name = "Md5OfStandardInput", .arguments = {"md5", "-"}, .input = "hello", .out = hello_md5 + "  -\n"},
    {.name = "Md5CheckShort", .arguments = {"md5", "-c", "@list"},
     .files = {{"list", hello_md5 + "  -\n"}}, .input = "hello", .status = 1, .err = "could not be read"},
    {.name = "Md5CheckOfStandardInput", .arguments = {"md5", "--check", "-"},
     .input = hello_md5 + "  no-such-file\n", .status = 1, .out = "no-such-file: FAILED open or read\n"},
    // Help and version
    {.name = "Version", .arguments = {"--version"}, .out = "quillet 3."},
    {.name = "VersionShort", .arguments = {"-V"}, .out = "DES engine: "},
    {.name = "VersionNamesTheLibraries", .arguments = {"--version"}, .out = "\nlibgcrypt 1."},
    {.name = "VersionNamesZlib", .arguments = {"--version"}, .out = "\nzlib 1."},
    {.name = "VersionTakesNothingElse", .arguments = {"--version", "x"}, .status = 2},
    {.name = "Help", .arguments = {"--help"}, .out = "quillet link ADDRESS"},
    {.name = "HelpShort", .arguments = {"-h"}, .out = "quillet md5 [--upper]"},
    {.name = "HelpOfACommand", .arguments = {"help", "split"}, .out = "Usage:\n  quillet split"},
    {.name = "HelpOfAnUnknownCommand", .arguments = {"help", "shred"}, .status = 2},
    {.name = "CommandHelp", .arguments = {"decrypt", "--help"}, .out = "Usage:\n  quillet decrypt"},
    {.name = "CommandHelpShort", .arguments = {"md5", "-h"}, .out = "Usage:\n  quillet md5"},
    {.name = "CommandHelpOfAnAlias", .arguments = {"verify", "-h"}, .out = "Usage:\n  quillet test"},
    // Test
    {.name = "Test", .arguments = {"test", "-p", "env:P", "@e.nef"}, .files = {{"e.nef", "<nef>"}},
     .err = "e.nef: OK", .absent = {"e"}},
    {.name = "Verify", .arguments = {"verify", "-p", "env:P", "@e.nef"}, .files = {{"e.nef", "<nef>"}},
     .err = "e.nef: OK", .absent = {"e"}},
    {.name = "TestWrongPassword", .arguments = {"test", "-p", "env:Q", "@e.nef"}, .files = {{"e.nef", "<nef>"}},
     .status = 1, .err = "e.nef: FAILED: wrong password", .absent = {"e"}},
    {.name = "TestStandardInput", .arguments = {"test", "-p", "env:P", "-"}, .input = "<nef>",
     .err = "(standard input): OK"},
};

// Instantiates Conventions once per row, named after the row instead of its index.
INSTANTIATE_TEST_SUITE_P(Table, Conventions, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Help for one command shows that command only.
TEST_F(Conventions, CommandHelpShowsThatCommandOnly) {
  // Both ways of asking for one command's help must name encrypt and must name neither decrypt nor
  // md5.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"encrypt", "--help"},
                                                    std::vector<std::string>{"help", "encrypt"}}) {
    const Outcome r = run(arguments, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("quillet encrypt"), std::string::npos);
    EXPECT_EQ(r.out.find("quillet decrypt"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("quillet md5"), std::string::npos) << r.out;
  }
}

// Standard input to standard output and back, as pipes do, in both formats; decryption tells them
// apart by the first bytes. The strong format needs no temporary folder to wait in.
TEST_F(Conventions, RoundTripThroughStandardStreams) {
  // 3 << 20 is 3,145,728 bytes, each set to i * 7919 % 251, so every byte lies between 0 and 250
  // and zeros occur; byte 1, for one, is 7919 % 251 = 138.
  std::string data(3 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7919 % 251);
  // The default format first, then the strong one; temporary_folder_ stays set once the strong
  // pass has set it.
  for (const bool strong : {false, true}) {
    // A path inside a folder that does not exist, ending in a separator: a strong run that needed
    // a temporary file for standard input would fail here.
    if (strong) temporary_folder_ = (folder_.file("none") / "").string();  // a folder that does not exist
    std::vector<std::string> encrypt{"encrypt", "-q", "-p", "env:P", "-o", "-", "-"};
    // --strong goes right after the command word.
    if (strong) encrypt.insert(encrypt.begin() + 1, "--strong");
    const Outcome encrypted = run(encrypt, data);
    ASSERT_EQ(encrypted.status, 0) << strong << ": " << encrypted.err;
    // The strong output must start with these bytes, and the default output must not.
    EXPECT_EQ(encrypted.out.starts_with("\x89QLT"), strong);
    // Decryption is given no --strong, so it must pick the format from the input alone.
    const Outcome decrypted = run({"decrypt", "-q", "-p", "env:P", "-"}, encrypted.out);
    ASSERT_EQ(decrypted.status, 0) << strong << ": " << decrypted.err;
    // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing three megabytes twice.
    EXPECT_TRUE(decrypted.out == data) << strong;
    // Nothing this test writes goes into the folder, so any name found there after either pass was
    // left by the program.
    EXPECT_EQ(folder_.names(), std::set<std::string>{}) << "standard input waited in a file without a name";
  }
}

}  // namespace
}  // namespace quillet::cli
