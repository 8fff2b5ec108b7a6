/*
 * Finds the running program's folder and file name, the temporary folder and the desktop folder
 * from /proc/self/exe and environment variables, and returns each as a GBK path. A path that
 * cannot be read, found or converted comes back empty.
 */
#include "platform/linux/linux_folders.h"

#include "platform/encoding.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quillet::platform {
namespace {

// A path that GBK cannot express is given as no path at all.
std::string gbk_path(const std::string& utf8) { return utf8_to_gbk(utf8).value_or(std::string()); }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Slashes are stripped from the end, but a lone "/" is kept: "/tmp//" becomes "/tmp" and "/" stays
// "/".
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The path of the running executable (UTF-8); empty when it cannot be read.
std::string program_path() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator, and a link that fills all 4096 bytes may have been cut short, so
  // it counts as unreadable.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

}  // namespace

std::string LinuxFolders::program_folder() {
  const std::string path = program_path();
  if (path.empty()) return {};
  return gbk_path(path.substr(0, path.find_last_of('/')));
}

std::string LinuxFolders::program_file_name() {
  const std::string path = program_path();
  if (path.empty()) return {};
  return gbk_path(path.substr(path.find_last_of('/') + 1));
}

std::string LinuxFolders::temporary_folder() {
  std::string path = environment("TMPDIR");
  if (path.empty()) path = "/tmp";
  path = without_trailing_slash(path);
  // Once stripped, only "/" still ends in a slash, so "/tmp" becomes "/tmp/".
  if (path.back() != '/') path += '/';
  return gbk_path(path);
}

std::string LinuxFolders::desktop_folder() {
  if (const std::string xdg = environment("XDG_DESKTOP_DIR"); !xdg.empty()) {
    return gbk_path(without_trailing_slash(xdg));
  }
  const std::string home = environment("HOME");
  if (home.empty()) return {};
  const std::string desktop = without_trailing_slash(home) + "/Desktop";
  struct stat info {};
  // Unlike $XDG_DESKTOP_DIR, the fallback is only given when it exists as a directory.
  if (::stat(desktop.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return gbk_path(desktop);
}

}  // namespace quillet::platform
