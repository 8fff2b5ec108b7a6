/*
 * Checks the Linux folder lookups against the environment. The temporary folder comes from TMPDIR,
 * or /tmp when it is unset, with exactly one trailing slash. The program folder and name match
 * /proc/self/exe. The desktop folder comes from XDG_DESKTOP_DIR or from a Desktop folder under
 * HOME. ScopedEnvironment sets each variable for one case and puts it back at scope exit, so no
 * case leaks into the next or into later tests.
 */
#include "platform/linux/linux_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace quillet::platform {
namespace {

// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnvironment {
public:
  // The old value is copied into old_ before setenv, because the pointer getenv returns may not
  // survive the change; a null value unsets the variable instead.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LinuxFolders, TemporaryFolderEndsInOneSlash) {
  struct Case {
    const char* tmpdir;
    std::string expected;
  };
  // Repeated trailing slashes collapse to one, and the root stays a lone slash.
  const Case cases[] = {{nullptr, "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/var/tmp//", "/var/tmp/"}, {"/", "/"}};
  for (const auto& c : cases) {
    const ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(LinuxFolders().temporary_folder(), c.expected) << (c.tmpdir ? c.tmpdir : "unset");
  }
}

TEST(LinuxFolders, ProgramAndDesktopFolders) {
  EXPECT_EQ(LinuxFolders().program_folder(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  EXPECT_EQ(LinuxFolders().program_file_name(), std::filesystem::read_symlink("/proc/self/exe").filename().string());

  // The home is named by process id and cleared first, so a Desktop folder left by an earlier run
  // cannot spoil the empty answer expected below.
  const auto home = std::filesystem::temp_directory_path() / ("quillet-home-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const ScopedEnvironment home_variable("HOME", home.c_str());
  const ScopedEnvironment xdg_unset("XDG_DESKTOP_DIR", nullptr);
  EXPECT_EQ(LinuxFolders().desktop_folder(), "") << "no Desktop folder in this home";
  std::filesystem::create_directories(home / "Desktop");
  EXPECT_EQ(LinuxFolders().desktop_folder(), (home / "Desktop").string());
  {
    const ScopedEnvironment xdg("XDG_DESKTOP_DIR", "/srv/\xE6\xA1\x8C\xE9\x9D\xA2/");  // "桌面" in UTF-8
    EXPECT_EQ(LinuxFolders().desktop_folder(), "/srv/桌面") << "given in GBK";
  }
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::platform
