// A working buffer of the overlapped chunk I/O: a few MiB, written before it is read, so it is not
// cleared.
//
// On Linux it is aligned for and asks for transparent huge pages. Faulting in a fresh 20 MiB
// buffer 4 KiB at a time costs about a quarter of the processor time of encrypting a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillet::platform {

class ChunkBuffer {
public:
  explicit ChunkBuffer(std::size_t size);
  [[nodiscard]] std::span<std::uint8_t> span() const { return {data_.get(), size_}; }

private:
  struct Free {
    bool aligned;
    void operator()(std::uint8_t* data) const;
  };
  std::unique_ptr<std::uint8_t[], Free> data_;
  std::size_t size_;
};

}  // namespace quillet::platform
