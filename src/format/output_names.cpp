#include "format/output_names.h"

#include "text/gbk.h"

#include <algorithm>

namespace quillet::format {
namespace {

constexpr std::string_view older_marker = "_加密";

std::string_view without_last_four(std::string_view path) { return path.substr(0, path.size() < 4 ? 0 : path.size() - 4); }

std::string_view extension(std::string_view path) {
  const std::size_t dot = text::find_last(path, ".");
  return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

// Where the file's name begins: after the last "\" or "/".
std::size_t name_start(std::string_view path) {
  std::size_t start = 0;
  for (const std::string_view separator : {"\\", "/"}) {
    const std::size_t found = text::find_last(path, separator);
    if (found != std::string_view::npos) start = std::max(start, found + 1);
  }
  return start;
}

// Where the last "_加密" of the file's name begins in path; npos when the name holds none.
std::size_t older_marker_at(std::string_view path) {
  const std::size_t start = name_start(path);
  const std::size_t found = text::find_last(path.substr(start), older_marker);
  return found == std::string_view::npos ? found : start + found;
}

// name_加密.ext.xyz gives name_解密.ext: the part before the last "_加密", "_解密", and the
// name without its last four bytes from its first ".". The dot is looked for in the file's name
// only, so that a dot in a folder name does not send the output into another folder; a name
// without one (name_加密.xyz) gives name_解密.
std::string older_output(std::string_view path, std::size_t marker) {
  const std::string_view shortened = without_last_four(path);
  const std::size_t dot = text::find(shortened, ".", std::min(name_start(path), shortened.size()));
  const std::string_view tail = dot == std::string_view::npos ? std::string_view() : shortened.substr(dot);
  return std::string(shortened.substr(0, marker)) + "_解密" + std::string(tail);
}

}  // namespace

bool has_older_marker(std::string_view path) { return older_marker_at(path) != std::string_view::npos; }

std::optional<DecryptionTarget> decryption_target(std::string_view path) {
  const std::string_view ext = extension(path);
  if (ext == "nef") return DecryptionTarget{EncryptedKind::nef, std::string(without_last_four(path))};
  if (ext == "nez") return DecryptionTarget{EncryptedKind::nez, std::string(without_last_four(path))};
  if (const std::size_t marker = older_marker_at(path); marker != std::string_view::npos) {
    return DecryptionTarget{EncryptedKind::older_naming, older_output(path, marker)};
  }
  return std::nullopt;
}

std::string encryption_target(std::string_view path, bool compressed) {
  return std::string(path) + (compressed ? ".nez" : ".nef");
}

}  // namespace quillet::format
