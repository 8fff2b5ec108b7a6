/*
 * Allocates a ChunkBuffer's memory. On Linux it first tries a block aligned to huge pages, with
 * transparent huge pages advised, and falls back to new[]. The Free deleter's aligned flag records
 * which allocator the memory goes back to.
 */
#include "platform/chunk_buffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quillet::platform {
namespace {

#if defined(__linux__)
constexpr std::size_t huge_page = std::size_t{2} << 20;

std::uint8_t* huge_page_buffer(std::size_t size) {
  // Rounds up to whole huge pages: a size of 5 MiB becomes 6 MiB, which is three 2 MiB pages.
  const std::size_t whole = (size + huge_page - 1) / huge_page * huge_page;
  void* data = nullptr;
  // A buffer smaller than one huge page, or a failed posix_memalign, falls back to new[].
  if (size < huge_page || posix_memalign(&data, huge_page, whole) != 0) return nullptr;
  (void)madvise(data, whole, MADV_HUGEPAGE);  // only advice: without it the buffer works the same
  return static_cast<std::uint8_t*>(data);
}
#else
std::uint8_t* huge_page_buffer(std::size_t) { return nullptr; }
#endif

}  // namespace

void ChunkBuffer::Free::operator()(std::uint8_t* data) const {
  // free has to match posix_memalign, and delete[] has to match new[].
  if (aligned) {
    std::free(data);
  } else {
    delete[] data;
  }
}

ChunkBuffer::ChunkBuffer(std::size_t size) : data_(huge_page_buffer(size), Free{true}), size_(size) {
  if (!data_) data_ = {new std::uint8_t[size], Free{false}};
}

}  // namespace quillet::platform
