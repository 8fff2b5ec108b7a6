/*
 * Tests ActivityLog on real files in a temporary folder, with a fake clock for the dates. Each
 * line is code|date|object|outcome with CR LF; inserts go to the top, and a rewrite replaces the
 * whole file by one maintenance line. LogBatch collects a job's lines and flushes them newest
 * first, driven by a time function the test controls, and again from its destructor. Objects are
 * cleaned so separators, breaks, zero bytes and stray GBK lead bytes cannot add fields or lines.
 * Further tests cover a file of about 3 MB and eight threads inserting at once.
 */
#include "log/activity_log.h"
#include "log/log_batch.h"
#include "support/fake_clock.h"
#include "platform/linux/linux_file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillet::log {
namespace {

class ActivityLogTest : public ::testing::Test {
protected:
  std::string contents() const { return folder_.read("remenber.log"); }

  test_support::TempFolder folder_{"quillet-log"};
  platform::LinuxFileSystem files_;
  platform::FakeClock clock_;
  // Declared last because it takes files_, clock_ and the folder path, which must already exist.
  ActivityLog log_{files_, clock_, folder_.root().string()};
};

TEST_F(ActivityLogTest, NewestLineFirstWithTheDateWithoutLeadingZeros) {
  ASSERT_TRUE(log_.rewrite_log_file(lines::log_created));
  // The creation line carries the date the fake clock had before this assignment. Month 3 and day
  // 5 appear as "3月5日", with no leading zeros.
  clock_.time = {2017, 3, 5, 0, 0, 0};
  log_.insert_log_line(lines::file_encrypted, "D:\\docs\\plan.doc");
  log_.insert_log_line(lines::save_page_on);
  EXPECT_EQ(contents(),
            "d|2017年3月5日|退出时记住当前选项卡|已选中\r\n"
            "a|2017年3月5日|D:\\docs\\plan.doc|加密成功\r\n"
            "4|2016年11月28日|创建日志文件|已成功\r\n");
}

// A job's lines reach the log together, at most once per interval and when the job ends, in the
// order single insertions would have given.
TEST_F(ActivityLogTest, ABatchWritesItsLinesNewestFirstAtMostOncePerInterval) {
  ASSERT_TRUE(log_.rewrite_log_file(lines::log_created));
  const std::string created = contents();
  long long now = 0;
  {
    // now is the batch's time source. The first write comes when now reaches 1000 after starting
    // at 0: nothing at 999, both lines at 1000.
    LogBatch batch(log_, [&now] { return now; });
    batch.add(lines::file_encrypted, "1.doc");
    batch.file_done();
    batch.add(lines::file_encrypted, "2.doc");
    now += 999;
    batch.file_done();
    EXPECT_EQ(contents(), created);  // nothing written within the interval
    now += 1;
    batch.file_done();
    EXPECT_EQ(contents(),
              "a|2016年11月28日|2.doc|加密成功\r\n"
              "a|2016年11月28日|1.doc|加密成功\r\n" + created);
    // 3.doc comes 500 after the last write, inside the interval, so only the batch's destructor at
    // the end of the block writes it.
    batch.add(lines::file_encrypted, "3.doc");
    now += 500;
    batch.file_done();
  }
  // The job's end writes what is left.
  EXPECT_EQ(contents(),
            "a|2016年11月28日|3.doc|加密成功\r\n"
            "a|2016年11月28日|2.doc|加密成功\r\n"
            "a|2016年11月28日|1.doc|加密成功\r\n" + created);
}

TEST_F(ActivityLogTest, AMissingLogIsNotCreatedAndTheLineIsDropped) {
  // Without a prior rewrite there is no file; the insert neither creates it nor keeps the line.
  log_.insert_log_line(lines::text_done, text_object(lines::text_encrypted_action, "hello"));
  EXPECT_FALSE(log_.exists());
}

TEST_F(ActivityLogTest, RewriteReplacesEverythingByOneMaintenanceLine) {
  folder_.write("remenber.log", "a|x|y|z\r\nb|x|y|z\r\n");
  ASSERT_TRUE(log_.rewrite_log_file(lines::log_cleared));
  EXPECT_EQ(contents(), "4|2016年11月28日|清理日志文件|已成功\r\n");
}

TEST(LogObjects, SeparatorsAndLineBreaksCannotForgeFieldsOrLines) {
  // Each "|", CR and LF becomes a space, so "\r\n" gives two spaces.
  EXPECT_EQ(clean_object("ab|cd\r\nd|x"), "ab cd  d x");
  // The trail byte of a double-byte character may be "|" (0x7C): it stays.
  EXPECT_EQ(clean_object("\x81\x7C"), "\x81\x7C");
  // A lead byte alone at the end would swallow the field separator.
  EXPECT_EQ(clean_object("abc\x81"), "abc ");
  // Nor may it hide a line break, and a zero byte would end the log for its reader.
  EXPECT_EQ(clean_object("\x81\r\nx"), "   x");
  // The zero byte becomes a space, so the three-byte view gives "a b".
  EXPECT_EQ(clean_object(std::string_view("a\0b", 3)), "a b");
  // At most 12 bytes are kept, then "..." is added. "ab" is shorter and still gets the "...".
  EXPECT_EQ(text_object(lines::text_encrypted_action, "0123456789abcdef"), "加密文本\"0123456789ab...\"");
  EXPECT_EQ(text_object(lines::text_decrypted_action, "ab"), "解密文本\"ab...\"");
}

TEST_F(ActivityLogTest, AForgedObjectStaysOneLineOfFourFields) {
  ASSERT_TRUE(log_.rewrite_log_file(lines::log_created));
  // Cleaning comes before the cut: "ab|cd\r\n4|x|y|z" becomes "ab cd  4 x y z", then its first 12
  // bytes "ab cd  4 x y".
  log_.insert_log_line(lines::text_done, text_object(lines::text_encrypted_action, "ab|cd\r\n4|x|y|z"));
  EXPECT_EQ(contents(),
            "b|2016年11月28日|加密文本\"ab cd  4 x y...\"|已成功\r\n"
            "4|2016年11月28日|创建日志文件|已成功\r\n");
}

TEST_F(ActivityLogTest, AnInsertionKeepsALargeLogWholeBelowTheNewLine) {
  std::string big;
  // Lines are added until the text passes 3,000,000 bytes, so an insert must carry all of it below
  // the new line.
  for (int i = 0; big.size() < 3'000'000; ++i) big += "a|2016年1月1日|D:\\文件\\" + std::to_string(i) + ".doc|加密成功\r\n";
  folder_.write("remenber.log", big);
  log_.insert_log_line(lines::split_failed, "E:\\film.avi");
  const std::string after = contents();
  const std::string line = "c|2016年11月28日|E:\\film.avi|分割失败\r\n";
  // The exact size shows no byte of the old log was lost or added.
  ASSERT_EQ(after.size(), line.size() + big.size());
  EXPECT_EQ(after.substr(0, line.size()), line);
  EXPECT_TRUE(after.compare(line.size(), std::string::npos, big) == 0);
  // Pre-filled so the check shows read_log_file replaces the string's content rather than
  // appending.
  std::string read = "left from before";
  ASSERT_TRUE(log_.read_log_file(read));
  EXPECT_EQ(read, after);
}

TEST_F(ActivityLogTest, WritersThatFinishTogetherAllKeepTheirLines) {
  ASSERT_TRUE(log_.rewrite_log_file(lines::log_created));
  constexpr int writers = 8;
  constexpr int lines_each = 25;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([this, w] {
      for (int i = 0; i < lines_each; ++i) log_.insert_log_line(lines::split_done, std::to_string(w));
    });
  }
  for (auto& t : threads) t.join();
  const std::string all = contents();
  std::size_t count = 0;
  for (std::size_t at = all.find("\r\n"); at != std::string::npos; at = all.find("\r\n", at + 2)) ++count;
  // 8 writers times 25 lines is 200, plus the creation line, gives 201 line ends.
  EXPECT_EQ(count, writers * lines_each + 1u);
  // A single entry in the folder means no temporary file is left after the concurrent inserts.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.root()), {}), 1) << "no temporary left";
}

}  // namespace
}  // namespace quillet::log
