// extract_all on archives whose central directory and the bytes before it are arbitrary, framed by
// a well-formed end record (and, when asked, the zip64 end record and its locator) that points at
// them, so that every input reaches the reading of the directory's entries. The checks are those
// of every extraction: nothing outside the destination, nothing from a refused archive, no
// temporary file left.
#include "check.h"
#include "zip/zip_records.h"
#include "zip_world.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace zip = quillet::zip;

namespace {

std::string framed(const std::string& before, const std::string& directory, std::uint16_t count, bool zip64) {
  std::string archive = before + directory;
  const std::uint64_t offset = before.size();
  if (zip64) {
    const std::uint64_t record_at = archive.size();
    zip::put32(archive, zip::zip64_end_signature);
    zip::put64(archive, zip::zip64_end_size - 12);
    zip::put16(archive, zip::version_zip64);
    zip::put16(archive, zip::version_zip64);
    zip::put32(archive, 0);  // this disk
    zip::put32(archive, 0);  // the directory's disk
    zip::put64(archive, count);
    zip::put64(archive, count);
    zip::put64(archive, directory.size());
    zip::put64(archive, offset);
    zip::put32(archive, zip::zip64_locator_signature);
    zip::put32(archive, 0);
    zip::put64(archive, record_at);
    zip::put32(archive, 1);  // disks
  }
  zip::put32(archive, zip::end_signature);
  zip::put16(archive, 0);
  zip::put16(archive, 0);
  zip::put16(archive, zip64 ? zip::zip64_marker16 : count);
  zip::put16(archive, zip64 ? zip::zip64_marker16 : count);
  zip::put32(archive, zip64 ? zip::zip64_marker32 : static_cast<std::uint32_t>(directory.size()));
  zip::put32(archive, zip64 ? zip::zip64_marker32 : static_cast<std::uint32_t>(offset));
  zip::put16(archive, 0);  // comment
  return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto count = input.ConsumeIntegralInRange<std::uint16_t>(0, 8);
  const bool zip64 = input.ConsumeBool();
  const std::string before = input.ConsumeRandomLengthString(4096);
  const std::string directory = input.ConsumeRemainingBytesAsString();
  auto& world = quillet::fuzz::ZipWorld::fresh();
  (void)world.check_extract(framed(before, directory, count, zip64));
  return 0;
}
