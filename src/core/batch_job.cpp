/*
 * Runs the batch file job over the rows of the queue list. It first checks that the two password
 * fields match, then totals the sizes of the queued files for the progress bar. It wraps the file
 * system so that every read moves the progress on. Each row then goes to handle_row, which writes
 * its status into that row through row_services. After each row the password may be remembered and
 * a log line written.
 */
#include "core/batch_job.h"

#include "core/batch_progress.h"
#include "core/batch_row.h"
#include "core/file_queue.h"
#include "platform/unsupported_names.h"
#include "settings/key_settings.h"

#include <vector>

namespace quillet::core {
namespace {

using platform::Icon;

// The bytes of every file in the queue as the job starts. A name GBK cannot hold is never asked for.
std::int64_t batch_bytes(platform::FileSystem& files, ui::ReportList& queue, int rows) {
  // Files whose size cannot be read count as 0 bytes, so a missing file never stops the job from
  // starting.
  std::int64_t total = 0;
  for (int row = 0; row < rows; ++row) {
    const std::string path = queue.cell(row, queue_column::path);
    // The job loop skips the same rows, so the total holds only bytes that will really be read.
    if (!platform::holds_unsupported_character(path)) total += files.file_size(path).value_or(0);
  }
  return total;
}

}  // namespace

void run_batch_job(platform::Services& services, log::ActivityLog& log, const BatchControls& controls,
                   const std::function<void(const std::string&)>& remember_password) {
  // The scope lasts until the function returns, including the early return for mismatched
  // passwords.
  const ui::JobScope scope({&controls.start}, &controls.overlay);
  const int rows = controls.queue.row_count();
  {
    const std::string password = controls.password.text();
    // An empty password or empty repeat field is refused even when both match.
    if (password.empty() || controls.repeat.text().empty() || password != controls.repeat.text()) {
      services.boxes.inform(passwords_not_matching, Icon::warning);
      return;
    }
  }

  const std::string key_seed = settings::key_texts_from(services.settings).key_seed;
  // The total is fixed here, so rows added after the job starts are not counted in it.
  BatchProgress progress(batch_bytes(services.files, controls.queue, rows),
                         [&scope](int percent) { scope.progress(percent); });
  ReadCountingFileSystem files(services.files, [&progress](std::int64_t bytes) { progress.read(bytes); });
  // row is declared before the lambdas because the status lambda captures it by reference, so each
  // status write lands on the row the loop is on.
  int row = 0;
  RowServices row_services{files, services.boxes, services.clock, key_seed};
  // Each status text from handle_row is written into the status column of the current row.
  row_services.status = [&](std::string_view text) { controls.queue.set_cell(row, queue_column::status, text); };
  row_services.step = [&](int index, int count, const std::string& input) {
    progress.start_step(index, count, files.file_size(input).value_or(0));
  };

  for (; row < rows; ++row) {
    // Rows removed while the job runs end it at the last row that is still there.
    const std::string path = controls.queue.cell(row, queue_column::path);
    // The row count is read again each time, because rows can be removed while the job runs.
    if (path.empty() || row >= controls.queue.row_count()) break;
    if (platform::holds_unsupported_character(path)) continue;  // its status says why
    progress.start_row(files.file_size(path).value_or(0));
    // The password is read afresh for each row, so a change made during the job applies to the
    // rows after it.
    const std::string password = controls.password.text();
    const RowOutcome outcome = handle_row(row_services, path, password, controls.compress.checked());
    // The password is only remembered after an encryption, and only when a callback was given.
    if (outcome.encrypted() && remember_password) remember_password(password);
    if (!controls.no_log.checked()) log.insert_log_line(outcome.line, outcome.object);
  }
  // Starting an empty row marks the last real row as done, so the bar can reach its end.
  progress.start_row(0);
  services.boxes.inform(batch_finished, Icon::information);
}

}  // namespace quillet::core
