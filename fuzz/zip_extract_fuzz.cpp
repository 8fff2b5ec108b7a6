// extract_all on arbitrary archives in a temporary folder of the Linux file system: nothing is
// ever written outside the destination, an unsafe name writes nothing at all, and no temporary
// file is left. Any file written into an archive under a safe name comes back the same.
#include "check.h"
#include "zip/entry_names.h"
#include "zip/zip_writer.h"
#include "zip_world.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <string>

namespace platform = quillet::platform;
namespace zip = quillet::zip;
using quillet::fuzz::require;
using quillet::fuzz::ZipWorld;

namespace {

void check_round_trip(ZipWorld& w, const std::string& name, const std::string& data) {
  const std::string source = (w.box() / "source").string();
  require(platform::write_whole_file(w.files, source, data), "the source is written");
  w.files.made_fresh.clear();
  const auto written = zip::write_single_file_archive(w.files, source, w.archive(), name, {2017, 3, 5, 1, 2, 3});
  std::filesystem::remove(source);
  const auto path = zip::entry_path(name);
  if (written != zip::WriteResult::ok) {
    require(name.empty() || name.size() > 0xFFFF, "every file with a name is written");
    return;
  }
  const auto result = zip::extract_all(w.files, w.archive(), w.out().string());
  w.check_nothing_outside();
  require((result == zip::ExtractResult::unsafe_name) == !path, "exactly the unsafe names are refused");
  if (result != zip::ExtractResult::ok || path->folder || path->parts.empty()) return;
  std::string back = w.out().string();
  for (const auto& part : path->parts) back += "/" + part;
  const auto bytes = platform::read_whole_file(w.files, back);
  require(bytes && *bytes == data, "unzip(zip(f)) == f");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZipWorld& w = ZipWorld::fresh();
  FuzzedDataProvider input(data, size);
  if (input.ConsumeIntegralInRange(0, 1) == 0) {
    (void)w.check_extract(input.ConsumeRemainingBytesAsString());
  } else {
    const std::string name = input.ConsumeRandomLengthString(40);
    check_round_trip(w, name, input.ConsumeRemainingBytesAsString());
  }
  return 0;
}
