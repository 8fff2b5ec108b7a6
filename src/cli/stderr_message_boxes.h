// Message boxes of the command line: each message is a line on standard error in the
// terminal's encoding. Nobody is there to answer, so a question counts as cancelled.
#pragma once

#include "ui/message_boxes.h"

#include <ostream>

namespace quillet::cli {

class StderrMessageBoxes final : public platform::MessageBoxes {
public:
  explicit StderrMessageBoxes(std::ostream& out) : out_(out) {}
  platform::Answer show(std::string_view text, std::string_view caption, platform::Icon icon,
                        platform::Buttons buttons) override;

private:
  std::ostream& out_;
};

// Writes one GBK line to out in the terminal's encoding, prefixed "quillet: ".
void print_line(std::ostream& out, std::string_view gbk_line);

}  // namespace quillet::cli
