// The batch file job: works through the file queue from top to bottom with one password, handles
// every row (batch_row.h), shows each row's progress and result in its status column, and writes
// one activity-log line per file.
#pragma once

#include "format/encryption_format.h"
#include "log/activity_log.h"
#include "ui/jobs.h"
#include "ui/services.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillet::pages {

inline constexpr std::string_view passwords_not_matching = "您的密码没有输入，或者两次的输入不一致，请检查！";
inline constexpr std::string_view batch_finished = "所有操作已经完成，请查看状态一栏的提示。";

// The controls of the file page that the job reads and writes, and the window whose timer writes
// the rows' statuses while it runs.
struct BatchControls {
  ui::Window& window;
  ui::ReportList& queue;
  ui::Control& password;
  ui::Control& repeat;
  ui::Control& no_log;
  ui::Control& compress;
};

// Runs the whole job on the calling thread (the job's worker thread), under scope, which hears its
// progress; every file it encrypts gets encryption_format. remember_password gets the password after
// every successful encryption, before the row's log line.
void run_batch_job(ui::Services& services, log::ActivityLog& log, const BatchControls& controls,
                   format::EncryptionFormat encryption_format, ui::JobScope& scope,
                   const std::function<void(const std::string& password)>& remember_password);

}  // namespace quillet::pages
