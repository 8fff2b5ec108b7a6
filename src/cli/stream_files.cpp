/*
 * Lets the commands treat standard input and output as files. Paths under a private folder, whose
 * name starts with a control byte, are answered here, and all other paths go to the wrapped file
 * system. Standard input comes in three forms. input_start() reads ahead into head_. The piped
 * path gives head_ and then the live stream. The plain input path copies everything once into a
 * spool temporary file, which each open reads from its start through SpoolReader. Temporary names
 * beginning ~stdout. or ~null. become OutputStream objects that share output_failed_, so after one
 * failed write every later write fails too.
 */
#include "cli/stream_files.h"

#include "platform/process.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillet::cli {
namespace {

constexpr std::string_view folder = "\x01quillet-streams";

std::string in_folder(std::string_view name) { return std::string(folder).append("/").append(name); }

// The name after the folder.
std::string_view name_of(std::string_view path) {
  // Either separator counts, so "x\\~stdout.1" and "x/~stdout.1" both give "~stdout.1".
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Standard output as the file an action writes. The action seeks only to confirm what it wrote
// last, which a stream cannot read back: the position is counted instead.
class OutputStream final : public platform::TemporaryFile {
public:
  OutputStream(std::ostream* out, bool& failed) : out_(out), failed_(failed) {}
  std::optional<std::size_t> read(std::span<std::uint8_t>) override { return std::nullopt; }
  // With no stream, the bytes are only counted, and the write always succeeds.
  bool write(std::span<const std::uint8_t> data) override {
    if (!out_) {
      written_ += static_cast<std::int64_t>(data.size());
      return true;
    }
    // After a failure nothing more is written, but written_ still grows, so seek and size stay
    // consistent with what was passed in.
    if (!failed_) out_->write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!*out_) failed_ = true;
    written_ += static_cast<std::int64_t>(data.size());
    return !failed_;
  }
  std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
    const std::int64_t base = from == platform::SeekFrom::begin ? 0 : written_;
    // Any origin other than begin counts from written_. After 100 bytes, seek(-10, end) gives 90,
    // and seek(5, end) fails. The position is only reported; nothing is read back.
    if (base + offset < 0 || base + offset > written_) return std::nullopt;
    return base + offset;
  }
  std::optional<std::int64_t> size() const override { return written_; }
  bool flush() override {
    if (out_ && !failed_ && !out_->flush()) failed_ = true;
    return !failed_;
  }
  // The name is ignored; keeping standard output only flushes it.
  bool keep(const std::string&) override { return flush(); }

private:
  std::ostream* out_;  // nullptr discards
  bool& failed_;
  std::int64_t written_ = 0;
};

// Standard input as it comes: the bytes read ahead, then the rest. It has no size and cannot seek.
class InputStream final : public platform::File {
public:
  InputStream(std::string& head, std::istream& in) : head_(head), in_(in) {}
  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    // Bytes held in head_ come first: with 10 held and a 4096-byte buffer, 10 come from head_ and
    // up to 4086 from in_.
    const std::size_t early = std::min(buffer.size(), head_.size());
    std::copy_n(head_.begin(), early, buffer.begin());
    head_.erase(0, early);
    std::size_t got = early;
    // A stream already at its end or failed is not read again, and gcount() still counts a short
    // final read.
    if (got < buffer.size() && in_) {
      in_.read(reinterpret_cast<char*>(buffer.data() + got), static_cast<std::streamsize>(buffer.size() - got));
      got += static_cast<std::size_t>(in_.gcount());
    }
    // Only bad() is an error. Reaching end of file gives a short count, and 0 once nothing is
    // left.
    if (in_.bad()) return std::nullopt;
    return got;
  }
  bool write(std::span<const std::uint8_t>) override { return false; }
  std::optional<std::int64_t> seek(std::int64_t, platform::SeekFrom) override { return std::nullopt; }
  std::optional<std::int64_t> size() const override { return std::nullopt; }
  bool flush() override { return true; }

private:
  std::string& head_;
  std::istream& in_;
};

}  // namespace

// Standard input, read whole into a temporary file that has no name.
class StreamFiles::Spool {
public:
  Spool(platform::FileSystem& system, std::string& head, std::istream& in, const std::string& spool_folder,
        std::int64_t limit) {
    // The name includes the process id, so processes sharing a spool folder use different names.
    file_ = system.create_temporary(spool_folder + "~stdin." + std::to_string(platform::current_process_id()) +
                                    "-0.part");
    if (!file_) return;
    InputStream input(head, in);
    std::vector<std::uint8_t> buffer(1 << 20);
    std::int64_t total = 0;
    // The limit is checked before each 1 MiB chunk, so copying stops once the total passes limit,
    // with at most one chunk beyond it.
    while (total <= limit) {
      const auto got = input.read(buffer);
      if (!got) {
        file_.reset();  // read in part: the action cannot open it
        return;
      }
      if (*got == 0) break;
      // A failed write drops the file, and open() on the input path then returns nullptr.
      if (!file_->write(std::span(buffer).first(*got))) {
        file_.reset();
        return;
      }
      total += static_cast<std::int64_t>(*got);
    }
  }
  [[nodiscard]] platform::File* file() const { return file_.get(); }

private:
  std::unique_ptr<platform::TemporaryFile> file_;
};

namespace {

// A reader of the spool from its start; the spool stays open for the next.
class SpoolReader final : public platform::File {
public:
  explicit SpoolReader(platform::File& spool) : spool_(spool) {}
  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override { return spool_.read(buffer); }
  bool write(std::span<const std::uint8_t>) override { return false; }
  std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
    return spool_.seek(offset, from);
  }
  std::optional<std::int64_t> size() const override { return spool_.size(); }
  bool flush() override { return true; }

private:
  platform::File& spool_;
};

}  // namespace

StreamFiles::StreamFiles(platform::FileSystem& system, std::istream& in, std::ostream& out, std::string spool_folder,
                         std::int64_t spool_limit)
    : ForwardingFileSystem(system), in_(in), out_(out), spool_folder_(std::move(spool_folder)),
      spool_limit_(spool_limit) {}

StreamFiles::~StreamFiles() = default;

std::string StreamFiles::input_path() { return in_folder("stdin"); }
std::string StreamFiles::piped_input_path() { return in_folder("stdin-piped"); }
std::string StreamFiles::output_path() { return in_folder("stdout"); }
std::string StreamFiles::discard_path() { return in_folder("null"); }
bool StreamFiles::is_stream(const std::string& path) { return path.starts_with(folder); }
bool StreamFiles::ours(const std::string& path) const { return is_stream(path); }

StreamFiles::Spool* StreamFiles::spool() const {
  // Built on first use and then kept, so standard input is copied only once for every open and
  // file_size call.
  if (!spool_) spool_ = std::make_unique<Spool>(inner_, head_, in_, spool_folder_, spool_limit_);
  return spool_.get();
}

std::span<const std::uint8_t> StreamFiles::input_start(std::size_t count) {
  // Reads only what head_ lacks: holding 4 bytes and asked for 16, it reads 12 more. A short read
  // leaves both head_ and the returned span shorter.
  if (head_.size() < count && in_) {
    const std::size_t had = head_.size();
    head_.resize(count);
    in_.read(head_.data() + had, static_cast<std::streamsize>(count - had));
    head_.resize(had + static_cast<std::size_t>(in_.gcount()));
  }
  return std::span(reinterpret_cast<const std::uint8_t*>(head_.data()), std::min(count, head_.size()));
}

std::unique_ptr<platform::File> StreamFiles::open(const std::string& path, platform::OpenMode mode) {
  // Paths outside the folder go to the wrapped file system unchanged.
  if (!ours(path)) return ForwardingFileSystem::open(path, mode);
  const bool reading = mode == platform::OpenMode::read || mode == platform::OpenMode::read_exclusive ||
                       mode == platform::OpenMode::read_deny_write;
  if (!reading) return nullptr;
  // Each open continues from wherever the stream now is, after whatever of head_ is left; head_ is
  // shared and consumed by reads.
  if (path == piped_input_path()) return std::make_unique<InputStream>(head_, in_);
  if (path != input_path() || !spool()->file()) return nullptr;
  platform::File& file = *spool()->file();
  // Rewinds the one shared spool, so each opener starts at byte 0; readers open at the same time
  // share one position.
  if (!file.seek(0, platform::SeekFrom::begin)) return nullptr;
  return std::make_unique<SpoolReader>(file);
}

std::unique_ptr<platform::TemporaryFile> StreamFiles::create_temporary(const std::string& path) {
  if (!ours(path)) return ForwardingFileSystem::create_temporary(path);
  const std::string_view name = name_of(path);
  // The test is on the name after the last separator. Any other temporary name in the folder gets
  // nullptr.
  if (name.starts_with("~stdout.")) return std::make_unique<OutputStream>(&out_, output_failed_);
  if (name.starts_with("~null.")) return std::make_unique<OutputStream>(nullptr, output_failed_);
  return nullptr;
}

bool StreamFiles::exists(const std::string& path) const {
  // Only the two input paths exist; output and discard paths come into being through
  // create_temporary.
  return ours(path) ? path == input_path() || path == piped_input_path() : ForwardingFileSystem::exists(path);
}
bool StreamFiles::is_directory(const std::string& path) const {
  return !ours(path) && ForwardingFileSystem::is_directory(path);
}
std::optional<std::int64_t> StreamFiles::file_size(const std::string& path) const {
  if (!ours(path)) return ForwardingFileSystem::file_size(path);
  // Only the spooled input has a size, and asking for it spools the whole of standard input.
  if (path != input_path()) return std::nullopt;
  const auto* file = spool()->file();
  return file ? file->size() : std::nullopt;
}
bool StreamFiles::remove(const std::string& path) { return !ours(path) && ForwardingFileSystem::remove(path); }
bool StreamFiles::replace(const std::string& from, const std::string& to) {
  return !ours(from) && !ours(to) && ForwardingFileSystem::replace(from, to);
}
bool StreamFiles::retire(const std::string& path, const std::string& spare) {
  return !ours(path) && ForwardingFileSystem::retire(path, spare);
}
std::vector<std::string> StreamFiles::entry_names(const std::string& path) const {
  if (ours(path)) return {};
  return ForwardingFileSystem::entry_names(path);
}
bool StreamFiles::remove_if_unused(const std::string& path) {
  return !ours(path) && ForwardingFileSystem::remove_if_unused(path);
}
std::string StreamFiles::final_path(const std::string& path) const {
  // A path found in redirects_ is resolved as its target.
  const auto redirected = redirects_.find(path);
  const std::string& target = redirected == redirects_.end() ? path : redirected->second;
  return ours(target) ? target : ForwardingFileSystem::final_path(target);
}
bool StreamFiles::same_file(const std::string& a, const std::string& b) const {
  // Two paths where either is a stream path are the same file only when they are equal strings.
  if (ours(a) || ours(b)) return a == b;
  return ForwardingFileSystem::same_file(a, b);
}
bool StreamFiles::set_hidden(const std::string& path, bool hidden) {
  return !ours(path) && ForwardingFileSystem::set_hidden(path, hidden);
}
bool StreamFiles::is_read_only(const std::string& path) const {
  return !ours(path) && ForwardingFileSystem::is_read_only(path);
}
bool StreamFiles::create_folder(const std::string& path) {
  return !ours(path) && ForwardingFileSystem::create_folder(path);
}
std::optional<std::uint64_t> StreamFiles::free_space(const std::string& path) const {
  if (ours(path)) return std::nullopt;
  return ForwardingFileSystem::free_space(path);
}
bool StreamFiles::remove_folder(const std::string& path) {
  return !ours(path) && ForwardingFileSystem::remove_folder(path);
}

}  // namespace quillet::cli
