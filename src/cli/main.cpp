// quillet: the command-line front end over the file cipher and the text forms.
#include "cli/interruption.h"
#include "cli/options.h"
#include "cli/password_prompt.h"
#include "cli/print_line.h"
#include "cli/program.h"
#include "cli/standard_streams.h"
#include "cli/terminal_text.h"
#include "cli/tool_commands.h"

#ifdef _WIN32
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_shell.h"
#else
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_folders.h"
#endif

#include <cstdlib>
#include <iostream>
#include <variant>

namespace {

#ifdef _WIN32
using NativeFileSystem = quillet::platform::win32::Win32FileSystem;
using NativeClock = quillet::platform::win32::Win32Clock;
using NativeFolders = quillet::platform::win32::Win32Folders;
// A replaced file goes to the Recycle Bin first.
NativeFileSystem native_file_system() { return {}; }
#else
using NativeFileSystem = quillet::platform::LinuxFileSystem;
using NativeClock = quillet::platform::LinuxClock;
using NativeFolders = quillet::platform::LinuxFolders;
// Nothing would keep a replaced file; every output goes through ReplacingFiles, which replaces
// none but with --force.
NativeFileSystem native_file_system() { return NativeFileSystem(quillet::platform::Replacing::allowed); }
#endif

// QUILLET_KEYSEED for the setting "keyseed", and so on.
std::string key_text_variable_name(std::string_view setting) {
  std::string name = "QUILLET_";
  for (const char c : setting) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

// The variable's value; "" (which no key text is) when it is set but is no text.
std::optional<std::string> key_text_variable(std::string_view setting) {
  const std::string name = key_text_variable_name(setting);
  if (std::getenv(name.c_str()) == nullptr) return std::nullopt;
  return quillet::cli::gbk_environment(name).value_or("");
}

// The message for a key text variable that is set but malformed. Such a variable is never passed
// over for the built-in key text: files made under the wrong key seed cannot be opened elsewhere.
std::optional<std::string> malformed_key_text_variable() {
  using namespace quillet::crypto;
  struct KeyText {
    std::string_view setting;
    bool (*well_formed)(std::string_view);
    std::string_view form;
  };
  for (const KeyText& key : {KeyText{key_seed_name, is_key_seed, "1024 lowercase letters and digits"},
                             KeyText{recovery_key_name, is_hex_key_text, "1024 uppercase hexadecimal digits"},
                             KeyText{locker_key_name, is_hex_key_text, "1024 uppercase hexadecimal digits"}}) {
    const auto value = key_text_variable(key.setting);
    if (value && !key.well_formed(*value)) {
      return key_text_variable_name(key.setting) + " is set but is not " + std::string(key.form);
    }
  }
  return std::nullopt;
}

// Whether the arguments only ask for help or the version, which need no key texts.
bool only_informs(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return true;
  const std::string& first = arguments.front();
  if (first == "help" || first == "--help" || first == "-h" || first == "--version" || first == "-V") return true;
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillet::cli;
  hold_closed_standard_streams();
  end_cleanly_when_interrupted();
  use_binary_standard_streams();
  const auto read = gbk_arguments(argc, argv);
  if (const auto* not_gbk = std::get_if<ArgumentNotGbk>(&read)) {
    // A name is never replaced by a look-alike, which could be another file's name.
    print_line(std::cerr, not_gbk->position == 0 ? std::string("the arguments cannot be read; nothing was done")
                                                 : "argument " + std::to_string(not_gbk->position) +
                                                       " holds a character GBK cannot hold; nothing was done");
    return exit_failure;
  }
  const auto& arguments = std::get<std::vector<std::string>>(read);
  if (!quillet::cli::is_tool_command(arguments.empty() ? std::string() : arguments.front()) &&
      !only_informs(arguments)) {
    if (const auto malformed = malformed_key_text_variable()) {
      print_line(std::cerr, *malformed);
      return exit_usage;
    }
  }
  NativeFileSystem files = native_file_system();
  const auto keys = quillet::crypto::load_key_texts(key_text_variable);
  NativeClock clock;
  NativeFolders folders;
  CommandContext context{files, keys, std::cin, std::cout, std::cerr, ask_password, gbk_environment, clock,
                         folders.temporary_folder(), standard_error_is_terminal(),
                         standard_output_is_terminal()};
  int status = run_program(arguments, context);
  if (!close_standard_output() && status != exit_failure) {
    print_line(std::cerr, "standard output could not be written");
    status = exit_failure;
  }
  return status;
}
