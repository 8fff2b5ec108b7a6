// The built quillet among other programs, through pipes and redirections as a shell runs it:
// standard output that cannot be written, md5sum's lists, names the merge script cannot hold,
// streams through pipes, and test, which writes nothing.
#include "support/gbk_locale.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Test sources are compiled to GBK; what the shell and the file system see here is UTF-8.
std::string utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Pipes : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directory(scratch_); }

  // Runs script with sh in the folder, $Q naming quillet, the password "secret" in $PW, and TMPDIR
  // a folder of the test's own. The script's standard output and error are read back unless it
  // redirects them itself.
  Outcome sh(const std::string& script) {
    const std::string command = "cd '" + folder_.root().string() + "' && env LC_ALL=C.UTF-8 PW=secret TMPDIR='" +
                                scratch_.string() + "' Q='" QUILLET_BINARY "' sh -c '" + script +
                                "' >.out 2>.err";
    const int wait_status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, folder_.read(".out"), folder_.read(".err")};
    fs::remove(folder_.file(".out"));
    fs::remove(folder_.file(".err"));
    return outcome;
  }
  // quillet split --size 1 NAME, the name passed whole whatever it holds.
  Outcome split(const std::string& name) {
    folder_.write(".name", name);
    Outcome r = sh("n=$(cat .name; printf .); $Q split --size 1 \"${n%.}\"");
    fs::remove(folder_.file(".name"));
    return r;
  }
  [[nodiscard]] std::set<std::string> names() const {
    auto all = folder_.names();
    all.erase("scratch");
    return all;
  }
  [[nodiscard]] bool scratch_is_empty() const { return fs::is_empty(scratch_); }

  quillet::test_support::TempFolder folder_{"quillet-cli-pipes"};
  fs::path scratch_ = folder_.root() / "scratch";
};

// Whatever a command writes on standard output, a full disk or a closed standard output fails it
// with a message, and nothing reports success.
TEST_F(Pipes, StandardOutputThatCannotBeWrittenFails) {
  folder_.write("a", std::string(5000, 'a'));
  ASSERT_EQ(sh("$Q encrypt -q -p env:PW a").status, 0);
  ASSERT_EQ(sh("printf secret | $Q encrypt-text -p env:PW > t.txt").status, 0);
  const std::string commands[] = {
      "printf hi | $Q encrypt-text --pass env:PW",
      "$Q decrypt-text --pass env:PW < t.txt",
      "$Q md5 a",
      "$Q split --size 1 --out parts a",
      "$Q decrypt -p env:PW -o - a.nef",
      "$Q encrypt -p env:PW -o - a",
      "$Q --version",
      "$Q help md5",
  };
  for (const std::string redirect : {"> /dev/full", ">&-"}) {
    for (const std::string& command : commands) {
      fs::remove_all(folder_.file("parts"));
      fs::create_directory(folder_.file("parts"));
      const Outcome r = sh(command + " " + redirect + " 2>.err");
      EXPECT_EQ(r.status, 1) << command << " " << redirect << ": " << r.err;
      EXPECT_NE(r.err.find("standard output could not be written"), std::string::npos)
          << command << " " << redirect << ": " << r.err;
    }
  }
  // Nothing to write needs no standard output.
  EXPECT_EQ(sh("$Q encrypt -q -f -p env:PW a >&-").status, 0);
}

// md5 writes what md5sum writes, and checks md5sum's lists, odd names included: 誠 is d5 5c in
// GBK, and the 5c of a double-byte character is no backslash.
TEST_F(Pipes, Md5ReadsAndWritesMd5sumLists) {
  const std::string names[] = {"plain.txt", "back\\slash", "line\nbreak", "carriage\rreturn", "-dash", "two  blanks",
                               utf8(u8"誠品.txt"), utf8(u8"back\\誠品")};
  int i = 0;
  for (const auto& name : names) folder_.write(name, "content " + std::to_string(i++));
  const std::string list = "./plain.txt ./back\\\\slash \"./line\nbreak\" \"./carriage\rreturn\" ./-dash "
                           "\"./two  blanks\" " + utf8(u8"./誠品.txt ./back\\\\誠品");
  const Outcome theirs = sh("md5sum " + list);
  const Outcome ours = sh("$Q md5 " + list);
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  EXPECT_EQ(ours.status, 0) << ours.err;
  EXPECT_EQ(ours.out, theirs.out);
  ASSERT_EQ(sh("md5sum " + list + " > list; md5sum -b ./plain.txt >> list").status, 0);

  Outcome r = sh("$Q md5 -c list");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "./plain.txt: OK\n\\./back\\\\slash: OK\n\\./line\\nbreak: OK\n\\./carriage\\rreturn: OK\n"
                   "./-dash: OK\n./two  blanks: OK\n" +
                       utf8(u8"./誠品.txt: OK\n\\./back\\\\誠品: OK\n") + "./plain.txt: OK\n");
  EXPECT_EQ(sh("$Q md5 --check list").out, r.out);

  folder_.write("line\nbreak", "changed");
  fs::remove(folder_.file("-dash"));
  r = sh("$Q md5 -c list");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\\./line\\nbreak: FAILED\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("./-dash: FAILED open or read\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("./plain.txt: OK\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("1 computed checksum(s) did NOT match"), std::string::npos) << r.err;

  folder_.write("nothing", "no digests here\n");
  EXPECT_EQ(sh("$Q md5 -c nothing").status, 1);
}

// On a terminal that speaks GBK (a Windows console in code page 936) the names written are GBK,
// and the 5c of 誠 (d5 5c) is still no backslash: only a real one is escaped, and read back.
TEST_F(Pipes, Md5EscapesWholeCharactersOnAGbkTerminal) {
  const quillet::test_support::TempFolder locale_folder{"quillet-gbk-locale"};
  const auto gbk = quillet::test_support::gbk_locale(locale_folder.root());
  if (!gbk) GTEST_SKIP() << "no GBK locale can be made here";
  folder_.write(utf8(u8"誠品.txt"), "a");
  folder_.write(utf8(u8"back\\誠品"), "b");
  // The names reach the shell in files: unquoted, the 5c of 誠 would escape the byte after it.
  folder_.write(".a", "./誠品.txt");
  folder_.write(".b", "./back\\誠品");
  const std::string q = *gbk + " $Q";
  ASSERT_EQ(sh(q + " md5 \"$(cat .a)\" \"$(cat .b)\" > list").status, 0);
  EXPECT_EQ(folder_.read("list"), "0cc175b9c0f1b6a831c399e269772661  ./誠品.txt\n"
                                  "\\92eb5ffee6ae2fec3ad71c777531578f  ./back\\\\誠品\n");
  const Outcome r = sh(q + " md5 -c list");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "./誠品.txt: OK\n\\./back\\\\誠品: OK\n");
  EXPECT_EQ(r.err, "");
}

// The merge script names the file in double quotes on lines of their own: a name it cannot hold
// is refused before anything is written; every other name Windows allows is split.
TEST_F(Pipes, SplitRefusesNamesTheScriptCannotHold) {
  const struct {
    std::string name;
    std::string named;
  } refused[] = {{"say \"hi\".bin", "a double quote"}, {"cr\r.bin", "a carriage return"},
                 {"lf\n.bin", "a line feed"}};
  for (const auto& c : refused) {
    folder_.write(c.name, std::string(3000, 'x'));
    const auto before = names();
    const Outcome r = split(c.name);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(names(), before) << c.named;
    fs::remove(folder_.file(c.name));
  }
  for (const std::string name : {"100% & more^!.bin", "a'b;c,d=e(f)g.bin", "  spaced  .bin", "~tilde.bin"}) {
    folder_.write(name, std::string(3000, 'x'));
    const Outcome r = split(name);
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_TRUE(folder_.exists(name + ".3")) << name;
  }
}

// Standard input to standard output, through pipes as tar and a shell make them.
TEST_F(Pipes, StreamsThroughPipes) {
  // Three chunks of the compatible format and a bit.
  ASSERT_EQ(sh("head -c 65000000 /dev/urandom > data").status, 0);
  Outcome r = sh("cat data | $Q encrypt -q -p env:PW -o - - | $Q decrypt -q -p env:PW - | cmp - data");
  EXPECT_EQ(r.status, 0) << r.err;
  r = sh("tar cf - data | $Q encrypt -q -p env:PW -o - - > x.nef && mkdir back && "
         "$Q decrypt -q -p env:PW -o - x.nef | tar xf - -C back && cmp data back/data");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(scratch_is_empty()) << "standard input waited in a file without a name";
  // More than the compatible format holds is refused before it is all read.
  r = sh("head -c 2100000000 /dev/zero | $Q encrypt -p env:PW -o - - > big.nef");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("1980 MiB"), std::string::npos) << r.err;
  EXPECT_EQ(folder_.read("big.nef"), "");
  EXPECT_TRUE(scratch_is_empty());
}

// The strong format goes through pipes as it comes: with a temporary folder that does not exist,
// nothing can wait in a file, and every size at the chunk edges still goes both ways, through
// standard output and into a file, and gives the size a file of that length gives.
TEST_F(Pipes, StrongFormatStreamsWithoutATemporaryFile) {
  constexpr long mib = 1 << 20;
  for (const long size : {0L, mib, mib + 1, 9 * mib + 5}) {
    const std::string n = std::to_string(size);
    ASSERT_EQ(sh("head -c " + n + " /dev/urandom > data && $Q encrypt -q -f --strong -p env:PW data").status, 0);
    Outcome r = sh("export TMPDIR=/nonexistent; cat data | $Q encrypt -q --strong -p env:PW -o - - > piped.nef && "
                   "$Q decrypt -q -p env:PW -o - - < piped.nef | cmp - data && "
                   "cat data.nef | $Q decrypt -q -p env:PW -o back - && cmp back data && "
                   "cat piped.nef | $Q test -q -p env:PW -");
    EXPECT_EQ(r.status, 0) << n << ": " << r.err;
    EXPECT_EQ(r.err, "") << n;
    EXPECT_EQ(fs::file_size(folder_.file("piped.nef")), fs::file_size(folder_.file("data.nef"))) << n;
    EXPECT_EQ(fs::file_size(folder_.file("piped.nef")), 120 + size / mib * (mib + 16) + size % mib + 16) << n;
    fs::remove(folder_.file("back"));
  }
}

// A strong stream cut or changed fails with exit 1: standard output has had only chunks that
// authenticated (here none: the damage lies in the first group of chunks), a file output is not
// made, and test says so.
TEST_F(Pipes, DamagedStrongStreamFails) {
  ASSERT_EQ(sh("head -c 3000000 /dev/urandom > data && $Q encrypt -q --strong -p env:PW -o x.nef data").status, 0);
  const auto before = names();
  for (const std::string damage : {"head -c 2000000 x.nef", "head -c 3000167 x.nef",
                                   "(head -c 2000000 x.nef; printf Z; tail -c +2000002 x.nef)"}) {
    Outcome r = sh(damage + " | TMPDIR=/nonexistent $Q decrypt -p env:PW -o - - > out");
    EXPECT_EQ(r.status, 1) << damage;
    EXPECT_NE(r.err.find("(standard output): decryption failed: the file is damaged or was changed; standard output "
                         "has only the part before the damage"),
              std::string::npos)
        << damage << ": " << r.err;
    EXPECT_EQ(folder_.read("out"), "") << damage;
    fs::remove(folder_.file("out"));
    r = sh(damage + " | $Q decrypt -p env:PW -o out -");
    EXPECT_EQ(r.status, 1) << damage;
    EXPECT_NE(r.err.find("out: decryption failed: the file is damaged or was changed; nothing was written"),
              std::string::npos)
        << damage << ": " << r.err;
    EXPECT_EQ(names(), before) << damage;
    r = sh(damage + " | $Q test -p env:PW -");
    EXPECT_EQ(r.status, 1) << damage;
    EXPECT_NE(r.err.find("(standard input): FAILED: the file is damaged"), std::string::npos)
        << damage << ": " << r.err;
  }
  EXPECT_TRUE(scratch_is_empty());
}

// A sparse file of 3 GiB, past what the compatible format holds, through pipes in the strong
// format, with no temporary folder to wait in.
TEST_F(Pipes, StreamsThreeGibibytesInTheStrongFormat) {
  ASSERT_EQ(sh("truncate -s 3G big").status, 0);
  const Outcome r = sh("export TMPDIR=/nonexistent; cat big | $Q encrypt -q --strong -p env:PW -o - - | "
                       "$Q decrypt -q -p env:PW -o - - | cmp - big");
  fs::remove(folder_.file("big"));
  EXPECT_EQ(r.status, 0) << r.err;
}

// Long work shows its progress on standard error when that is a terminal, and only then.
TEST_F(Pipes, ProgressOnlyOnATerminal) {
  ASSERT_EQ(sh("truncate -s 1G big").status, 0);
  const Outcome on_terminal = sh("script -qec \"$Q md5 big\" /dev/null");
  const Outcome redirected = sh("$Q md5 big");
  fs::remove(folder_.file("big"));
  EXPECT_EQ(on_terminal.status, 0) << on_terminal.out;
  EXPECT_NE(on_terminal.out.find(" of 1.0 GiB, "), std::string::npos) << on_terminal.out;
  EXPECT_NE(on_terminal.out.find(" left"), std::string::npos) << on_terminal.out;
  EXPECT_EQ(redirected.status, 0);
  EXPECT_EQ(redirected.err, "");
  EXPECT_EQ(redirected.out, "cd573cfaace07e7949bc0c46028904ff  big\n");
}

// A reader of the messages that goes away early (head) ends the run as SIGPIPE does, and what the
// run was writing goes with it: no unfinished output, no plain archive of a file being compressed.
TEST_F(Pipes, AClosedMessagePipeEndsTheRunWithoutLeftovers) {
  for (int i = 0; i < 120; ++i) folder_.write("f" + std::to_string(1000 + i), std::string(40000, 'x'));
  const Outcome r = sh("{ $Q encrypt -z -p env:PW f*; echo $? > .status; } 2>&1 >/dev/null | head -1");
  EXPECT_TRUE(r.out.starts_with("quillet: f1000")) << r.out;
  const std::string status = folder_.read(".status");
  fs::remove(folder_.file(".status"));
  EXPECT_TRUE(status == "141\n" || status == "1\n") << status;
  for (const auto& name : names()) {
    EXPECT_TRUE(name.starts_with('f') && (name.size() == 5 || name.ends_with(".nez"))) << name << " was left";
  }
  EXPECT_TRUE(scratch_is_empty());
}

// test checks the password and the contents and writes nothing, not even in the temporary folder.
TEST_F(Pipes, TestWritesNothing) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  folder_.write("doc.txt", text);
  folder_.write("plain", "not an archive");
  ASSERT_EQ(sh("$Q encrypt -q -z -p env:PW doc.txt && $Q encrypt -q -p env:PW plain && mv plain.nef fake.nez && "
               "$Q encrypt -q -p env:PW doc.txt && rm doc.txt plain")
                .status,
            0);
  const auto before = names();
  Outcome r = sh("$Q test -p env:PW doc.txt.nez doc.txt.nef");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("doc.txt.nez: OK"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("doc.txt.nef: OK"), std::string::npos) << r.err;
  r = sh("$Q verify -p env:PW doc.txt.nez fake.nez");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("fake.nez: FAILED: the archive inside is damaged"), std::string::npos) << r.err;
  r = sh("PW=wrong $Q test -p env:PW doc.txt.nef");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("doc.txt.nef: FAILED: wrong password"), std::string::npos) << r.err;
  EXPECT_EQ(names(), before);
  EXPECT_TRUE(scratch_is_empty());
}

}  // namespace
