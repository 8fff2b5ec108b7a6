#include "cli/options.h"

#include <string_view>

namespace quillet::cli {
namespace {

std::optional<Action> action_named(std::string_view name) {
  if (name == "encrypt") return Action::encrypt;
  if (name == "decrypt") return Action::decrypt;
  if (name == "encrypt-text") return Action::encrypt_text;
  if (name == "decrypt-text") return Action::decrypt_text;
  if (name == "help" || name == "--help" || name == "-h") return Action::help;
  return std::nullopt;
}

bool takes_files(Action action) { return action == Action::encrypt || action == Action::decrypt; }

}  // namespace

std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments) {
  Options options;
  if (arguments.empty()) return UsageError{"no command given"};
  const auto action = action_named(arguments[0]);
  if (!action) return UsageError{"unknown command \"" + arguments[0] + "\""};
  options.action = *action;
  bool only_files = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (only_files || !argument.starts_with("--")) {
      if (!takes_files(options.action)) return UsageError{"unexpected argument \"" + argument + "\""};
      options.files.push_back(argument);
    } else if (argument == "--") {
      only_files = true;
    } else if (argument == "--help") {
      options.action = Action::help;
    } else if (argument == "--pass" || argument == "--cipher") {
      if (i + 1 == arguments.size()) return UsageError{argument + " needs a value"};
      const std::string& value = arguments[++i];
      if (argument == "--pass") {
        if (!value.starts_with("env:") && !value.starts_with("file:")) {
          return UsageError{"--pass takes env:NAME or file:PATH"};
        }
        options.pass = value;
      } else if (options.action != Action::encrypt_text) {
        return UsageError{"--cipher belongs to encrypt-text"};
      } else if (value == "aes" || value == "blf") {
        options.cipher = value == "aes" ? CipherChoice::aes : CipherChoice::blowfish;
      } else {
        return UsageError{"--cipher takes aes or blf"};
      }
    } else if (argument == "--zip" && options.action == Action::encrypt) {
      options.zip = true;
    } else if (argument == "--force" && takes_files(options.action)) {
      options.force = true;
    } else if (argument == "--raw" && !takes_files(options.action)) {
      options.raw = true;
    } else {
      return UsageError{"unknown option " + argument};
    }
  }
  if (takes_files(options.action) && options.files.empty()) return UsageError{"no files given"};
  return options;
}

const char* help_text() {
  return R"(quillet - encrypt and decrypt files and texts

Usage:
  quillet encrypt [--zip] [--force] [--pass SPEC] FILE...
      Encrypts each FILE into FILE.nef beside it, replacing an earlier FILE.nef
      (see Files for what becomes of it). --zip compresses each FILE into a zip
      archive first and encrypts that into FILE.nez.
  quillet decrypt [--force] [--pass SPEC] FILE...
      Decrypts each FILE beside it, named as the file page names them:
        NAME.nef                  -> NAME
        NAME.nez                  -> the archive's files, unpacked beside it
        name_加密.ext.xyz         -> name_解密.ext
  quillet encrypt-text [--cipher aes|blf] [--pass SPEC] [--raw]
      Encrypts standard input into the current encrypted text form on standard
      output, followed by a line break. The cipher is chosen at random unless
      --cipher names it.
  quillet decrypt-text [--pass SPEC] [--raw]
      Decrypts an encrypted text (current or older form) from standard input;
      line breaks after it are ignored. The plain text goes to standard output
      exactly as it was encrypted.
  quillet md5 [--upper] FILE...
      Prints the MD5 digest of each FILE as md5sum does: 32 hexadecimal digits
      (capitals with --upper), two blanks, the name.
  quillet split --size KB [--out DIR] [--force] FILE
      Cuts FILE into pieces of KB kilobytes named FILE.1, FILE.2, ... in DIR
      (default: the file's folder), with the batch script 双击合并FILE.bat that
      joins them again. Prints the paths written, one per line.
  quillet link ADDRESS
      Prints an address in its four forms, one per line: plain (http://,
      ftp:// or ed2k://), thunder://, flashget:// and qqdl://. ADDRESS may be
      given in any of them; one that cannot be converted prints the waiting
      text and exits 1.
  quillet --help
      Shows this text.

Passwords:
  --pass env:NAME    the password is the value of the environment variable NAME
  --pass file:PATH   the password is the first line of the file PATH, which is
                     read to its end (a pipe such as /dev/stdin serves too)
  Without --pass the password is asked for on the terminal without echo, twice
  when encrypting. A password is never given in the argument list.

Texts and encodings:
  Encrypted data is made from GBK text. Passwords, file names and texts are
  converted from the terminal's encoding (the locale's, on Windows the
  console's code page) to GBK and back; a character GBK cannot hold is an
  error. --raw passes standard input and output through as bytes unchanged.

Key texts:
  The environment variables QUILLET_KEYSEED (1024 lowercase letters and
  digits), QUILLET_RECOVERYKEY and QUILLET_LOCKERKEY (1024 uppercase
  hexadecimal digits each) replace the built-in key texts; one that is set but
  malformed is a usage error. Files and texts can only be decrypted under the
  key seed they were made with.

Files:
  Names are used exactly as given. Only plain files are encrypted or decrypted.
  An output replaces its target only when it is complete; until then it has
  no name in its folder where the system allows it (on Windows it is deleted
  when the tool ends), so an interrupted or killed run leaves nothing behind,
  and temporary files (~NAME.ID-N.part) that an ended run did leave are
  removed by the next run that writes in their folder. A read-only target is
  refused. A file that an output would replace is kept: on Windows it goes to
  the Recycle Bin first, and when the bin does not take it (a network drive,
  a bin switched off) it stays and the file fails; on Linux an existing file
  is never replaced. --force replaces such a file all the same. On Linux an
  output is readable by its owner only while it is written, then takes the
  permissions of the file it replaces, or those of any new file; a target
  that is a symbolic link stays one, and the file it points to is replaced.

Messages go to standard error, one line per file: its result, and after a
failure why it failed. Exit status: 0 when everything succeeded,
1 when any file or text failed (the other files are still processed) or an
argument holds a character GBK cannot hold (then nothing is done),
2 for a usage error; on Linux 128 + the signal's number when interrupted.
)";
}

}  // namespace quillet::cli
