// Runs the built quillet in a temporary folder with a UTF-8 locale, as a user's shell would.
#include "crypto/cfb_b64.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"
#include "support/gbk_locale.h"
#include "support/temp_folder.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;

// Test sources are compiled to GBK; what the terminal sees here is UTF-8.
std::string utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

// One run of the built program: what it wrote to each stream, read back from files once it has
// ended.
struct Outcome {
  int status;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
  // Set only by at_prompt; piped and interrupted runs leave it empty.
  std::optional<bool> terminal_echoes = {};  // afterwards, for a run on a terminal
};

// Gives the shell's numbering: ended by a signal gives 128 plus the signal, so SIGKILL (9) gives
// 137 and SIGINT (2) gives 130; a normal exit gives its code; anything else, such as a stopped
// process, gives -1.
int status_of(int wait_status) {
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

// Whether the process has ended, without reaping it.
bool ended(pid_t pid) {
  // Zeroed first because with WNOHANG waitid leaves si_pid at 0 when no child has ended, so a
  // nonzero si_pid means this one has.
  siginfo_t info{};
  // WNOWAIT leaves the ended process unreaped, so a later waitpid still collects its status; a
  // failing waitid, as for a process that is already gone, also counts as ended, so no wait loop
  // spins on it.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// Waits until ready() holds, for up to 20 seconds.
bool wait_until(const std::function<bool()>& ready) {
  // 2000 checks 10 ms apart make the 20 seconds; ready() is checked before each sleep, so a
  // condition that already holds costs no wait.
  for (int i = 0; i < 2000; ++i) {
    if (ready()) return true;
    ::usleep(10'000);
  }
  return false;
}

// Each test gets a fresh folder. The helpers read and write in it by name, and the three run
// methods start the built binary there and collect its streams through the files .in, .out and
// .err, which finish removes again.
class Quillet : public ::testing::Test {
public:
  void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
  [[nodiscard]] std::string read(const std::string& name) const { return folder_.read(name); }
  [[nodiscard]] bool exists(const std::string& name) const { return folder_.exists(name); }
  [[nodiscard]] fs::path file(const std::string& name) const { return folder_.file(name); }
  [[nodiscard]] std::set<std::string> names() const { return folder_.names(); }
  // Only the permission bits are kept, and 0 is returned when the file cannot be examined, so a
  // missing file never matches an expected mode.
  [[nodiscard]] unsigned mode(const std::string& name) const {
    struct stat st {};
    return ::stat(folder_.path(name).c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
  }

  // Runs quillet with arguments (already quoted for the shell) in the folder, with input piped to
  // its standard input and environment assignments in front. There is no terminal: passwords come
  // through --pass.
  Outcome run(const std::string& arguments, const std::string& input = "", const std::string& environment = "") {
    // Standard input reaches the program through cat, so it reads a pipe, never a terminal or a
    // plain file.
    write(".in", input);
    // Arguments are pasted in unquoted, so callers quote names themselves. PW=secret comes before
    // environment, so a case's own PW=... overrides it, since env applies assignments in order.
    // setsid -w runs the program without a controlling terminal and waits for it to end.
    const std::string command = "cd '" + root_.string() + "' && cat .in | env LC_ALL=C.UTF-8 PW=secret " +
                                environment + " setsid -w '" QUILLET_BINARY "' " + arguments + " >.out 2>.err";
    // std::system gives the shell's wait status, which finish decodes with status_of.
    return finish(std::system(command.c_str()));
  }

  // Runs quillet as run() does, and sends it signal_number once its unfinished output (one whose
  // path holds within, when given) holds data. The output is readable by its owner only while it
  // is unfinished.
  Outcome interrupt(const std::string& arguments, int signal_number, const std::string& environment = "",
                    const std::string& within = "") {
    // Standard input is left empty.
    write(".in", "");
    // -1 means no terminal. start makes the process the program itself, so the signal sent below
    // reaches the program and not a shell.
    const pid_t pid = start(arguments, environment, -1);
    std::optional<fs::path> output;
    // Polls until an unfinished output holding data turns up or the program ends first; output
    // keeps the last result seen.
    const bool writing = wait_until([&] {
      output = unfinished_output(pid, within);
      return output || ended(pid);
    });
    // Both must hold: a program that ended first, or a wait that ran out, fails here.
    EXPECT_TRUE(writing && output) << "quillet ended before its output held data";
    if (output) {
      struct stat st {};
      // stat on the /proc entry follows it to the open file, so this works for a nameless output
      // too.
      EXPECT_EQ(::stat(output->c_str(), &st), 0);
      // While unfinished, the output must be readable and writable by its owner only.
      EXPECT_EQ(st.st_mode & 0777u, 0600u);
    }
    ::kill(pid, signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return finish(status);
  }

  // Runs quillet on a terminal of its own; keys are typed once it asks for the password with echo off.
  Outcome at_prompt(const std::string& arguments, const std::string& keys, const std::string& environment = "") {
    // Standard input is an empty file, so the password can only come from the terminal.
    write(".in", "");
    int master = -1;
    int terminal = -1;
    // The test keeps the master end and types into it; the other end becomes the program's
    // terminal.
    EXPECT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    // Both ends are closed at exec, so the program holds neither descriptor and meets the terminal
    // only as the controlling terminal that start gives it in the child.
    const pid_t pid = start(arguments, environment, terminal);
    std::string shown;
    // Ready once "Password: " has been shown and the terminal's echo flag is off, so keys are
    // typed only after the program has turned echo off; a program that ends first also ends the
    // wait.
    const bool asked = wait_until([&] {
      pollfd ready{master, POLLIN, 0};
      char buffer[256];
      // A timeout of 0 reads only what is already waiting, so a quiet master never stalls the
      // loop.
      while (::poll(&ready, 1, 0) > 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
      }
      termios now{};
      return (shown.find(std::string("Password: ")) != std::string::npos && ::tcgetattr(terminal, &now) == 0 &&
              (now.c_lflag & ECHO) == 0) ||
             ended(pid);
    });
    EXPECT_TRUE(asked) << shown;
    // The keys go to the master end in one write, as if typed.
    EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    // The program has 20 seconds to end; after that it is killed, so the test cannot hang.
    if (!wait_until([&] { return ended(pid); })) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    termios after{};
    Outcome outcome = finish(status);
    // Read after the program has ended: echo must be back on however the run ended, and a terminal
    // that cannot be read counts as not echoing.
    outcome.terminal_echoes = ::tcgetattr(terminal, &after) == 0 && (after.c_lflag & ECHO) != 0;
    ::close(master);
    ::close(terminal);
    return outcome;
  }

protected:
  // A fresh folder for each test; root_ below refers into it, so it must be declared first.
  quillet::test_support::TempFolder folder_{"quillet-cli"};
  // Valid for as long as folder_ lives, that is, for the whole test.
  const fs::path& root_ = folder_.root();

private:
  // Starts quillet in a session of its own, with terminal (when not -1) as its controlling terminal.
  pid_t start(const std::string& arguments, const std::string& environment, int terminal) const {
    // exec replaces the shell with env, which in turn runs the program in the same process, so the
    // pid returned is the program's own. Unlike run(), standard input is the file .in itself
    // rather than a pipe.
    const std::string command = "cd '" + root_.string() + "' && exec env LC_ALL=C.UTF-8 PW=secret " + environment +
                                " '" QUILLET_BINARY "' " + arguments + " <.in >.out 2>.err";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      if (terminal != -1) ::ioctl(terminal, TIOCSCTTY, 0);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // The /proc entry of an output that the process has open in the folder (and whose path holds
  // within), nameless or under a temporary name, once it holds data.
  std::optional<fs::path> unfinished_output(pid_t pid, const std::string& within) const {
    std::error_code error;
    // Given an error_code, the iterator does not throw when the process and its /proc entry are
    // gone; the loop then simply has nothing to visit.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const std::string target = fs::read_symlink(fd.path(), error).string();
      // Only outputs inside the folder count; an empty within matches every target, since finding
      // an empty string gives 0.
      if (error || !target.starts_with(root_.string() + "/") || target.find(within) == std::string::npos) continue;
      // Unfinished means either nameless, shown by the " (deleted)" that Linux appends to the link
      // of an unlinked open file, or under a temporary name beginning with "~".
      const bool unfinished = target.ends_with(" (deleted)") || fs::path(target).filename().string().starts_with("~");
      struct stat st {};
      // The fd entry itself is returned because it reaches the file even when it has no name; an
      // empty output does not count yet.
      if (unfinished && ::stat(fd.path().c_str(), &st) == 0 && st.st_size > 0) return fd.path();
    }
    return std::nullopt;
  }

  Outcome finish(int wait_status) {
    // Both streams are read before the scratch files are removed, and removing them keeps them out
    // of names() in the checks that follow.
    Outcome result{status_of(wait_status), read(".out"), read(".err")};
    for (const char* name : {".in", ".out", ".err"}) fs::remove(root_ / name);
    return result;
  }
};

TEST_F(Quillet, EncryptsAndDecryptsFilesByTheirNames) {
  // A name outside ASCII, passed in UTF-8 as a shell under this locale would pass it; the run line
  // quotes it.
  const std::string name = utf8(u8"计划.doc");
  write(name, "plan of the year");
  write("notes.txt", "");
  Outcome r = run("encrypt --pass env:PW '" + name + "' notes.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(": encrypted"), std::string::npos);
  // The expected size is fixed for this 16-byte content: 24 plus 34 bytes.
  EXPECT_EQ(read(name + ".nef").size(), 24u + 34u);

  fs::copy_file(root_ / fs::u8path(name + ".nef"), root_ / fs::u8path(utf8(u8"plan_加密.doc.bak")));
  fs::remove(root_ / fs::u8path(name));
  fs::remove(root_ / "notes.txt");
  // Three files in one run; the empty notes.txt must come back as an empty file, not vanish.
  r = run("decrypt --pass env:PW '" + name + ".nef' notes.txt.nef '" + utf8(u8"plan_加密.doc.bak") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read(name), "plan of the year");
  EXPECT_TRUE(exists("notes.txt"));
  EXPECT_EQ(read("notes.txt"), "");
  EXPECT_EQ(read(utf8(u8"plan_解密.doc")), "plan of the year");
}

TEST_F(Quillet, CompressesIntoNezAndUnpacksItAgain) {
  const std::string name = utf8(u8"报告 第1版.txt");
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "a line that compresses well\n";
  write(name, text);
  // A file of the user's under the name name.zip, which must come through the run untouched.
  write(name + ".zip", "the user's own zip file");
  Outcome r = run("encrypt --zip --pass env:PW '" + name + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  // The line is 28 bytes, so 2000 of them make 56,000 bytes, and the .nez must be under 5,600
  // bytes.
  EXPECT_LT(read(name + ".nez").size(), text.size() / 10);

  fs::remove(root_ / fs::u8path(name));
  r = run("decrypt --pass env:PW '" + name + ".nez'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(name + ": decrypted"), std::string::npos) << r.err;
  EXPECT_EQ(read(name), text);
  EXPECT_EQ(read(name + ".zip"), "the user's own zip file");
  // Exactly these three names: no scratch archive or other leftover may remain.
  EXPECT_EQ(folder_.names(), (std::set<std::string>{name, name + ".nez", name + ".zip"})) << "no scratch file is left";
}

// An archive that would replace the .nez file it comes from, and a file of the user's beside it.
TEST_F(Quillet, ANezFileWhoseArchiveWouldReplaceItFailsAndChangesNothing) {
  // Two entries named precious.txt and victim.nez; once encrypted and renamed to victim.nez,
  // unpacking it would write over both the user's file and the .nez itself.
  write("payload", quillet::test_support::zip_archive({{"precious.txt", "replaced"}, {"victim.nez", "replaced"}}));
  ASSERT_EQ(run("encrypt --pass env:PW payload").status, 0);
  fs::rename(root_ / "payload.nef", root_ / "victim.nez");
  fs::remove(root_ / "payload");
  write("precious.txt", "the user's precious file");
  const std::string nez = read("victim.nez");

  // The whole archive must be refused as damaged, and the folder must be left exactly as it was.
  const Outcome r = run("decrypt --pass env:PW victim.nez");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(std::string("victim: unpacking failed: the archive inside is damaged")), std::string::npos) << r.err;
  EXPECT_EQ(read("victim.nez"), nez);
  EXPECT_EQ(read("precious.txt"), "the user's precious file");
  EXPECT_EQ(folder_.names(), (std::set<std::string>{"victim.nez", "precious.txt"}));
}

// An archive that unpacks well but whose files cannot be put in place says so, not that it is damaged.
TEST_F(Quillet, AnUnpackingThatCannotWriteSaysWhy) {
  // Unpacking needs to write a file named taken where a folder of that name already stands.
  write("payload", quillet::test_support::zip_archive({{"a.txt", "a"}, {"taken", "b"}}));
  ASSERT_EQ(run("encrypt --pass env:PW payload").status, 0);
  fs::rename(root_ / "payload.nef", root_ / "box.nez");
  fs::remove(root_ / "payload");
  fs::create_directory(root_ / "taken");
  const Outcome r = run("decrypt --pass env:PW box.nez");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("box: unpacking failed: the files inside could not be written"), std::string::npos) << r.err;
  // a.txt, which would have unpacked, must not be left behind either.
  EXPECT_EQ(folder_.names(), (std::set<std::string>{"box.nez", "taken"}));
}

TEST_F(Quillet, AFailedFileDoesNotStopTheOthers) {
  write("a", "first");
  write("b", "second");
  ASSERT_EQ(run("encrypt --pass env:PW a").status, 0);
  // b is encrypted under another password, so decrypting it later with secret fails.
  ASSERT_EQ(run("encrypt --pass env:PW b", "", "PW=other").status, 0);
  write("a", "existing a");
  // A .nef that holds plain text.
  write("renamed.nef", "a text file, not an encrypted one");
  // A folder whose name carries "_加密" holds a file whose own name carries no such mark, and the
  // run must refuse that file.
  fs::create_directory(root_ / fs::u8path(utf8(u8"备份_加密")));
  write(utf8(u8"备份_加密/photo.jpg"), "a photo");
  // A file of the user's under the name with "_解密", which must be left alone.
  write(utf8(u8"备份_解密"), "the user's own file");
  // --force lets a.nef replace the "existing a" written above; the failures before it must not
  // keep it from running.
  const Outcome r = run("decrypt --force --pass env:PW b.nef missing.nef renamed.nef plain.txt '" +
                        utf8(u8"备份_加密/photo.jpg") + "' a.nef");
  EXPECT_EQ(r.status, 1);
  // One message for each failed file, and the last file still decrypts.
  const auto line = [&](const std::string& text) { return r.err.find("quillet: " + text + "\n") != std::string::npos; };
  EXPECT_TRUE(line("b: decryption failed: wrong password")) << r.err;
  EXPECT_TRUE(line("missing: decryption failed: the file cannot be opened; make sure it exists and is not locked")) << r.err;
  EXPECT_TRUE(line("renamed: decryption failed: the file is damaged")) << r.err;
  EXPECT_TRUE(line(utf8(u8"备份_加密/photo.jpg: not an encrypted file name (.nef, .nez, or a name with \"_加密\")")))
      << r.err;
  EXPECT_TRUE(line("a: decrypted")) << r.err;
  // The damaged file's message must not mention "chunk count".
  EXPECT_EQ(r.err.find("chunk count"), std::string::npos) << r.err;
  EXPECT_EQ(read("b"), "second");
  EXPECT_EQ(read("a"), "first");
  EXPECT_EQ(read(utf8(u8"备份_解密")), "the user's own file");
}

// A run killed while it compresses leaves its empty scratch archive (made under the run's process
// id); the next run that writes in the folder removes it.
TEST_F(Quillet, ALaterRunRemovesWhatAKilledOneLeft) {
  {
    // Seeking past the end and writing 3 bytes makes a sparse file of 240,000,003 bytes, so
    // compressing it takes a while without filling the disk.
    std::ofstream big(file("big.bin"), std::ios::binary);
    big.seekp(240'000'000).write("end", 3);
  }
  // SIGKILL cannot be caught, so the program gets no chance to clean up; 128 + 9 = 137.
  const Outcome killed = interrupt("encrypt --zip --pass env:PW big.bin", SIGKILL);
  EXPECT_EQ(killed.status, 137);
  std::set<std::string> left = names();
  left.erase("big.bin");
  // Exactly one name besides big.bin: the scratch archive.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.begin()->starts_with("~big.bin.zip.") && left.begin()->ends_with(".part")) << *left.begin();

  write("small", "small");
  // An unrelated encryption in the same folder must clear the leftover.
  ASSERT_EQ(run("encrypt --pass env:PW small").status, 0);
  EXPECT_EQ(names(), (std::set<std::string>{"big.bin", "small", "small.nef"}));
}

// A run killed while it unpacks a .nez leaves the decrypted archive and the files unpacked so far;
// the next run that writes in the folder removes them.
TEST_F(Quillet, ALaterRunRemovesThePlainTextOfARunKilledWhileUnpacking) {
  {
    std::ofstream big(file("big.bin"), std::ios::binary);
    big.seekp(240'000'000).write("end", 3);
  }
  // big.bin is then removed, so nothing stands where unpacking would write.
  ASSERT_EQ(run("encrypt --zip --pass env:PW big.bin").status, 0);
  fs::remove(file("big.bin"));
  // within is "/~unpacking.", so the kill waits for data under a path component starting with
  // "~unpacking.", not merely for the decrypted archive.
  const Outcome killed = interrupt("decrypt --pass env:PW big.bin.nez", SIGKILL, "", "/~unpacking.");
  EXPECT_EQ(killed.status, 137);
  EXPECT_EQ(names().size(), 3u) << "the .nez, the archive and the folder being unpacked into";

  write("small", "small");
  ASSERT_EQ(run("encrypt --pass env:PW small").status, 0);
  EXPECT_EQ(names(), (std::set<std::string>{"big.bin.nez", "small", "small.nef"}));
}

TEST_F(Quillet, EncryptsAndDecryptsTexts) {
  // Two lines, one in Chinese, with spaces at the ends; all of it must come back unchanged.
  const std::string text = utf8(u8"第一行\n second line  \n");
  for (const char* cipher : {"aes", "blf"}) {
    const Outcome encrypted = run(std::string("encrypt-text --pass env:PW --cipher ") + cipher, text);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    // The cipher's marker must end the encrypted text, in capitals, followed by a newline.
    EXPECT_TRUE(encrypted.out.ends_with(cipher == std::string("aes") ? "|AES\n" : "|BLF\n"));
    const Outcome decrypted = run("decrypt-text --pass env:PW", encrypted.out);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, text);
  }
  // --raw passes GBK bytes unchanged both ways.
  const std::string gbk = "\xC4\xE3\xBA\xC3";  // 你好
  // --raw takes the input bytes as they are: decrypting with --raw must give the same GBK bytes
  // back, and without --raw the same text must come out in UTF-8.
  const Outcome raw = run("encrypt-text --raw --pass env:PW", gbk);
  EXPECT_EQ(run("decrypt-text --raw --pass env:PW", raw.out).out, gbk);
  EXPECT_EQ(run("decrypt-text --pass env:PW", raw.out).out, utf8(u8"你好"));
}

TEST_F(Quillet, TextFailures) {
  const Outcome encrypted = run("encrypt-text --pass env:PW", "secret text");
  // PW=wrong overrides the default password for this run.
  Outcome r = run("decrypt-text --pass env:PW", encrypted.out, "PW=wrong");
  EXPECT_EQ(r.status, 1);
  // A failed decryption must write nothing to standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("wrong password"), std::string::npos);

  // A character that GBK cannot hold.
  r = run("encrypt-text --pass env:PW", utf8(u8"smile 😀"));  // not in GBK
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("GBK"), std::string::npos);

  r = run("encrypt-text --pass env:PW", utf8(u8"  　 "));  // spaces only, the full-width one too
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("there is no text to encrypt"), std::string::npos);

  // EMPTY= sets the variable to an empty string, which must be refused as no password.
  r = run("encrypt-text --pass env:EMPTY", "text", "EMPTY=");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no password was given"), std::string::npos);
}

TEST_F(Quillet, PasswordFromAFileAndKeySeedFromTheEnvironment) {
  // Only the first line of the file is the password; the second line is ignored.
  write("pw.txt", utf8(u8"密码\nignored second line\n"));
  const Outcome encrypted = run("encrypt-text --pass file:pw.txt", "text");
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  // Decrypting with the same password from the environment shows the file gave exactly that
  // password, with no line ending.
  EXPECT_EQ(run("decrypt-text --pass env:PW", encrypted.out, "PW=" + utf8(u8"密码")).out, "text");
  // Another well-formed key seed derives other keys.
  const std::string other_seed = "QUILLET_KEYSEED=" + std::string(1024, '7');
  // 1024 copies of '7' form a seed the program accepts but that differs from the built-in one, so
  // the same password fails with status 1 rather than the 2 that MalformedKeySeed expects.
  EXPECT_EQ(run("decrypt-text --pass file:pw.txt", encrypted.out, other_seed).status, 1);
}

// A password file means one password whatever encoding it was saved in and whatever the terminal
// speaks: a UTF-8 file (Notepad's default) under a GBK terminal too, as on a Windows console in
// code page 936.
TEST_F(Quillet, APasswordFileIsDecodedByItsContentInEveryLocale) {
  // Encrypted under the same password that each file below holds.
  const Outcome encrypted = run("encrypt-text --pass env:PW", "text", "PW=" + utf8(u8"密码"));
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  // The same password saved in each named encoding, some with a line ending and a second line
  // after it.
  const struct {
    std::string encoding;
    std::string bytes;
  } files[] = {
      {"UTF-8", utf8(u8"密码\nsecond line\n")},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8(u8"密码\r\n")},
      {"UTF-16 little-endian", "\xFF\xFE\xC6\x5B\x01\x78\r\0\n\0x\0"s},
      {"UTF-16 big-endian", "\xFE\xFF\x5B\xC6\x78\x01"s},
      {"GBK", "密码\r\n"},  // this source is compiled to GBK
  };
  // gbk_locale gives the environment for a GBK locale using this folder, or nothing; with nothing,
  // only C.UTF-8 is tried.
  const quillet::test_support::TempFolder locale_folder{"quillet-gbk-locale"};
  std::vector<std::pair<std::string, std::string>> locales{{"C.UTF-8", ""}};  // the name, the environment
  if (const auto gbk = quillet::test_support::gbk_locale(locale_folder.root())) locales.emplace_back("zh_CN.GBK", *gbk);
  for (const auto& [locale, environment] : locales) {
    for (const auto& file : files) {
      write("pw.txt", file.bytes);
      // The same files are read under each locale and must all give the password that encrypted
      // the text.
      const Outcome r = run("decrypt-text --pass file:pw.txt", encrypted.out, environment);
      EXPECT_EQ(r.status, 0) << file.encoding << " in " << locale << ": " << r.err;
      EXPECT_EQ(r.out, "text") << file.encoding << " in " << locale;
    }
  }
}

TEST_F(Quillet, UsageErrorsExitWithTwo) {
  write("a", "data");
  // In order: no command, an unknown command, no file, a password given outright, --zip on
  // decryption, an unset variable, a missing password file, and no --pass with no terminal.
  for (const char* arguments : {"", "frobnicate", "encrypt", "encrypt --pass secret a", "decrypt --zip --pass env:PW a.nef",
                                "encrypt --pass env:UNSET_VARIABLE a", "decrypt --pass file:missing a.nef",
                                "encrypt a"}) {
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
  // None of these runs may have made a.nef, though a exists.
  EXPECT_FALSE(exists("a.nef"));
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--pass env:NAME"), std::string::npos);
  EXPECT_NE(help.out.find(utf8(u8"name_加密.ext.xyz")), std::string::npos);  // in the terminal's encoding
}

TEST_F(Quillet, ANameGbkCannotHoldIsRefusedAndNothingIsDone) {
  write("a", "data");
  write(utf8(u8"a￥b.txt"), "the look-alike's file");
  // Each name holds a character GBK cannot hold. With a given first, the name is argument 5
  // (encrypt, --pass, env:PW, a, the name), and the whole run must be refused before a is touched.
  // The last name looks like a￥b.txt written above but is not that name.
  for (const std::u8string_view name : {u8"rőt.txt", u8"emoji😀.txt", u8"한국.txt", u8"a¥b.txt"}) {
    write(utf8(name), "data");
    const Outcome r = run("encrypt --pass env:PW a '" + utf8(name) + "'");
    EXPECT_EQ(r.status, 1) << utf8(name);
    EXPECT_EQ(r.err, "quillet: argument 5 holds a character GBK cannot hold; nothing was done\n") << utf8(name);
    EXPECT_FALSE(exists(utf8(name) + ".nef"));
  }
  EXPECT_FALSE(exists("a.nef"));
  EXPECT_FALSE(exists(utf8(u8"a￥b.txt.nef")));
  // The look-alike's file must be neither encrypted nor changed.
  EXPECT_EQ(read(utf8(u8"a￥b.txt")), "the look-alike's file");
}

// One run of the tool on a path where data could be lost or leaked, or where it used to fail
// without a word: the exit status, a piece of the message, and every file left in the folder.
struct Case {
  // How a case is run, picking one of run(), interrupt() and at_prompt().
  enum class Run {
    piped,        // standard input from a pipe, no terminal
    interrupted,  // the signal arrives while the output is being written
    at_prompt,    // on a terminal, keys typed at the password prompt
  };
  const char* name;
  // Makes the files the case starts with; it runs before the case's umask is set.
  std::function<void(Quillet&)> prepare;
  std::string arguments;
  std::string input = "";  // standard input, or the keys typed at the prompt
  Run run = Run::piped;
  int signal_number = 0;
  std::string environment = "";
  // In effect for the program's run only.
  mode_t umask = 022;
  int status = 0;
  // An empty message matches any standard error, so a row without one checks no message.
  std::string message = "";
  std::set<std::string> files = {};
  // Extra checks after the run; by default none.
  std::function<void(Quillet&)> check = [](Quillet&) {};
};

// The fixture's helpers, given a Case parameter.
class QuilletCase : public Quillet, public ::testing::WithParamInterface<Case> {};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// An encrypted text under the password "secret" and the built-in key seed, with body and ending.
std::string text_with(const std::string& body, const std::string& ending) {
  // The key for "secret" under the built-in seed, the same password that every run gets by default
  // through PW=secret.
  const auto key = quillet::crypto::derive_key_text("secret", quillet::crypto::default_key_texts().key_seed);
  // The key verifier sits between body and ending, so each row can spoil the body or the ending
  // while the verifier stays right.
  return body + quillet::crypto::key_verifier(key) + ending;
}

std::string aes_body(const std::string& plain) {
  const auto key = quillet::crypto::derive_key_text("secret", quillet::crypto::default_key_texts().key_seed);
  // A well-formed AES body, so LowerCaseMarker can fail on its marker alone.
  return quillet::crypto::cfb_b64_encrypt(plain, key, quillet::crypto::cipher_aes);
}

// Encrypts content under the default password and removes the plain file, leaving only name.nef.
void encrypted(Quillet& q, const std::string& name, const std::string& content) {
  q.write(name, content);
  ASSERT_EQ(q.run("encrypt --pass env:PW " + name).status, 0);
  fs::remove(q.file(name));
}

// big.bin.nef: twelve chunks of zeros under "secret", sparse but for the length field at the start
// of each, so that decrypting it runs for a while without filling the disk.
void large_sparse_file(Quillet& q) {
  // 20,971,520 bytes of plain text per chunk; sealed, each takes 8 bytes more, 20,971,528.
  constexpr std::int64_t chunk = 20'971'520;
  constexpr std::int64_t sealed_chunk = 20'971'528;
  const auto key = quillet::crypto::derive_key_text("secret", quillet::crypto::default_key_texts().key_seed);
  // All twelve chunks get the same first 8 sealed bytes; the rest of each chunk is left as holes,
  // which read back as zeros.
  const std::string start = quillet::crypto::des_seal(std::string(chunk, '\0'), key).substr(0, 8);
  const std::string trailer = quillet::crypto::key_verifier(key) + "12";
  std::ofstream big(q.file("big.bin.nef"), std::ios::binary);
  // Chunk i starts at i × 20,971,528, so the twelfth starts at 230,686,808 and the trailer at
  // 251,658,336.
  for (int i = 0; i < 12; ++i) big.seekp(i * sealed_chunk).write(start.data(), 8);
  // The 34-byte trailer, the key verifier then the count "12", ends the file at 251,658,370 bytes.
  big.seekp(12 * sealed_chunk).write(trailer.data(), 34);
}

// For rows whose folder starts empty.
void nothing(Quillet&) {}

// Parts of the messages that the rows below expect.
const std::string decrypted = "decrypted";
const std::string decrypted_target_not_created = std::string("the decrypted file cannot be made; check that the folder can be written");
const std::string encrypted_target_not_created = std::string("the output cannot be made; check that the folder can be written");
const std::string not_decrypted_text = "not an encrypted text, or it is damaged";
const std::string kept = "exists, so it was kept and nothing replaced it (--force replaces it)";
using Run = Case::Run;

// Each row's name becomes its test's name. The signal rows expect only big.bin.nef afterwards, so
// no part of the decrypted file may remain whatever signal ends the run.
const Case cases[] = {
    {.name = "SigintDuringDecrypt", .prepare = large_sparse_file, .arguments = "decrypt --pass env:PW big.bin.nef",
     .run = Run::interrupted, .signal_number = SIGINT, .status = 130, .files = {"big.bin.nef"}},
    {.name = "SigtermDuringDecrypt", .prepare = large_sparse_file, .arguments = "decrypt --pass env:PW big.bin.nef",
     .run = Run::interrupted, .signal_number = SIGTERM, .status = 143, .files = {"big.bin.nef"}},
    {.name = "SighupDuringDecrypt", .prepare = large_sparse_file, .arguments = "decrypt --pass env:PW big.bin.nef",
     .run = Run::interrupted, .signal_number = SIGHUP, .status = 129, .files = {"big.bin.nef"}},
    {.name = "SigkillDuringDecrypt", .prepare = large_sparse_file, .arguments = "decrypt --pass env:PW big.bin.nef",
     .run = Run::interrupted, .signal_number = SIGKILL, .status = 137, .files = {"big.bin.nef"}},
    {.name = "CtrlCAtThePrompt", .prepare = [](Quillet& q) { q.write("a", "plain"); }, .arguments = "encrypt a",
     .input = "\x03", .run = Run::at_prompt, .status = 130, .files = {"a"}},
    {.name = "EndOfInputAtThePrompt", .prepare = [](Quillet& q) { q.write("a", "plain"); }, .arguments = "encrypt a",
     .input = "\x04", .run = Run::at_prompt, .status = 2, .message = "no password was given", .files = {"a"}},
    {.name = "ReplacedTargetKeepsItsMode",
     .prepare =
         [](Quillet& q) {
           encrypted(q, "a", "plain");
           q.write("a", "older plain");
           // The file to be replaced is 0600; check expects the replacement to keep that mode.
           fs::permissions(q.file("a"), fs::perms::owner_read | fs::perms::owner_write);
         },
     .arguments = "decrypt --force --pass env:PW a.nef", .status = 0, .message = decrypted, .files = {"a", "a.nef"},
     .check =
         [](Quillet& q) {
           EXPECT_EQ(q.read("a"), "plain");
           // 0600 here, although the run's umask of 022 alone would leave group and others able to
           // read.
           EXPECT_EQ(q.mode("a"), 0600u);
         }},
    {.name = "NewOutputFollowsTheUmask", .prepare = [](Quillet& q) { encrypted(q, "a", "plain"); },
     .arguments = "decrypt --pass env:PW a.nef", .umask = 027, .status = 0, .message = decrypted,
     .files = {"a", "a.nef"}, .check = [](Quillet& q) { EXPECT_EQ(q.mode("a"), 0640u); }},
    {.name = "ReadOnlyDecryptionTarget",
     .prepare =
         [](Quillet& q) {
           encrypted(q, "a", "plain");
           q.write("a", "kept");
           // a is made read-only for everyone, and without --force the run must leave it as it is.
           fs::permissions(q.file("a"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
     .arguments = "decrypt --pass env:PW a.nef", .status = 1, .message = decrypted_target_not_created,
     .files = {"a", "a.nef"}, .check = [](Quillet& q) { EXPECT_EQ(q.read("a"), "kept"); }},
    {.name = "ReadOnlyEncryptionTarget",
     .prepare =
         [](Quillet& q) {
           q.write("a", "plain");
           q.write("a.nef", "kept");
           // The existing a.nef is readable by its owner only, and the run must leave it as it is.
           fs::permissions(q.file("a.nef"), fs::perms::owner_read);
         },
     .arguments = "encrypt --pass env:PW a", .status = 1, .message = encrypted_target_not_created,
     .files = {"a", "a.nef"}, .check = [](Quillet& q) { EXPECT_EQ(q.read("a.nef"), "kept"); }},
    {.name = "SymbolicLinkTargetStaysALink",
     .prepare =
         [](Quillet& q) {
           encrypted(q, "a", "plain");
           fs::create_directory(q.file("store"));
           q.write("store/real", "older plain");
           // a is a relative link to store/real, so decrypting over it with --force must write
           // through the link.
           fs::create_symlink("store/real", q.file("a"));
         },
     .arguments = "decrypt --force --pass env:PW a.nef", .status = 0, .message = decrypted,
     .files = {"a", "a.nef", "store"},
     .check =
         [](Quillet& q) {
           EXPECT_TRUE(fs::is_symlink(q.file("a")));
           EXPECT_EQ(q.read("store/real"), "plain");
           // store/real must hold exactly the 5 bytes of "plain", with nothing of "older plain"
           // past them.
           EXPECT_EQ(fs::directory_entry(q.file("store/real")).file_size(), 5u);
           // No scratch file may be left beside the link's target.
           EXPECT_EQ(std::distance(fs::directory_iterator(q.file("store")), {}), 1);
         }},
    {.name = "DecryptionKeepsAnExistingFile",
     .prepare =
         [](Quillet& q) {
           encrypted(q, "a", "plain");
           // a has changed since it was encrypted; without --force the decrypted text must not
           // replace it.
           q.write("a", "edited since");
         },
     .arguments = "decrypt --pass env:PW a.nef", .status = 1, .message = "a: " + kept, .files = {"a", "a.nef"},
     .check = [](Quillet& q) { EXPECT_EQ(q.read("a"), "edited since"); }},
    {.name = "EncryptionKeepsAnEarlierNef",
     .prepare =
         [](Quillet& q) {
           q.write("a", "plain");
           q.write("a.nef", "earlier");
         },
     .arguments = "encrypt --pass env:PW a", .status = 1, .message = "a.nef: " + kept, .files = {"a", "a.nef"},
     .check = [](Quillet& q) { EXPECT_EQ(q.read("a.nef"), "earlier"); }},
    {.name = "UnpackingKeepsAnExistingFile",
     .prepare =
         [](Quillet& q) {
           q.write("r.txt", "report");
           ASSERT_EQ(q.run("encrypt --zip --pass env:PW r.txt").status, 0);
           // r.txt has changed since it was packed; unpacking without --force must keep it.
           q.write("r.txt", "edited since");
         },
     .arguments = "decrypt --pass env:PW r.txt.nez", .status = 1, .message = "r.txt: " + kept,
     .files = {"r.txt", "r.txt.nez"}, .check = [](Quillet& q) { EXPECT_EQ(q.read("r.txt"), "edited since"); }},
    {.name = "SplitKeepsAnExistingPiece",
     .prepare =
         [](Quillet& q) {
           q.write("s.bin", std::string(2500, 's'));
           // s.bin.2 is one of the pieces the split would write, and it is already there.
           q.write("s.bin.2", "mine");
         },
     .arguments = "split --size 1 s.bin", .status = 1, .message = "s.bin.2: " + kept, .files = {"s.bin", "s.bin.2"},
     .check = [](Quillet& q) { EXPECT_EQ(q.read("s.bin.2"), "mine"); }},
    {.name = "ForceReplacesAnExistingFile",
     .prepare =
         [](Quillet& q) {
           encrypted(q, "a", "plain");
           // The same situation as DecryptionKeepsAnExistingFile, but --force lets the decrypted
           // text replace it.
           q.write("a", "edited since");
         },
     .arguments = "decrypt --force --pass env:PW a.nef", .status = 0, .message = "a: " + decrypted,
     .files = {"a", "a.nef"}, .check = [](Quillet& q) { EXPECT_EQ(q.read("a"), "plain"); }},
    {.name = "FifoSourceIsRefused", .prepare = [](Quillet& q) { ::mkfifo(q.file("pipe").c_str(), 0600); },
     .arguments = "encrypt --pass env:PW pipe", .status = 1, .message = "pipe: not a plain file", .files = {"pipe"}},
    {.name = "FifoEncryptedFileIsRefused", .prepare = [](Quillet& q) { ::mkfifo(q.file("pipe.nef").c_str(), 0600); },
     .arguments = "decrypt --pass env:PW pipe.nef", .status = 1, .message = "pipe.nef: not a plain file",
     .files = {"pipe.nef"}},
    {.name = "FolderSourceIsRefused", .prepare = [](Quillet& q) { fs::create_directory(q.file("folder")); },
     .arguments = "encrypt --pass env:PW folder", .status = 1, .message = "folder: not a plain file",
     .files = {"folder"}},
    {.name = "PasswordFromAPipe", .prepare = [](Quillet& q) { q.write("a", "plain"); },
     .arguments = "encrypt --pass file:/dev/stdin a", .input = "secret\n", .status = 0,
     .message = std::string("a: encrypted"), .files = {"a", "a.nef"},
     .check =
         [](Quillet& q) {
           // Decrypting with the password from the environment shows that the first line read from
           // /dev/stdin was the password.
           fs::remove(q.file("a"));
           EXPECT_EQ(q.run("decrypt --pass env:PW a.nef").status, 0);
           EXPECT_EQ(q.read("a"), "plain");
         }},
    {.name = "ZeroByteInAText", .prepare = nothing, .arguments = "encrypt-text --pass env:PW",
     .input = std::string("abc\0def", 7), .status = 2, .message = "zero byte"},
    {.name = "MalformedBase64", .prepare = nothing, .arguments = "decrypt-text --pass env:PW",
     .input = text_with("@@@@", "|AES"), .status = 1, .message = not_decrypted_text},
    {.name = "EmptyBody", .prepare = nothing, .arguments = "decrypt-text --pass env:PW",
     .input = text_with("", "|BLF"), .status = 1, .message = not_decrypted_text},
    {.name = "LowerCaseMarker", .prepare = nothing, .arguments = "decrypt-text --pass env:PW",
     .input = text_with(aes_body("text"), "|aes"), .status = 1, .message = not_decrypted_text},
    {.name = "BadHexadecimal", .prepare = nothing, .arguments = "decrypt-text --pass env:PW",
     .input = text_with("0G1H", "|128"), .status = 1, .message = not_decrypted_text},
    {.name = "NameIsNeverTrimmed",
     .prepare =
         [](Quillet& q) {
           q.write(" lead.txt", "spaced");
           // Both names exist, so trimming the leading space would quietly pick lead.txt; the run
           // must refuse " lead.txt" instead.
           q.write("lead.txt", "other");
         },
     .arguments = "encrypt --pass env:PW ' lead.txt'", .status = 1, .message = " lead.txt: a name that begins",
     .files = {" lead.txt", "lead.txt"}},
    {.name = "MalformedKeySeed", .prepare = nothing, .arguments = "encrypt-text --pass env:PW", .input = "text",
     .environment = "QUILLET_KEYSEED=short", .status = 2, .message = "QUILLET_KEYSEED"},
    {.name = "MalformedRecoveryKey", .prepare = nothing, .arguments = "encrypt-text --pass env:PW", .input = "text",
     .environment = "QUILLET_RECOVERYKEY=" + std::string(1024, 'a'), .status = 2, .message = "QUILLET_RECOVERYKEY"},
    {.name = "EmptyLockerKey", .prepare = nothing, .arguments = "encrypt-text --pass env:PW", .input = "text",
     .environment = "QUILLET_LOCKERKEY=", .status = 2, .message = "QUILLET_LOCKERKEY"},
};

// Each row must leave exactly its expected files, write nothing to standard output and exit with
// its expected status.
TEST_P(QuilletCase, LeavesOnlyTheFinishedOutput) {
  const Case& c = GetParam();
  c.prepare(*this);
  // prepare has already run under the default umask; the row's umask covers the program's run only
  // and is restored before the checks.
  const mode_t umask_before = ::umask(c.umask);
  // The row's run kind picks the helper; all three share finish() and so read the streams the same
  // way.
  const Outcome outcome = c.run == Run::interrupted ? interrupt(c.arguments, c.signal_number, c.environment)
                          : c.run == Run::at_prompt ? at_prompt(c.arguments, c.input, c.environment)
                                                    : run(c.arguments, c.input, c.environment);
  ::umask(umask_before);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  // Rows with no message, such as the signal rows, pass this check whatever standard error holds.
  EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  // An exact match, so any leftover, whether a scratch file, a partial output or a stray piece,
  // fails the row.
  EXPECT_EQ(names(), c.files);
  if (c.run == Run::at_prompt) {
    // A run at the prompt must hand the terminal back with echo on, however it ended.
    EXPECT_EQ(outcome.terminal_echoes, true) << "the terminal is left without echo";
  }
  c.check(*this);
}

// One test per row, named after the row.
INSTANTIATE_TEST_SUITE_P(Cases, QuilletCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
