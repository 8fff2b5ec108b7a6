#include "pages/files/batch_job.h"

#include "format/passwords.h"
#include "format/strong_key_cache.h"
#include "log/log_batch.h"
#include "pages/files/batch_progress.h"
#include "pages/files/batch_row.h"
#include "pages/files/file_queue.h"
#include "pages/files/row_statuses.h"
#include "platform/read_counting_file_system.h"
#include "platform/unsupported_names.h"
#include "settings/key_settings.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace quillet::pages {
namespace {

using ui::Icon;

// A file of the queue as the job starts, and where its row was last seen. The path is the row's
// key: the queue path set holds no path twice. Rows move up as rows above them are removed, so
// each is looked for again whenever the job needs it.
struct QueuedFile {
  std::string path;
  int row;
  std::int64_t bytes;  // its size as the job starts
};

// The files of the queue's first rows. Their paths are read a few hundred rows to a trip to the
// window: one trip per row would take seconds for a long queue, and one for all of them would
// hold the window up as long.
std::vector<QueuedFile> queued_files(ui::Services& services, ui::ReportList& queue, int rows) {
  constexpr int rows_per_trip = 200;
  std::vector<QueuedFile> queued;
  for (int first = 0; first < rows; first += rows_per_trip) {
    services.toolkit.run_together([&] {
      for (int row = first; row < std::min(rows, first + rows_per_trip); ++row) {
        queued.push_back({queue.cell(row, queue_column::path), row, 0});
      }
    });
  }
  for (QueuedFile& file : queued) {
    // A name GBK cannot hold is never asked for.
    if (!platform::holds_unsupported_character(file.path)) file.bytes = services.files.file_size(file.path).value_or(0);
  }
  return queued;
}

std::int64_t total_bytes(const std::vector<QueuedFile>& queued) {
  std::int64_t total = 0;
  for (const auto& file : queued) total += file.bytes;
  return total;
}

// Writes the statuses of the job's rows on the window's timer while it lives. The timer holds a
// share of them and stops at its first tick after this is gone.
class StatusTimer {
public:
  StatusTimer(ui::Window& window, ui::ReportList& queue) : shared_(std::make_shared<Shared>(queue)) {
    tick_after_interval(window, shared_);
  }
  ~StatusTimer() { shared_->over = true; }
  StatusTimer(const StatusTimer&) = delete;
  StatusTimer& operator=(const StatusTimer&) = delete;

  [[nodiscard]] RowStatuses& rows() { return shared_->rows; }

private:
  struct Shared {
    explicit Shared(ui::ReportList& queue) : rows(queue, queue_column::path, queue_column::status) {}
    RowStatuses rows;
    std::atomic<bool> over = false;
  };

  static void tick_after_interval(ui::Window& window, const std::shared_ptr<Shared>& shared) {
    window.after(RowStatuses::write_interval_ms, [&window, shared] {
      if (shared->over) return;
      shared->rows.write();
      tick_after_interval(window, shared);
    });
  }

  std::shared_ptr<Shared> shared_;
};

// What the job reads of the page between two rows, in one trip to the window: the no-log box for
// the line of the row just done, then the next row, where it now is, and the password and compress
// boxes for it. The statuses are left to the timer, which draws the list a few times a second
// rather than once per row; after the last row (next is nullptr) they are written at once.
struct BetweenRows {
  bool no_log = false;
  int row = -1;
  std::string password;
  bool compress = false;
};

BetweenRows between_rows(ui::Services& services, const BatchControls& controls, RowStatuses& statuses,
                         const QueuedFile* next) {
  BetweenRows read;
  services.toolkit.run_together([&] {
    read.no_log = controls.no_log.checked();
    if (!next) statuses.write();
    // A file whose row was removed before its turn is not handled.
    if (!next || next->path.empty()) return;
    read.row = controls.queue.find_row(queue_column::path, next->path, next->row);
    if (read.row < 0) return;
    read.password = controls.password.text();
    read.compress = controls.compress.checked();
  });
  return read;
}

}  // namespace

void run_batch_job(ui::Services& services, log::ActivityLog& log, const BatchControls& controls,
                   format::EncryptionFormat encryption_format, ui::JobScope& scope,
                   const std::function<void(const std::string&)>& remember_password) {
  int rows = 0;
  bool agree = false;
  services.toolkit.run_together([&] {
    rows = controls.queue.row_count();
    agree = format::passwords_agree(controls.password.text(), controls.repeat.text());
  });
  if (!agree) {
    services.boxes.inform(passwords_not_matching, Icon::warning);
    return;
  }

  const std::string key_seed = settings::key_texts_from(services.settings).key_seed;
  std::vector<QueuedFile> queued = queued_files(services, controls.queue, rows);
  BatchProgress progress(total_bytes(queued), [&scope](int percent) { scope.progress(percent); });
  platform::ReadCountingFileSystem files(services.files, [&progress](std::int64_t bytes) { progress.read(bytes); });
  QueuedFile* current = nullptr;
  // One cache for the whole job, so that a password is derived once for all its files.
  format::StrongKeyCache strong_keys;
  RowServices row_services{files, services.boxes, services.clock, key_seed, encryption_format, &strong_keys};
  // A status goes to the current file's row wherever it is when it is written, and nowhere once
  // the row is removed.
  StatusTimer statuses(controls.window, controls.queue);
  row_services.status = [&](std::string_view text) { statuses.rows().show(current->path, current->row, text); };
  row_services.step = [&](int index, int count, const std::string& input) {
    progress.start_step(index, count, files.file_size(input).value_or(0));
  };

  log::LogBatch log_lines(log);
  // The line of the row just done waits for the next trip to the window, which reads the no-log box.
  std::optional<RowOutcome> unlogged;
  const auto log_row = [&](const BetweenRows& read) {
    if (unlogged && !read.no_log) log_lines.add(unlogged->line, unlogged->object);
    if (unlogged) log_lines.file_done();
    unlogged.reset();
  };
  for (QueuedFile& file : queued) {
    const BetweenRows read = between_rows(services, controls, statuses.rows(), &file);
    log_row(read);
    file.row = read.row;
    // Nor is a file whose name GBK cannot hold (its status says why).
    if (file.row < 0 || platform::holds_unsupported_character(file.path)) {
      progress.start_row(file.bytes);
      continue;
    }
    current = &file;
    progress.start_row(files.file_size(file.path).value_or(0));
    unlogged = handle_row(row_services, file.path, read.password, read.compress);
    if (unlogged->failed) scope.failed();
    if (unlogged->encrypted() && remember_password) remember_password(read.password);
  }
  log_row(between_rows(services, controls, statuses.rows(), nullptr));
  log_lines.write();
  progress.start_row(0);
  services.boxes.inform(batch_finished, Icon::information);
}

}  // namespace quillet::pages
