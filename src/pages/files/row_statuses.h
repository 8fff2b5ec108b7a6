// The statuses the batch file job gives its rows, gathered on the job's thread and written into
// the queue together on the window's thread: a job of many small files would otherwise wait for a
// trip to the window for every status, and the list would be drawn for every one. Of the statuses
// a row gets before the next write, only the last is written; the writes come a few times a
// second while the job runs (write_interval_ms), and whenever the job itself goes to the window.
#pragma once

#include "ui/widgets.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::pages {

class RowStatuses {
public:
  static constexpr int write_interval_ms = 100;

  // key_column holds each row's key (its path), status_column the texts.
  RowStatuses(ui::ReportList& list, int key_column, int status_column);

  // The row keyed key, last seen at row last_seen, is to show text. From any thread.
  void show(std::string_view key, int last_seen, std::string_view text);

  // Writes what is gathered, in the order the rows first got it, each into the row of its key
  // wherever that row now is (a row removed meanwhile takes its status with it). On the window's
  // thread, or inside a trip there; the rows cannot change meanwhile.
  void write();

private:
  struct Pending {
    std::string key;
    int last_seen;
    std::string text;
  };

  ui::ReportList& list_;
  int key_column_;
  int status_column_;
  std::mutex mutex_;
  std::vector<Pending> pending_;
};

}  // namespace quillet::pages
