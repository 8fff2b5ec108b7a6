// Standard input, output and error as the tool finds them, and the last check of standard output.
#pragma once

namespace quillet::cli {

// A standard stream the tool was started without (closed, as by ">&-") keeps its number taken, by
// the null device opened the other way round: a file the tool opens never takes its place, and a
// write to a closed standard output fails as it should.
void hold_closed_standard_streams();

// Whether standard error is a terminal (progress is shown there then), and standard output.
[[nodiscard]] bool standard_error_is_terminal();
[[nodiscard]] bool standard_output_is_terminal();

// Flushes and closes standard output; false when anything written could not be written. A
// standard output that was never written to may be closed.
[[nodiscard]] bool close_standard_output();

}  // namespace quillet::cli
