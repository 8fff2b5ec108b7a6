// The activity log's reading on arbitrary logs, and lines with arbitrary objects put on top of
// them. Each listed cell is one whole field: no separator or line end on a character boundary
// inside it. A filter lists some of the lines that "all" lists. A line "category|date|object|
// result" on top, its object as clean_object makes it, lists as one more row over the old rows
// unchanged: no object adds a field or a line, or hides the lines below it.
//
// The fuzz build keeps string literals in UTF-8, where the program's are GBK, so the date and the
// results are written here in GBK bytes rather than taken from the program.
#include "check.h"
#include "log/activity_log.h"
#include "log/log_view.h"
#include "text/gbk.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <string>
#include <vector>

namespace log = quillet::log;
namespace text = quillet::text;
using quillet::fuzz::require;

namespace {

using Cells = std::array<std::string, 3>;

std::vector<Cells> cells_of(const log::LogListing& listing) {
  std::vector<Cells> rows;
  for (int row = 0; row < listing.rows->row_count(); ++row) {
    rows.push_back({listing.rows->cell(row, 0), listing.rows->cell(row, 1), listing.rows->cell(row, 2)});
  }
  return rows;
}

std::vector<Cells> check_listing(const std::string& contents) {
  const auto all = log::list_log(contents, log::LogFilter::all);
  const auto rows = cells_of(all);
  require(rows.size() <= all.line_count, "no more rows than lines");
  for (const auto& cells : rows) {
    for (const auto& cell : cells) {
      require(!text::contains(cell, "|"), "a cell holds no separator");
      require(!text::contains(cell, "\r\n"), "a cell holds no line end");
    }
  }
  for (const auto filter : {log::LogFilter::files, log::LogFilter::texts, log::LogFilter::splits,
                            log::LogFilter::settings}) {
    const auto some = log::list_log(contents, filter);
    require(some.line_count == all.line_count, "every filter counts the same lines");
    // The filtered rows appear among all rows, in the same order.
    std::size_t at = 0;
    for (const auto& cells : cells_of(some)) {
      while (at < rows.size() && rows[at] != cells) ++at;
      require(at < rows.size(), "a filter lists only lines that all lists");
      ++at;
    }
  }
  return rows;
}

// A date as the program writes it, and results of each category.
constexpr std::string_view date = "2016\xC4\xEA" "11\xD4\xC2" "28\xC8\xD5";
constexpr std::array<std::string_view, 4> lines_on_top{
    "a|" "2016\xC4\xEA" "11\xD4\xC2" "28\xC8\xD5|%|\xBC\xD3\xC3\xDC\xB3\xC9\xB9\xA6",
    "b|" "2016\xC4\xEA" "11\xD4\xC2" "28\xC8\xD5|%|\xD2\xD1\xB3\xC9\xB9\xA6",
    "c|" "2016\xC4\xEA" "11\xD4\xC2" "28\xC8\xD5|%|\xB7\xD6\xB8\xEE\xCA\xA7\xB0\xDC",
    "d|" "2016\xC4\xEA" "11\xD4\xC2" "28\xC8\xD5|%|\xD2\xD1\xC9\xE8\xD6\xC3",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string_view pattern = input.PickValueInArray(lines_on_top);
  const std::string object = input.ConsumeRandomLengthString(300);
  const std::string old_log = input.ConsumeRemainingBytesAsString();
  (void)log::limit_from_text(object);

  const auto old_rows = check_listing(old_log);
  const std::size_t hole = pattern.find('%');
  const std::string cleaned = log::clean_object(object);
  const std::string new_log =
      std::string(pattern.substr(0, hole)) + cleaned + std::string(pattern.substr(hole + 1)) + "\r\n" + old_log;
  const auto new_rows = check_listing(new_log);
  require(log::list_log(new_log, log::LogFilter::all).line_count ==
              log::list_log(old_log, log::LogFilter::all).line_count + 1,
          "one more line");
  require(!new_rows.empty(), "the new line is listed");
  require(new_rows[0] == Cells{std::string(date), cleaned, std::string(pattern.substr(pattern.rfind('|') + 1))},
          "the new line lists its date, cleaned object and result");
  require(std::vector<Cells>(new_rows.begin() + 1, new_rows.end()) == old_rows, "the old lines list as before");
  return 0;
}
