// Every write path of the core under injected file system faults: the file cipher on its own, the
// batch job's four kinds of row through the file page, and the text page's save.
#include "format/file_cipher.h"
#include "pages/files/file_messages.h"
#include "pages/files/file_page.h"
#include "pages/text/text_page.h"
#include "crypto/key_texts.h"
#include "support/fake_services.h"
#include "support/fault_matrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillet::pages {
namespace {

using test_support::FaultPath;
using test_support::run_fault_matrix;

const std::string finished = "所有操作已经完成，请查看状态一栏的提示。";

// A few kilobytes that compress well, in one chunk.
std::string plain_text() {
  std::string text;
  for (int i = 0; text.size() < 5000; ++i) text += "line " + std::to_string(i) + " of a small report\r\n";
  return text;
}

// Services over the faulty files; every other service faked.
struct FaultyServices {
  test_support::FakeServices fake;
  test_support::FaultyFiles files{fake.files};
  ui::Services services = fake.with({.files = &files});
  log::ActivityLog log{files, fake.clock, fake.folders.program_folder()};

  std::string path(const std::string& name) const { return (fake.root / name).string(); }
  void write(const std::string& name, const std::string& bytes) const { fake.folder.write(name, bytes); }
  // Each run starts from the same files: the log with its one line, and those given.
  void reset(const std::vector<std::pair<std::string, std::string>>& contents) {
    for (const auto& entry : std::filesystem::directory_iterator(fake.root)) {
      const auto name = entry.path().filename();
      if (name != "program" && name != "temp" && name != "desktop") std::filesystem::remove_all(entry.path());
    }
    write("program/remenber.log", "4|2016年11月28日|创建日志文件|已成功\r\n");
    for (const auto& [name, bytes] : contents) write(name, bytes);
    fake.boxes.clear();
  }
};

// The file page on a window of its own over the services, with one file queued and "pw" typed.
struct QueuedFile {
  QueuedFile(FaultyServices& s, const std::string& name, bool compress)
      : window(s.fake.toolkit.create_window({})),
        fake(static_cast<ui::FakeWindow&>(*window)),
        page(s.services, s.log, window->add_page_area({0, 0, 900, 440}, {"0", "1"}).page(1),
             {*window, overlay, queued, format}) {
    page.add_dropped(s.path(name));
    if (compress) fake.find("加密前压缩文件").click();
    fake.find("file_password").type("pw");
    fake.find("file_password_repeat").type("pw");
  }
  // Runs the batch job; the row's status afterwards.
  std::string run() {
    fake.find("开始加解密").click();
    return fake.find_list("file_queue").cell(0, queue_column::status);
  }

  std::unique_ptr<ui::Window> window;
  ui::FakeWindow& fake;
  ui::BusyOverlay overlay;
  std::set<std::string> queued;
  settings::EncryptionFormatChoice format;
  FilePage page;
};

// The encrypted form of plain_text() under "pw", plain or compressed, as the batch job makes it.
std::string encrypted_by_the_job(bool compress) {
  FaultyServices s;
  s.reset({{"a.txt", plain_text()}});
  QueuedFile queued(s, "a.txt", compress);
  EXPECT_EQ(queued.run(), "加密成功");
  return s.fake.folder.read(compress ? "a.txt.nez" : "a.txt.nef");
}

TEST(WriteFaults, TheFileCipherLosesNothing) {
  const std::string encrypted = encrypted_by_the_job(false);  // before s, which shares its folder
  FaultyServices s;
  const std::string seed = crypto::default_key_texts().key_seed;
  const format::FileCipherServices cipher{s.files, seed};
  std::optional<format::FileActionFailure> failure;

  const auto encrypting = run_fault_matrix(
      s.files, {.root = s.fake.root,
                .log = "",
                .prepare = [&] { s.reset({{"a.txt", plain_text()}, {"a.txt.nef", "an older encryption"}}); },
                .run =
                    [&] {
                      failure.reset();
                      const auto why = format::encrypt_file(cipher, s.path("a.txt"), s.path("a.txt.nef"), "pw");
                      if (why) failure = *why;
                      return !why;
                    },
                // Every failure of an encryption has its message.
                .check = [&](bool ok) { EXPECT_TRUE(ok || failure_message(*failure).has_value()); }});
  const auto decrypting = run_fault_matrix(
      s.files, {.root = s.fake.root,
                .log = "",
                .prepare = [&] { s.reset({{"a.txt.nef", encrypted}, {"a.txt", "an older decryption"}}); },
                .run =
                    [&]() -> bool {
                      const auto check = format::check_file_password(cipher, s.path("a.txt.nef"), "pw");
                      if (std::holds_alternative<format::PasswordCheckFailure>(check)) return false;
                      return !format::decrypt_file(cipher, s.path("a.txt.nef"), s.path("a.txt"), "pw", std::get<int>(check));
                    }});
  EXPECT_GT(encrypting.failed, 0);
  EXPECT_GT(decrypting.failed, 0);
  RecordProperty("runs", encrypting.runs + decrypting.runs);
}

// One row of the batch job: the file queued, with an older output beside it.
enum class Source { plain, nef, nez };
struct BatchCase {
  std::string name;
  bool compress;
  Source source;
};

std::vector<std::pair<std::string, std::string>> batch_files(const BatchCase& c) {
  switch (c.source) {
    case Source::plain: return {{"a.txt", plain_text()}, {c.compress ? "a.txt.nez" : "a.txt.nef", "older"}};
    case Source::nef: return {{"a.txt.nef", encrypted_by_the_job(false)}, {"a.txt", "older"}};
    case Source::nez: return {{"a.txt.nez", encrypted_by_the_job(true)}, {"a.txt", "older"}};
  }
  return {};
}

class BatchJobFaults : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchJobFaults, ARowLosesNothing) {
  const BatchCase& c = GetParam();
  const auto files = batch_files(c);
  FaultyServices s;
  s.reset(files);
  QueuedFile queued(s, files.front().first, c.compress);

  const auto size = run_fault_matrix(
      s.files,
      {.root = s.fake.root,
       .log = "program/remenber.log",
       .prepare = [&] { s.reset(files); },
       .run =
           [&] {
             const std::string status = queued.run();
             return status == "加密成功" || status == "解密成功" || status == "解压成功";
           },
       .check = [&](bool ok) {
         auto texts = s.fake.boxes.texts();
         ASSERT_FALSE(texts.empty());
         EXPECT_EQ(texts.back(), finished);
         texts.pop_back();
         // A failed compression, and a decrypted piece that could not be written, show only their
         // status; every other failure one clear message.
         EXPECT_TRUE(ok ? texts.empty() : texts.size() <= 1) << testing::PrintToString(texts);
         EXPECT_TRUE(queued.fake.find("开始加解密").enabled());
       }});
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfRow, BatchJobFaults,
    testing::Values(BatchCase{"Encrypt", false, Source::plain}, BatchCase{"CompressAndEncrypt", true, Source::plain},
                    BatchCase{"Decrypt", false, Source::nef}, BatchCase{"DecryptAndUnpack", false, Source::nez}),
    [](const testing::TestParamInfo<BatchCase>& row) { return row.param.name; });

TEST(WriteFaults, TheTextPageSavesWholeOrNotAtAll) {
  FaultyServices s;
  ui::FakeContainer page;
  settings::EncryptionFormatChoice format;
  TextPage text_page(s.services, s.log, page, {format});
  ui::FakeControl* editor = nullptr;
  for (ui::FakeControl* control : page.controls()) {
    if (control->name() == "text_editor") editor = control;
  }
  ASSERT_NE(editor, nullptr);
  editor->type(plain_text());
  const auto save = [&] {
    for (ui::FakeControl* control : page.controls()) {
      if (control->text() == "保存文件") control->click();
    }
  };
  const auto size = run_fault_matrix(
      s.files, {.root = s.fake.root,
                .log = "",
                .prepare =
                    [&] {
                      s.reset({{"note.txt", "an older note"}});
                      s.fake.dialogs.choose_next(s.path("note.txt"));
                    },
                .run =
                    [&] {
                      save();
                      return s.fake.boxes.texts().empty();
                    },
                .check = [&](bool ok) {
                  EXPECT_EQ(s.fake.boxes.texts().size(), ok ? 0u : 1u);
                }});
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

}  // namespace
}  // namespace quillet::pages
