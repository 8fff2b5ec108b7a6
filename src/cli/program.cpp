/*
 * Turns the arguments into an exit status. A first argument naming a tool command goes to that
 * command. Anything else is parsed as options and ends in a usage message, help, the version text
 * or a command run. Each path that reaches the end flushes context.out, and a failed flush turns
 * the status into exit_failure whatever the command returned.
 */
#include "cli/program.h"

#include "cli/print_line.h"
#include "cli/tool_commands.h"
#include "crypto/des_ecb.h"

#include <gcrypt.h>
#include <quillet_version.h>
#include <zlib.h>

#include <ostream>
#include <variant>

namespace quillet::cli {
namespace {

std::string_view engine_name(crypto::DesEngine engine) {
  switch (engine) {
    case crypto::DesEngine::avx512: return "AVX-512";
    case crypto::DesEngine::avx2: return "AVX2";
    case crypto::DesEngine::gcrypt: return "portable (libgcrypt)";
  }
  // Reached only for a value outside the listed enumerators, since each case returns.
  return "portable";
}

}  // namespace

std::string version_text() {
  // A null argument asks libgcrypt for its version without requiring a minimum; a null result is
  // printed as "unknown".
  const char* gcrypt = gcry_check_version(nullptr);
  return std::string("quillet ") + QUILLET_VERSION + "\nlibgcrypt " + (gcrypt ? gcrypt : "unknown") + "\nzlib " +
         zlibVersion() + "\nDES engine: " + std::string(engine_name(crypto::fastest_des_engine())) + "\n";
}

int run_program(const std::vector<std::string>& arguments, CommandContext& context) {
  int status = exit_success;
  if (!arguments.empty() && is_tool_command(arguments.front())) {
    status = run_tool_command(arguments, context.files, context.out, context.err,
                              {&context.in, context.progress, context.temporary_folder});
  } else {
    const auto parsed = parse_options(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
      print_line(context.err, usage_message(*error));
      // Returns before the flush check, since nothing was written to context.out on this path.
      return exit_usage;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.action == Action::help) {
      print_help(context.out, options.help_topic);
    } else if (options.action == Action::version) {
      context.out << version_text();
    } else {
      status = run_command(options, context);
    }
  }
  // Output buffered by help, version or the command is pushed out here, so a write error surfaces
  // even when the command itself succeeded.
  if (!context.out.flush()) {
    print_line(context.err, "standard output could not be written");
    return exit_failure;
  }
  return status;
}

}  // namespace quillet::cli
