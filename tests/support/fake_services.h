// Every service faked except the file system: a page's tests run on the fake widgets over real
// files in a temporary folder ("program", "temp" and "desktop" inside it).
#pragma once

#include "support/fake_service_set.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <string>

namespace quillet::test_support {

// The temporary folder with its three folders, made before the services that use them.
struct ServiceFolders {
  explicit ServiceFolders(const std::string& name) : folder(name) {
    std::filesystem::create_directories(root / "program");
    std::filesystem::create_directories(root / "temp");
    std::filesystem::create_directories(root / "desktop");
  }
  [[nodiscard]] platform::FakeFolders fake_folders() const {
    return {(root / "program").string(), (root / "temp").string() + "/", (root / "desktop").string()};
  }

  TempFolder folder;
  const std::filesystem::path& root = folder.root();
};

struct FakeServices : ServiceFolders, FakeServiceSet {
  explicit FakeServices(const std::string& name = "quillet-services")
      : ServiceFolders(name), FakeServiceSet(fake_folders()) {}
};

}  // namespace quillet::test_support
