#include "pages/files/batch_job.h"

#include "format/passwords.h"
#include "format/strong_key_cache.h"
#include "log/log_batch.h"
#include "pages/files/batch_progress.h"
#include "pages/files/batch_row.h"
#include "pages/files/file_queue.h"
#include "platform/read_counting_file_system.h"
#include "platform/unsupported_names.h"
#include "settings/key_settings.h"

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

std::vector<QueuedFile> queued_files(platform::FileSystem& files, ui::ReportList& queue, int rows) {
  std::vector<QueuedFile> queued;
  for (int row = 0; row < rows; ++row) {
    std::string path = queue.cell(row, queue_column::path);
    // A name GBK cannot hold is never asked for.
    const std::int64_t bytes = platform::holds_unsupported_character(path) ? 0 : files.file_size(path).value_or(0);
    queued.push_back({std::move(path), row, bytes});
  }
  return queued;
}

std::int64_t total_bytes(const std::vector<QueuedFile>& queued) {
  std::int64_t total = 0;
  for (const auto& file : queued) total += file.bytes;
  return total;
}

}  // namespace

void run_batch_job(ui::Services& services, log::ActivityLog& log, const BatchControls& controls,
                   format::EncryptionFormat encryption_format, ui::JobScope& scope,
                   const std::function<void(const std::string&)>& remember_password) {
  const int rows = controls.queue.row_count();
  if (!format::passwords_agree(controls.password.text(), controls.repeat.text())) {
    services.boxes.inform(passwords_not_matching, Icon::warning);
    return;
  }

  const std::string key_seed = settings::key_texts_from(services.settings).key_seed;
  std::vector<QueuedFile> queued = queued_files(services.files, controls.queue, rows);
  BatchProgress progress(total_bytes(queued), [&scope](int percent) { scope.progress(percent); });
  platform::ReadCountingFileSystem files(services.files, [&progress](std::int64_t bytes) { progress.read(bytes); });
  QueuedFile* current = nullptr;
  // One cache for the whole job, so that a password is derived once for all its files.
  format::StrongKeyCache strong_keys;
  RowServices row_services{files, services.boxes, services.clock, key_seed, encryption_format, &strong_keys};
  // A status goes to the current file's row wherever it now is, and nowhere once it is removed.
  row_services.status = [&](std::string_view text) {
    const int row = controls.queue.set_cell_of(queue_column::path, current->path, current->row,
                                               queue_column::status, text);
    if (row >= 0) current->row = row;
  };
  row_services.step = [&](int index, int count, const std::string& input) {
    progress.start_step(index, count, files.file_size(input).value_or(0));
  };

  log::LogBatch log_lines(log);
  for (QueuedFile& file : queued) {
    // A file whose row was removed before its turn is not handled, nor one whose name GBK cannot
    // hold (its status says why).
    file.row = file.path.empty() ? -1 : controls.queue.find_row(queue_column::path, file.path, file.row);
    if (file.row < 0 || platform::holds_unsupported_character(file.path)) {
      progress.start_row(file.bytes);
      continue;
    }
    current = &file;
    progress.start_row(files.file_size(file.path).value_or(0));
    const std::string password = controls.password.text();
    const RowOutcome outcome = handle_row(row_services, file.path, password, controls.compress.checked());
    if (outcome.failed) scope.failed();
    if (outcome.encrypted() && remember_password) remember_password(password);
    if (!controls.no_log.checked()) log_lines.add(outcome.line, outcome.object);
    log_lines.file_done();
  }
  log_lines.write();
  progress.start_row(0);
  services.boxes.inform(batch_finished, Icon::information);
}

}  // namespace quillet::pages
