#include "cli/print_line.h"

#include "cli/interruption.h"
#include "cli/terminal_text.h"

namespace quillet::cli {

void print_line(std::ostream& out, std::string_view gbk_line) {
  // A line the terminal cannot show goes out as GBK rather than not at all.
  const auto shown = gbk_to_terminal(gbk_line);
  out << "quillet: " << (shown ? std::string_view(*shown) : gbk_line) << '\n' << std::flush;
  if (!out) end_if_reader_gone();
}

}  // namespace quillet::cli
