// Writing and extracting an archive under injected file system faults.
#include "platform/linux/linux_file_system.h"
#include "support/fault_matrix.h"
#include "support/temp_folder.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

#include <gtest/gtest.h>

namespace quillet::zip {
namespace {

// The same fixed modification time is used for every entry written here.
constexpr platform::LocalTime when{2016, 11, 28, 9, 30, 12};

// CRLF lines until the text reaches 5000 bytes; the line that crosses the mark is kept whole, so
// the size ends a little over 5000.
std::string report() {
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += "line " + std::to_string(i) + " of a small report\r\n";
  return text;
}

TEST(WriteFaults, AnArchiveAndItsExtractionAreWholeOrAbsent) {
  test_support::TempFolder folder("quillet-zip-faults");
  platform::LinuxFileSystem real;
  test_support::FaultyFiles files(real);
  folder.write("a.txt", report());
  // The reference archive is made on the real file system, without faults; its bytes are what
  // every extraction run starts from.
  ASSERT_EQ(write_single_file_archive(real, folder.path("a.txt"), folder.path("a.zip"), "a.txt", when), WriteResult::ok);
  const std::string archive = folder.read("a.zip");

  const auto writing = test_support::run_fault_matrix(
      files, {.root = folder.root(),
              .log = "",
              .prepare =
                  [&] {
                    // Each writing run starts from the same folder: the source, and an older
                    // archive already at the target path.
                    test_support::empty_folder(folder.root());
                    folder.write("a.txt", report());
                    folder.write("a.zip", "an older archive");
                  },
              .run = [&] {
                return write_single_file_archive(files, folder.path("a.txt"), folder.path("a.zip"), "a.txt", when) ==
                       WriteResult::ok;
              }});
  const auto extracting = test_support::run_fault_matrix(
      files, {.root = folder.root(),
              .log = "",
              .prepare =
                  [&] {
                    test_support::empty_folder(folder.root());
                    // The output folder already holds an older a.txt, which the extraction would
                    // replace.
                    std::filesystem::create_directories(folder.file("out"));
                    folder.write("a.zip", archive);
                    folder.write("out/a.txt", "an older a.txt");
                  },
              .run = [&] { return extract_all(files, folder.path("a.zip"), folder.path("out")) == ExtractResult::ok; }});
  // Each operation must fail under at least one injected fault; otherwise the matrix exercised no
  // failure path.
  EXPECT_GT(writing.failed, 0);
  EXPECT_GT(extracting.failed, 0);
  // Records the total number of runs of both matrices as a property in the test report.
  RecordProperty("runs", writing.runs + extracting.runs);
}

}  // namespace
}  // namespace quillet::zip
