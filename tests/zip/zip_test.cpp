/*
 * Exercises the zip writer and reader in a real temporary folder. The tests cover round trips of
 * assorted sizes and names, archives checked by Info-ZIP and Python, archives made by those tools
 * read back, and block-parallel deflate. They also check that escaping names are refused and that
 * extraction leaves the target folder as it was after damage, colliding entries, a failed
 * placement or too little space. The Zip fixture maps names into its folder and goes through one
 * LinuxFileSystem; some tests wrap that in file systems that cap writes or grow a file mid-read.
 * tree snapshots a folder so a test can compare it before and after.
 */
#include "platform/forwarding_file_system.h"
#include "platform/linux/linux_file_system.h"
#include "support/quota_file_system.h"
#include "support/temp_folder.h"
#include "support/zip_fixture.h"
#include "zip/entry_names.h"
#include "zip/zip_reader.h"
#include "zip/zip_records.h"
#include "zip/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace quillet::zip {
namespace {

constexpr platform::LocalTime when{2016, 11, 28, 9, 30, 12};

// A fixed seed gives the same bytes on every run; each 32-bit draw keeps only its low byte.
std::string random_bytes(std::size_t n, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// CRLF lines cut to exactly n bytes, so a size one past a block boundary really ends one byte into
// the next block.
std::string text_bytes(std::size_t n) {
  std::string text;
  for (int line = 0; text.size() < n; ++line) text += "line " + std::to_string(line) + " of some ordinary text\r\n";
  text.resize(n);
  return text;
}

class Zip : public ::testing::Test {
protected:
  // Paths are GBK, as everywhere in the program; the folder's own path is ASCII.
  std::string path(const std::string& gbk_name) const { return folder_.root().string() + "/" + gbk_name; }
  void write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(platform::write_whole_file(files_, path(name), bytes)); }
  // A missing file reads as "<missing>", so a comparison fails with a readable value.
  std::string read(const std::string& name) { return platform::read_whole_file(files_, path(name)).value_or("<missing>"); }
  bool exists(const std::string& name) const { return files_.exists(path(name)); }
  std::string make_folder(const std::string& name) {
    std::filesystem::create_directories(folder_.root() / name);
    return path(name);
  }
  // Runs a shell command in the folder; its exit status.
  int shell(const std::string& command) const {
    // The command runs in a subshell inside the folder with all output discarded; the result is
    // std::system's raw status, 0 on success.
    return std::system(("cd '" + folder_.root().string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
  }
  WriteResult zip(const std::string& source, const std::string& archive, const std::string& entry) {
    return write_single_file_archive(files_, path(source), path(archive), entry, when);
  }
  ExtractResult unzip(const std::string& archive, const std::string& into) {
    // Creates the destination folder first; extract_all is given an existing folder.
    return extract_all(files_, path(archive), make_folder(into));
  }

  // Every file and folder below a folder by its relative path: a file with its bytes, a folder
  // (or anything else) as "<folder>".
  std::map<std::string, std::string> tree(const std::string& name) const {
    std::map<std::string, std::string> all;
    const auto root = folder_.root() / name;
    // Recursive iteration yields folders as well as files; the stream is opened for every entry
    // but only read for regular files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      std::ifstream in(entry.path(), std::ios::binary);
      // Keys are paths relative to the listed folder, and std::map keeps them sorted, so two
      // snapshots compare equal regardless of listing order.
      all[std::filesystem::relative(entry.path(), root).string()] =
          entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<folder>";
    }
    return all;
  }

  test_support::TempFolder folder_{"quillet-zip"};
  // Mutable so the const helpers can call it.
  mutable platform::LinuxFileSystem files_;
};

TEST_F(Zip, FilesOfEverySizeComeBackUnderTheirName) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"empty.txt", ""},
      {"one", "x"},
      {"报告 第1版.doc", text_bytes(100'000)},
      {"noise.bin", random_bytes((1 << 20) * 2 + 17)},
      // The name ends the central directory, so its last 20 bytes stand where a zip64 locator
      // would: a locator's signature, a record beyond the archive and 0x39393939 disks.
      {"aPK\x06\x07" "0000ZZZZZZZZ9999", "x"},
  };
  // Every case writes to the same a.zip, overwriting the previous archive.
  for (const auto& [name, bytes] : cases) {
    write(name, bytes);
    ASSERT_EQ(zip(name, "a.zip", name), WriteResult::ok) << name;
    ASSERT_EQ(unzip("a.zip", "out"), ExtractResult::ok) << name;
    EXPECT_EQ(read("out/" + name), bytes) << name;
    // Clears the output so the next case extracts into a fresh folder.
    std::filesystem::remove_all(folder_.root() / "out");
  }
  const std::size_t noise = (1u << 20) * 2 + 17;
  EXPECT_LT(std::filesystem::file_size(folder_.root() / "a.zip"), noise + noise / 1000) << "noise barely grows";
}

TEST_F(Zip, OtherToolsReadOurArchives) {
  write("plan.txt", text_bytes(300'000));
  write("计划.txt", "中文名字");
  ASSERT_EQ(zip("plan.txt", "plan.zip", "plan.txt"), WriteResult::ok);
  ASSERT_EQ(zip("计划.txt", "cn.zip", "计划.txt"), WriteResult::ok);
  // Zip64::always forces zip64 records even for this small file, so the tools below must read
  // them.
  ASSERT_EQ(write_single_file_archive(files_, path("plan.txt"), path("plan64.zip"), "plan.txt", when, Zip64::always),
            WriteResult::ok);
  // unzip -t tests every entry's data and CRC without extracting; exit status 0 means all passed.
  EXPECT_EQ(shell("unzip -t plan.zip"), 0);
  EXPECT_EQ(shell("unzip -t cn.zip"), 0);
  EXPECT_EQ(shell("unzip -t plan64.zip"), 0);
  EXPECT_NE(read("plan64.zip").find("PK\x06\x06"), std::string::npos) << "a zip64 end record";
  // Info-ZIP takes the UTF-8 name from its own extra field.
  EXPECT_EQ(shell("unzip -Z1 cn.zip | grep -qx '\xe8\xae\xa1\xe5\x88\x92.txt'"), 0);
  for (const std::string archive : {"plan.zip", "plan64.zip"}) {
    // testzip returns the first bad member's name or None; the exit status is 1 if the archive is
    // bad or the content differs from the source.
    EXPECT_EQ(shell("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(\"" + archive +
                    "\"); sys.exit(z.testzip() is not None or z.read(\"plan.txt\") != open(\"plan.txt\", \"rb\").read())'"),
              0)
        << archive;
  }
  ASSERT_EQ(unzip("plan64.zip", "out"), ExtractResult::ok);
  EXPECT_EQ(read("out/plan.txt"), read("plan.txt"));
  // Every archive starts with a local file header signature.
  EXPECT_EQ(read("plan.zip").substr(0, 4), "PK\x03\x04");
}

// Small blocks, so that a few hundred kilobytes cross several block boundaries; more threads
// than cores, so that blocks finish out of order.
TEST_F(Zip, BlocksDeflatedSideBySideJoinIntoOneStreamThatEveryToolReads) {
  // 96 KiB = 98,304 bytes per block, with 3 passed as the layout's second value.
  constexpr std::size_t block = 96 * 1024;
  const DeflateLayout layout{block, 3};
  const auto text = [](std::size_t n) { return text_bytes(n); };
  const auto noise = [](std::size_t n) { return random_bytes(n, 11); };
  // Sizes one short of, at and one past a block boundary cover a last block that is short, absent
  // or a single byte.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"empty", ""},
      {"one", "x"},
      {"block_less_one", text(block - 1)},
      {"block", text(block)},
      {"block_more_one", text(block + 1)},
      {"blocks", text(3 * block + block / 2)},
      {"noise", noise(2 * block + 5)},
      // Noise across block boundaries, between stretches of text.
      {"mixed", text(block - 100) + noise(block + 200) + text(100'000) + noise(70'000) + text(block / 3)},
      {"noise_then_text", noise(block + 1) + text(2 * block)},
  };
  for (const auto& [name, bytes] : cases) {
    write(name, bytes);
    // The archive and the entry are both named after the case, which the Python check below relies
    // on when it strips ".zip".
    ASSERT_EQ(write_single_file_archive(files_, path(name), path(name + ".zip"), name, when, Zip64::when_needed, layout),
              WriteResult::ok)
        << name;
    ASSERT_EQ(unzip(name + ".zip", "out_" + name), ExtractResult::ok) << name;
    EXPECT_EQ(read("out_" + name + "/" + name), bytes) << name;
  }
  // The loop exits nonzero at the first archive unzip rejects.
  EXPECT_EQ(shell("for a in *.zip; do unzip -tq \"$a\" || exit 1; done"), 0);
  // sys.exit with a string prints it and exits with status 1, so a failure names the archive.
  EXPECT_EQ(shell("python3 -c 'import sys, glob, zipfile\n"
                  "for a in glob.glob(\"*.zip\"):\n"
                  "  z = zipfile.ZipFile(a); n = a[:-4]\n"
                  "  if z.testzip() is not None or z.read(n) != open(n, \"rb\").read(): sys.exit(a)'"),
            0);
  const auto archive_size = [&](const std::string& name) { return std::filesystem::file_size(path(name + ".zip")); };
  // The noise is 2 × 98,304 + 5 = 196,613 bytes; stored blocks plus zip headers must add fewer
  // than 200 bytes.
  EXPECT_LT(archive_size("noise"), 2 * block + 5 + 200) << "stored, a few bytes per 64 KiB";
  // The text is 3 × 98,304 + 49,152 = 344,064 bytes, and the archive must stay under a quarter of
  // that, 86,016.
  EXPECT_LT(archive_size("blocks"), (3 * block + block / 2) / 4) << "text still deflates well across blocks";
}

TEST_F(Zip, ArchivesOfOtherToolsExtract) {
  write("a.txt", text_bytes(50'000));
  write("b.bin", random_bytes(70'000));
  make_folder("sub");
  write("sub/c.txt", "inside a folder");
  // Info-ZIP: folders, a stored and a deflated entry; then data descriptors (written to a pipe)
  // and zip64 records (forced).
  ASSERT_EQ(shell("zip -q -r tree.zip a.txt sub && zip -q -0 tree.zip b.bin"), 0);
  ASSERT_EQ(shell("zip -q - a.txt b.bin | cat > piped.zip"), 0);
  ASSERT_EQ(shell("zip -q -fz forced64.zip a.txt b.bin"), 0);
  // Python: zip64 entries and data descriptors of its own.
  ASSERT_EQ(shell("python3 -c 'import zipfile, io\n"
                  "with zipfile.ZipFile(\"py64.zip\", \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                  "  with z.open(\"a.txt\", \"w\", force_zip64=True) as f: f.write(open(\"a.txt\", \"rb\").read())\n"
                  "  z.write(\"b.bin\", compress_type=zipfile.ZIP_STORED)\n"
                  "buf = io.BytesIO()\n"
                  "class Pipe(io.RawIOBase):\n"
                  "  def writable(self): return True\n"
                  "  def write(self, b): return buf.write(b)\n"
                  "with zipfile.ZipFile(Pipe(), \"w\", zipfile.ZIP_DEFLATED) as z: z.write(\"a.txt\"); z.write(\"b.bin\")\n"
                  "open(\"pydesc.zip\", \"wb\").write(buf.getvalue())'"),
            0);

  ASSERT_EQ(unzip("tree.zip", "tree"), ExtractResult::ok);
  EXPECT_EQ(read("tree/a.txt"), read("a.txt"));
  EXPECT_EQ(read("tree/b.bin"), read("b.bin"));
  EXPECT_EQ(read("tree/sub/c.txt"), "inside a folder");
  // Each archive extracts into its own folder named after it.
  for (const std::string archive : {"piped", "forced64", "py64", "pydesc"}) {
    ASSERT_EQ(unzip(archive + ".zip", archive), ExtractResult::ok) << archive;
    EXPECT_EQ(read(archive + "/a.txt"), read("a.txt")) << archive;
    EXPECT_EQ(read(archive + "/b.bin"), read("b.bin")) << archive;
  }
}

TEST_F(Zip, NamesThatLeaveTheFolderAreRefusedAndNothingIsWritten) {
  write("x", "payload");
  make_folder("deep/inside");
  // Parent references, absolute and drive paths, backslash forms, odd dot parts and a colon stream
  // suffix.
  for (const std::string name : {"../escaped", "/tmp/escaped", "\\escaped", "C:/escaped", "C:escaped", "a/../../escaped",
                                 "a\\..\\..\\escaped", "sub/.../escaped", ". ./escaped", "file.txt:stream"}) {
    // The writer stores any entry name, so the refusal has to come from extraction.
    ASSERT_EQ(zip("x", "bad.zip", name), WriteResult::ok) << name;
    EXPECT_EQ(extract_all(files_, path("bad.zip"), path("deep/inside")), ExtractResult::unsafe_name) << name;
    EXPECT_TRUE(std::filesystem::is_empty(folder_.root() / "deep/inside")) << name;
    // Checks the places one and two levels above deep/inside, where these names would land.
    EXPECT_FALSE(std::filesystem::exists(folder_.root() / "deep/escaped")) << name;
    EXPECT_FALSE(std::filesystem::exists(folder_.root() / "escaped")) << name;
  }
  // One bad name among good ones: not even the good ones are written.
  write("good.txt", "good");
  // The good entry comes first, so refusing the bad one must happen before anything is written.
  ASSERT_EQ(shell("python3 -c 'import zipfile\n"
                  "with zipfile.ZipFile(\"mixed.zip\", \"w\") as z:\n"
                  "  z.writestr(\"good.txt\", \"good\"); z.writestr(\"../escaped\", \"bad\")'"),
            0);
  EXPECT_EQ(extract_all(files_, path("mixed.zip"), path("deep/inside")), ExtractResult::unsafe_name);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.root() / "deep/inside"));
}

TEST_F(Zip, EntryPathsKeepWhatStaysInside) {
  // Renders the result as each part in brackets plus " folder", or "refused" when entry_path gives
  // nothing.
  const auto parts = [](std::string_view name) {
    const auto p = entry_path(name);
    std::string joined = p ? "" : "refused";
    if (p) {
      for (const auto& part : p->parts) joined += "[" + part + "]";
      if (p->folder) joined += " folder";
    }
    return joined;
  };
  EXPECT_EQ(parts("a.txt"), "[a.txt]");
  // Both slash kinds separate parts, while "." and empty parts are dropped.
  EXPECT_EQ(parts("./a//b\\c.txt"), "[a][b][c.txt]");
  EXPECT_EQ(parts("dir/"), "[dir] folder");
  // "./" keeps no parts but still marks a folder.
  EXPECT_EQ(parts("./"), " folder");
  // Dots inside a part are kept; only parts like ".." are refused.
  EXPECT_EQ(parts("..a/b.."), "[..a][b..]");
  // "\" is the second byte of this double-byte character, not a separator.
  EXPECT_EQ(parts("\x81\\.txt"), "[\x81\\.txt]");
  for (const std::string_view bad : std::initializer_list<std::string_view>{
           "", "..", "a/..", "/a", "\\a", "d:a", std::string_view("a\0b", 3), "a/ ../b"}) {
    EXPECT_EQ(parts(bad), "refused") << bad;
  }
}

TEST_F(Zip, DamagedArchivesLeaveNoPartialFileAndKeepTheOldOne) {
  const std::string original = text_bytes(400'000);
  write("data.txt", original);
  ASSERT_EQ(zip("data.txt", "good.zip", "data.txt"), WriteResult::ok);
  const std::string good = read("good.zip");
  make_folder("out");
  write("out/data.txt", "the user's own file");

  std::string flipped = good;
  // Flipping bit 0x20 of the middle byte damages the compressed data, so the CRC or the inflate
  // fails.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x20);
  const std::string crc_wrong = [&] {
    std::string s = good;
    // Byte 14 of the local header is its CRC-32 field; byte 16 of a central directory record is
    // the same field. Both are changed so the two headers still agree and only the data check can
    // catch it.
    s[14] = static_cast<char>(s[14] ^ 1);  // the CRC in the local header and ...
    const std::size_t central = s.find("PK\x01\x02");
    s[central + 16] = static_cast<char>(s[central + 16] ^ 1);  // ... in the central directory
    return s;
  }();
  // Dropping the last 10 bytes cuts into the end of central directory record.
  const std::string truncated = good.substr(0, good.size() - 10);
  const std::string short_data = [&] {  // the data end early, the directory says they do not
    std::string s = good;
    // Removes 500 bytes from the entry data at offset 1000.
    s.erase(1000, 500);
    return s;
  }();
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"flipped", flipped}, {"crc", crc_wrong}, {"truncated", truncated}, {"short", short_data},
           {"empty", ""}, {"not a zip", original}}) {
    write("bad.zip", bytes);
    EXPECT_EQ(extract_all(files_, path("bad.zip"), path("out")), ExtractResult::damaged) << name;
    EXPECT_EQ(read("out/data.txt"), "the user's own file") << name;
    // The output folder still holds exactly one entry, so no partial or temporary file is left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.root() / "out"), {}), 1) << name;
  }
  // A missing archive is reported as unreadable, not damaged.
  EXPECT_EQ(extract_all(files_, path("missing.zip"), path("out")), ExtractResult::unreadable);

  // A good archive replaces the old file once it is complete.
  ASSERT_EQ(unzip("good.zip", "out"), ExtractResult::ok);
  EXPECT_EQ(read("out/data.txt"), original);
}

// The user's folder holds the archive being unpacked, the file it came from and files of their
// own; an archive whose entries would land on one another or on those two writes nothing at all,
// whatever the order of its entries.
TEST_F(Zip, EntriesThatLandOnOneAnotherOrOnTheArchiveWriteNothing) {
  using test_support::zip_archive;
  const std::string precious = "the user's precious file";
  struct Case {
    std::string what;
    std::vector<test_support::ZipEntry> entries;
  };
  const std::vector<Case> cases{
      {"the encrypted file", {{"precious.txt", "replaced"}, {"victim.nez", "replaced"}}},
      {"its name in other case, with a trailing dot", {{"precious.txt", "replaced"}, {"VICTIM.Nez.", "replaced"}}},
      {"another name of the same file", {{"precious.txt", "replaced"}, {"alias.nez", "replaced"}}},
      {"the archive itself", {{"precious.txt", "replaced"}, {"a.zip", "replaced"}}},
      {"a file, then a path under it", {{"precious.txt", "replaced"}, {"a", "file a"}, {"a/b", "file b"}}},
      {"a path, then a file in its way", {{"a/b", "file b"}, {"precious.txt", "replaced"}, {"a", "file a"}}},
      {"a folder and a file", {{"d/", ""}, {"precious.txt", "replaced"}, {"d", "file d"}}},
      {"one name twice", {{"precious.txt", "first"}, {"precious.txt", "second"}}},
      {"names that differ in case", {{"Precious.TXT", "first"}, {"precious.txt", "second"}}},
      {"names that differ by trailing dots and blanks", {{"precious.txt. .", "first"}, {"precious.txt", "second"}}},
      {"folders that differ in case", {{"Sub/x", "first"}, {"precious.txt", "replaced"}, {"sub/X", "second"}}},
  };
  make_folder("out");
  // victim.nez is passed to extract_all as a path to keep intact.
  write("out/victim.nez", "the encrypted file");
  write("out/precious.txt", precious);
  write("out/a", "the user's a");
  // alias.nez is a hard link to victim.nez, so catching it needs the file's identity, not its
  // name.
  std::filesystem::create_hard_link(folder_.root() / "out/victim.nez", folder_.root() / "out/alias.nez");
  const std::string nez = path("out/victim.nez");
  for (const auto& [what, entries] : cases) {
    // The archive lies inside the output folder, so an entry could overwrite it.
    write("out/a.zip", zip_archive(entries));
    // The snapshot includes a.zip itself.
    const auto before = tree("out");
    // std::span(&nez, 1) passes the single protected path.
    EXPECT_EQ(extract_all(files_, path("out/a.zip"), path("out"), std::span(&nez, 1)), ExtractResult::damaged) << what;
    EXPECT_EQ(tree("out"), before) << what;
  }
  // Apart, the same entries land where they say.
  write("out/a.zip", zip_archive({{"sub/precious.txt", "new"}, {"sub/a/b", "file b"}, {"Sub/c", "file c"}}));
  ASSERT_EQ(extract_all(files_, path("out/a.zip"), path("out"), std::span(&nez, 1)), ExtractResult::ok);
  EXPECT_EQ(read("out/sub/a/b"), "file b");
  EXPECT_EQ(read("out/Sub/c"), "file c");
}

// Every entry is unpacked before the first takes its place; when one cannot take it (a folder is
// in its way here), the files replaced before it get their old contents back, and the folders
// made for the entries go again.
TEST_F(Zip, WhenOneEntryCannotTakeItsPlaceNoneDoes) {
  // A folder named 2.txt blocks the third entry after 1.txt and new/deeper/x.txt have been
  // unpacked.
  make_folder("out/2.txt");
  write("out/1.txt", "the user's 1.txt");
  write("out/3.txt", "the user's 3.txt");
  write("a.zip", test_support::zip_archive(
                     {{"1.txt", "one"}, {"new/deeper/x.txt", "x"}, {"2.txt", "two"}, {"3.txt", "three"}}));
  const auto before = tree("out");
  EXPECT_EQ(extract_all(files_, path("a.zip"), path("out")), ExtractResult::write_failed);
  // 1.txt has its old text back, and new/deeper is gone again.
  EXPECT_EQ(tree("out"), before);

  // With the blocking folder gone, the same archive places every entry.
  std::filesystem::remove(folder_.root() / "out/2.txt");
  ASSERT_EQ(extract_all(files_, path("a.zip"), path("out")), ExtractResult::ok);
  EXPECT_EQ(tree("out"), (std::map<std::string, std::string>{{"1.txt", "one"},
                                                             {"2.txt", "two"},
                                                             {"3.txt", "three"},
                                                             {"new", "<folder>"},
                                                             {"new/deeper", "<folder>"},
                                                             {"new/deeper/x.txt", "x"}}));
}

// What an archive claims bounds what it writes: claims beyond the free space write nothing at all,
// and an entry that inflates beyond its claim is stopped there.
TEST_F(Zip, ClaimsBeyondTheFreeSpaceOrTheirOwnSizeWriteNothing) {
  using test_support::zip_archive;
  // 600 KiB = 614,400 bytes, so the two entries claim 1,228,800 bytes, more than the 1 MiB
  // (1,048,576) limit below.
  const std::string block(600 << 10, 'z');
  write("two.zip", zip_archive({{"one.bin", block}, {"deep/two.bin", block}}));
  // small.txt holds 5 bytes; bomb.bin inflates to 10 MiB of zeros.
  write("bomb.zip", zip_archive({{"small.txt", "small"}, {"bomb.bin", std::string(10 << 20, '\0'), 0, 1000}}));
  make_folder("out");
  write("out/one.bin", "the user's one.bin");
  const auto before = tree("out");

  test_support::QuotaFileSystem tight(files_, 1 << 20);
  EXPECT_EQ(extract_all(tight, path("two.zip"), path("out")), ExtractResult::no_space);
  // Proves the claims are compared with the space before any byte is written.
  EXPECT_EQ(tight.written(), 0) << "nothing is written";
  EXPECT_EQ(tree("out"), before);

  test_support::QuotaFileSystem roomy(files_, 100 << 20);
  EXPECT_EQ(extract_all(roomy, path("bomb.zip"), path("out")), ExtractResult::damaged);
  // 5 bytes of small.txt plus the 1000 bytes bomb.bin claims.
  EXPECT_LE(roomy.written(), 5 + 1000) << "no more than the archive claims";
  // small.txt, though it extracted fully, is gone again along with the stopped entry.
  EXPECT_EQ(tree("out"), before);

  // With 100 MiB of room the two-entry archive fits and replaces the user's one.bin.
  ASSERT_EQ(extract_all(roomy, path("two.zip"), path("out")), ExtractResult::ok);
  EXPECT_EQ(read("out/deep/two.bin"), block);
  EXPECT_EQ(read("out/one.bin"), block);
}

TEST_F(Zip, EncryptedEntriesAndOtherMethodsAreNotExtracted) {
  write("a.txt", text_bytes(1000));
  ASSERT_EQ(zip("a.txt", "a.zip", "a.txt"), WriteResult::ok);
  std::string s = read("a.zip");
  const std::size_t central = s.find("PK\x01\x02");
  std::string encrypted = s;
  // Offset 8 of a central directory record is the general-purpose flag field; only the central
  // copy is changed.
  encrypted[central + 8] = static_cast<char>(encrypted[central + 8] | flag_encrypted);
  std::string bzip2 = s;
  // Offset 10 is the compression method; 12 is bzip2 in the zip format.
  bzip2[central + 10] = 12;
  for (const auto& bytes : {encrypted, bzip2}) {
    write("odd.zip", bytes);
    EXPECT_EQ(unzip("odd.zip", "out"), ExtractResult::unsupported);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.root() / "out"));
  }
}

TEST_F(Zip, AMissingSourceOrAnUnwritableArchiveIsReported) {
  EXPECT_EQ(zip("missing", "a.zip", "missing"), WriteResult::source_unreadable);
  write("a.txt", "a");
  // The archive's folder does not exist, so the archive cannot be created.
  EXPECT_EQ(write_single_file_archive(files_, path("a.txt"), path("no/such/folder/a.zip"), "a.txt", when),
            WriteResult::archive_failed);
  // Neither failure leaves an archive or a temporary file in the folder.
  EXPECT_EQ(folder_.names(), std::set<std::string>{"a.txt"});
}

// Files read for the first time just after something appended to them: their size was read before.
class GrowingFiles final : public platform::ForwardingFileSystem {
public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Only files opened for reading are wrapped; writes and failed opens pass through unchanged.
  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    auto file = inner_.open(path, mode);
    if (!file || mode != platform::OpenMode::read) return file;
    return std::make_unique<Growing>(std::move(file), path);
  }

private:
  class Growing final : public platform::File {
  public:
    Growing(std::unique_ptr<platform::File> file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
    std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
      // The first read appends to the file on disk through a separate stream, after the size has
      // already been taken at open.
      if (!grown_) std::ofstream(path_, std::ios::app) << "appended while it was read";
      // Set after the append so that the file grows once, not on every read.
      grown_ = true;
      return file_->read(buffer);
    }
    bool write(std::span<const std::uint8_t> data) override { return file_->write(data); }
    std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
      return file_->seek(offset, from);
    }
    // Forwards to the inner file.
    std::optional<std::int64_t> size() const override { return file_->size(); }
    bool flush() override { return file_->flush(); }

  private:
    std::unique_ptr<platform::File> file_;
    std::string path_;
    bool grown_ = false;
  };
};

TEST_F(Zip, ASourceThatChangesWhileItIsReadIsNotArchived) {
  write("log.txt", std::string(100000, 'l'));
  // A separate LinuxFileSystem measures the size before any growth.
  const auto size_before = platform::LinuxFileSystem().file_size(path("log.txt"));
  GrowingFiles growing(files_);
  // The size is read as the file is opened; what it holds when read is longer.
  EXPECT_EQ(write_single_file_archive(growing, path("log.txt"), path("log.zip"), "log.txt", when),
            WriteResult::source_changed);
  // Confirms the file really grew during the attempt.
  EXPECT_NE(files_.file_size(path("log.txt")), size_before);
  // No log.zip, finished or partial, is left behind.
  EXPECT_EQ(folder_.names(), std::set<std::string>{"log.txt"});
}

}  // namespace
}  // namespace quillet::zip
