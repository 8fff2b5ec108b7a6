/*
 * Tests the file-splitting tool: split_piece_count, the merge script and its name,
 * check_split_inputs, and split_file run on a fresh temporary folder. split_file writes numbered
 * pieces "name.1", "name.2", … plus a batch script into an "out" folder; the tests join the pieces
 * back and compare them with the source, and compare the script with merge_script. Failures are
 * driven by blocking names with folders, a read-only piece, RecycleBinFiles refusing to take an
 * older piece, and FaultyFiles failing reads or writes, and each must leave "out" as it was
 * before.
 */
#include "tools/file_split.h"

#include "support/faulty_files.h"
#include "support/recycle_bin_files.h"
#include "platform/linux/linux_file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>
#include <string>

namespace quillet::tools {
namespace {

// The script's name as the Linux file system spells it (test sources are compiled to GBK).
std::string script_file(const std::string& name) {
  // A u8 literal keeps the prefix as UTF-8 bytes whatever the execution character set, so the
  // result matches the name stored on disk.
  const std::u8string_view prefix = u8"双击合并";
  return std::string(reinterpret_cast<const char*>(prefix.data()), prefix.size()) + name + ".bat";
}

// Fixed bytes for each n; the i / 1009 term shifts the values every 1009 bytes so pieces do not
// repeat one another.
std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 1009) % 256);
  return bytes;
}

TEST(SplitPieceCount, ARemainderOfAtMostATenMillionthJoinsTheLastPiece) {
  struct Case {
    std::int64_t length;
    std::int64_t piece;
    std::int64_t count;
  };
  // Worked cases: 1,024,001 leaves 1 byte over 204,800, about 4.9e-6 of a piece, so it makes a
  // sixth piece; 30,000,001 leaves exactly 1e-7 and joins the third; 5,000,000,000 is 476 pieces
  // of 10,485,760 with 8,778,240 left, hence 477.
  const Case cases[] = {
      {1'024'000, 204'800, 5},
      {1'024'001, 204'800, 6},
      {20'971'521, 10'485'760, 2},   // 1 / 10,485,760 is below 1e-7
      {20'971'522, 10'485'760, 3},   // 2 / 10,485,760 is above it
      {10'485'761, 10'485'760, 1},
      {30'000'000, 10'000'000, 3},   // exactly 1e-7 of a piece would not count either
      {30'000'001, 10'000'000, 3},
      {30'000'002, 10'000'000, 4},
      {5'000'000'000, 10'485'760, 477},  // sizes past 32 bits
      {100, 204'800, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(split_piece_count(c.length, c.piece), c.count) << c.length << " / " << c.piece;
}

TEST(MergeScript, IsTheFixedTextWithEveryNameQuotedAndPercentDoubled) {
  // The name holds a space, "&" and "%", each of which the batch interpreter would treat specially
  // outside quotes; the expected text shows quoting and "%%" for every occurrence.
  const std::string script = merge_script("my file & 100%.bin", 3);
  const std::string expected =
      "@echo off\r\n"
      "echo. =======================================================\r\n"
      "echo.\r\n"
      "echo. ★★Quillet 3 -- 分割文件合并批处理文件★★\r\n"
      "echo. 注意：如果文件夹内已存在同名文件，同名文件将被覆盖！\r\n"
      "echo.\r\n"
      "echo. =======================================================\r\n"
      "echo. & pause\r\n"
      "echo.\r\n"
      "Copy /b \"my file & 100%%.bin.1\"+\"my file & 100%%.bin.2\"+\"my file & 100%%.bin.3\" \"my file & 100%%.bin\"\r\n"
      "echo.\r\n"
      "echo. 文件合并操作完成！\r\n"
      "echo. 感谢您使用 Quillet 3!\r\n"
      "echo.\r\n"
      "echo. & pause";
  EXPECT_EQ(script, expected);
  // Pins the number of "=" signs in the expected ruler lines to 55, since a miscounted literal is
  // hard to spot.
  EXPECT_EQ(std::string(55, '='), "=======================================================");
}

// A join longer than the command interpreter takes goes on in further commands that append to
// the file joined so far; each line stays within the limit and every piece is named once, in order.
TEST(MergeScript, ALongJoinIsCutIntoCommandsThatAppend) {
  // 100 quoted names of about 186 bytes each come to some 18,600 bytes, more than two lines of
  // 8,191 can hold, so at least three Copy commands are needed.
  const std::string name(180, 'n');
  const std::string script = merge_script(name, 100);
  std::vector<std::string> copies;
  for (std::size_t at = 0; at < script.size();) {
    // find gives npos on the last line, which has no CRLF after it; min turns that into the end of
    // the script.
    const std::size_t end = std::min(script.find("\r\n", at), script.size());
    const std::string line = script.substr(at, end - at);
    EXPECT_LE(line.size() + 2, 8191u);
    if (line.starts_with("Copy /b ")) copies.push_back(line);
    at = end + 2;
  }
  ASSERT_GE(copies.size(), 3u);
  std::string all_pieces;
  const std::string quoted_name = "\"" + name + "\"";
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // Strips the 8-byte "Copy /b " prefix and the trailing space plus quoted target, leaving the
    // "+"-joined sources.
    std::string sources = copies[i].substr(8, copies[i].size() - 8 - quoted_name.size() - 1);
    EXPECT_TRUE(copies[i].ends_with(" " + quoted_name));
    if (i > 0) {
      // Each later command must name the file joined so far first, so its sources are added to
      // that file rather than replacing it.
      ASSERT_TRUE(sources.starts_with(quoted_name + "+")) << "appends to what was joined so far";
      sources = sources.substr(quoted_name.size());
    }
    all_pieces += sources;
  }
  std::string expected;
  // The pieces of every command, once the leading target is dropped, must join into one list
  // naming pieces 1 to 100 in order, each exactly once.
  for (int k = 1; k <= 100; ++k) expected += (k > 1 ? "+\"" : "\"") + name + "." + std::to_string(k) + "\"";
  EXPECT_EQ(all_pieces, expected);
  EXPECT_EQ(merge_script_name("film.avi"), "双击合并film.avi.bat");
  EXPECT_EQ(piece_name("film.avi", 12), "film.avi.12");
}

TEST(SplitInputs, RefusesIncompleteInputAndSourcesNoLargerThanOnePiece) {
  using R = SplitRefusal;
  struct Case {
    std::string_view source, folder, kilobytes;
    std::optional<std::int64_t> size;
    std::variant<std::int64_t, SplitRefusal> expected;
  };
  // The last column is the piece size in bytes, the typed kilobytes times 1024, or a refusal; the
  // size column is the source length, where nullopt stands for a size that could not be found.
  const Case cases[] = {
      {"D:\\a.bin", "D:", "200", 204'801, 204'800},
      {"D:\\a.bin", "D:", " 10240 ", 20'971'521, 10'485'760},
      // A typed piece size is read from its leading digits.
      {"D:\\a.bin", "D:", "12abc", 204'801, 12 * 1024},
      {"D:\\a.bin", "D:", "1.5", 204'801, 1024},
      {"D:\\a.bin", "D:", "200KB", 204'801, 204'800},
      {"D:\\a.bin", "D:", "+20 0", 204'801, 20 * 1024},
      {"D:\\a.bin", "D:", "\xA1\xA1" "007", 204'801, 7 * 1024},
      {"", "D:", "200", 204'801, R::incomplete},
      {"D:\\a.bin", "", "200", 204'801, R::incomplete},
      {"D:\\a.bin", "D:\\a.bin", "200", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "", 204'801, R::incomplete},
      // Typed piece sizes whose leading digits give no positive whole number.
      {"D:\\a.bin", "D:", "0", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "0.5", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "-200", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "abc", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "KB200", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", ".5", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "- 5", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "99999999999999999999", 204'801, R::incomplete},
      {"D:\\a.bin", "D:", "200", 204'800, R::too_small},
      {"D:\\a.bin", "D:", "200", std::nullopt, R::too_small},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_split_inputs(c.source, c.folder, c.kilobytes, c.size), c.expected)
        << c.source << " | " << c.folder << " | " << c.kilobytes;
  }
}

class SplitFile : public ::testing::Test {
protected:
  // Each test gets an empty "out" folder for split_file to write into.
  SplitFile() { std::filesystem::create_directory(folder_.file("out")); }
  std::variant<SplitDone, SplitFailure> split(platform::FileSystem& files, const std::string& name,
                                              std::int64_t piece) {
    return split_file(files, folder_.path(name), folder_.path("out"), piece);
  }
  std::string out(const std::string& name) const { return folder_.read("out/" + name); }

  test_support::TempFolder folder_{"quillet-split"};
  platform::LinuxFileSystem files_;
};

TEST_F(SplitFile, WritesPiecesThatJoinToTheSourceAndTheScript) {
  struct Case {
    std::size_t length;
    std::int64_t piece;
    std::vector<std::size_t> pieces;
  };
  // The third case is 2 × 10,485,760 + 1 bytes: the 1-byte remainder stays under 1e-7 of a piece,
  // so it joins the last piece, which grows to 10,485,761.
  const Case cases[] = {
      {1'024'000, 204'800, {204'800, 204'800, 204'800, 204'800, 204'800}},
      {1'024'001, 204'800, {204'800, 204'800, 204'800, 204'800, 204'800, 1}},
      {20'971'521, 10'485'760, {10'485'760, 10'485'761}},
      {10'485'761, 10'485'760, {10'485'761}},
  };
  for (const auto& c : cases) {
    // Emptied before each case so that pieces left by an earlier case cannot be mistaken for new
    // ones.
    std::filesystem::remove_all(folder_.file("out"));
    std::filesystem::create_directory(folder_.file("out"));
    const std::string source = pattern(c.length);
    folder_.write("a b&c%.bin", source);
    const auto result = split(files_, "a b&c%.bin", c.piece);
    ASSERT_TRUE(std::holds_alternative<SplitDone>(result)) << c.length;
    const auto& done = std::get<SplitDone>(result);
    ASSERT_EQ(done.pieces.size(), c.pieces.size()) << c.length;
    std::string joined;
    for (std::size_t n = 1; n <= c.pieces.size(); ++n) {
      EXPECT_EQ(done.pieces[n - 1], folder_.path("out/a b&c%.bin." + std::to_string(n)));
      const std::string piece = out("a b&c%.bin." + std::to_string(n));
      EXPECT_EQ(piece.size(), c.pieces[n - 1]) << c.length << " piece " << n;
      joined += piece;
    }
    // EXPECT_TRUE with == avoids gtest printing megabytes of both values when they differ.
    EXPECT_TRUE(joined == source) << c.length;
    // Nothing else: no further piece, no temporary file left over.
    EXPECT_EQ(folder_.names().count("out"), 1u);
    // The script is the one extra entry; any stray piece or temporary file would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.file("out")), {}),
              static_cast<std::ptrdiff_t>(c.pieces.size() + 1));
    EXPECT_EQ(done.script, folder_.path("out") + "/" + merge_script_name("a b&c%.bin"));
    EXPECT_EQ(folder_.read("out/" + script_file("a b&c%.bin")),
              merge_script("a b&c%.bin", static_cast<std::int64_t>(c.pieces.size())));
  }
}

TEST_F(SplitFile, ReplacesEarlierPiecesOfTheSameNames) {
  // The first older piece is longer than its replacement, so it must be cut, not merely
  // overwritten from the start; "s.bin.3" lies beyond the two new pieces.
  folder_.write("out/s.bin.1", "an older piece, longer than the new one will be");
  folder_.write("out/s.bin.3", "left alone");
  folder_.write("s.bin", "0123456789");
  // 10 bytes in pieces of 6 leave 4 over, far above 1e-7 of a piece, so two pieces are written.
  ASSERT_TRUE(std::holds_alternative<SplitDone>(split(files_, "s.bin", 6)));
  EXPECT_EQ(out("s.bin.1"), "012345");
  EXPECT_EQ(out("s.bin.2"), "6789");
  EXPECT_EQ(out("s.bin.3"), "left alone");
}

TEST_F(SplitFile, AFailureLeavesTheFolderAsItWas) {
  const std::string source = pattern(3000);
  // 3000 bytes in 1024-byte pieces give 1024, 1024 and 952, so "s.bin.3" is the last piece and
  // "s.bin.2" a middle one.
  folder_.write("s.bin", source);
  const auto out_holds = [&](std::set<std::string> expected) {
    std::set<std::string> seen;
    for (const auto& e : std::filesystem::directory_iterator(folder_.file("out"))) seen.insert(e.path().filename().string());
    EXPECT_EQ(seen, expected);
  };

  // The second piece's name is taken by a folder: it cannot be created.
  std::filesystem::create_directory(folder_.file("out/s.bin.2"));
  EXPECT_EQ(std::get<SplitFailure>(split(files_, "s.bin", 1024)), SplitFailure::create_piece);
  // Only the blocking folder remains: the first piece already written is removed again.
  out_holds({"s.bin.2"});
  std::filesystem::remove(folder_.file("out/s.bin.2"));
  std::filesystem::create_directory(folder_.file("out/s.bin.3"));
  EXPECT_EQ(std::get<SplitFailure>(split(files_, "s.bin", 1024)), SplitFailure::create_last_piece);
  out_holds({"s.bin.3"});
  std::filesystem::remove(folder_.file("out/s.bin.3"));

  // The script's name is taken by a folder.
  std::filesystem::create_directory(folder_.file("out/" + script_file("s.bin")));
  EXPECT_EQ(std::get<SplitFailure>(split(files_, "s.bin", 1024)), SplitFailure::write_script);
  out_holds({script_file("s.bin")});
  std::filesystem::remove(folder_.file("out/" + script_file("s.bin")));

  // An older second piece is read-only: it is not replaced, and the first piece goes back to
  // what it was.
  folder_.write("out/s.bin.1", "older first");
  folder_.write("out/s.bin.2", "older second");
  // Only the owner may read it, so it cannot be replaced; the first piece must go back to its
  // older contents.
  std::filesystem::permissions(folder_.file("out/s.bin.2"), std::filesystem::perms::owner_read);
  EXPECT_EQ(std::get<SplitFailure>(split(files_, "s.bin", 1024)), SplitFailure::create_piece);
  out_holds({"s.bin.1", "s.bin.2"});
  EXPECT_EQ(folder_.read("out/s.bin.1"), "older first");
  EXPECT_EQ(folder_.read("out/s.bin.2"), "older second");
  std::filesystem::remove(folder_.file("out/s.bin.1"));
  std::filesystem::remove(folder_.file("out/s.bin.2"));

  // An older piece goes to the Recycle Bin; when the bin takes nothing, nothing is replaced.
  test_support::RecycleBinFiles bin(files_, folder_.path("bin"));
  folder_.write("out/s.bin.1", "older first");
  folder_.write("out/s.bin.2", "older second");
  // While refusing, the bin takes nothing, so the older pieces stay and the split ends with
  // target_kept.
  bin.refuse(true);
  EXPECT_EQ(std::get<SplitFailure>(split(bin, "s.bin", 1024)), SplitFailure::target_kept);
  out_holds({"s.bin.1", "s.bin.2"});
  EXPECT_EQ(folder_.read("out/s.bin.2"), "older second");
  bin.refuse(false);
  ASSERT_TRUE(std::holds_alternative<SplitDone>(split(bin, "s.bin", 1024)));
  EXPECT_EQ(folder_.read("bin/s.bin.2"), "older second");
  // With the bin accepting, the older second piece ends up in "bin" and the new one holds source
  // bytes 1024 to 2047.
  EXPECT_EQ(folder_.read("out/s.bin.2"), source.substr(1024, 1024));
  // The folder is emptied so the fault cases that follow start from nothing.
  std::filesystem::remove_all(folder_.file("out"));
  std::filesystem::create_directory(folder_.file("out"));

  // The disk fills up during the second piece; a read error in the source.
  test_support::FaultyFiles failing(files_);
  failing.fail(test_support::FileOperation::write, 2, true);
  // A failed write must also remove the pieces already written, leaving "out" empty.
  EXPECT_EQ(std::get<SplitFailure>(split(failing, "s.bin", 1024)), SplitFailure::write_piece);
  out_holds({});
  failing.fail(test_support::FileOperation::read, 3, true);
  EXPECT_EQ(std::get<SplitFailure>(split(failing, "s.bin", 1024)), SplitFailure::read_source);
  out_holds({});

  // A missing source, a missing target folder.
  EXPECT_EQ(std::get<SplitFailure>(split(files_, "missing", 1024)), SplitFailure::open_source);
  // A target folder that does not exist shows up as the first piece failing to be created.
  EXPECT_EQ(std::get<SplitFailure>(split_file(files_, folder_.path("s.bin"), folder_.path("no/such"), 1024)),
            SplitFailure::create_piece);
}

}  // namespace
}  // namespace quillet::tools
