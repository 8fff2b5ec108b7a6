// The file system the file commands work through when standard input or output stands for a file,
// or an output takes another name than the one the file action gives it.
//
// The file actions read and write files by name. Standard input and output are given them as names
// in a folder of this file system's own (input_path(), piped_input_path(), output_path(),
// discard_path()); no call with such a name reaches the real file system. Standard input comes in
// two ways. piped_input_path() reads it as it comes, once, with no size: for the actions that read
// their input once from start to end (the strong format's). input_path() reads it whole into a
// temporary file that has no name (on Windows one deleted when it closes) the first time the
// action opens it, as the compatible format needs the length before the first chunk and its
// trailer before decrypting. Bytes looked at first (input_start()) are read by either all the
// same. Standard output is written as the action writes its output, and the commit that would give
// the output its name only flushes it.
#pragma once

#include "platform/forwarding_file_system.h"

#include <istream>
#include <ostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quillet::cli {

class StreamFiles final : public platform::ForwardingFileSystem {
public:
  // in is standard input, out standard output; spool_folder the folder (with its trailing
  // separator) where standard input waits, nameless, for the action; spool_limit the most bytes
  // read from standard input before it is cut off (the action then refuses it for its size).
  StreamFiles(platform::FileSystem& system, std::istream& in, std::ostream& out, std::string spool_folder,
              std::int64_t spool_limit);
  ~StreamFiles() override;

  [[nodiscard]] static std::string input_path();         // standard input, read whole first
  [[nodiscard]] static std::string piped_input_path();   // standard input as it comes
  [[nodiscard]] static std::string output_path();   // standard output
  [[nodiscard]] static std::string discard_path();  // an output whose bytes go nowhere
  [[nodiscard]] static bool is_stream(const std::string& path);

  // The first count bytes of standard input (fewer when it holds fewer), which stay to be read.
  [[nodiscard]] std::span<const std::uint8_t> input_start(std::size_t count);

  // An output the action makes at path goes to to instead.
  void redirect(const std::string& path, const std::string& to) { redirects_[path] = to; }

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::TemporaryFile> create_temporary(const std::string& path) override;
  bool exists(const std::string& path) const override;
  bool is_directory(const std::string& path) const override;
  std::optional<std::int64_t> file_size(const std::string& path) const override;
  bool remove(const std::string& path) override;
  bool replace(const std::string& from, const std::string& to) override;
  bool retire(const std::string& path, const std::string& spare) override;
  std::vector<std::string> entry_names(const std::string& folder) const override;
  bool remove_if_unused(const std::string& path) override;
  std::string final_path(const std::string& path) const override;
  bool same_file(const std::string& a, const std::string& b) const override;
  bool set_hidden(const std::string& path, bool hidden) override;
  bool is_read_only(const std::string& path) const override;
  bool create_folder(const std::string& path) override;
  bool remove_folder(const std::string& path) override;
  std::optional<std::uint64_t> free_space(const std::string& path) const override;

private:
  class Spool;
  [[nodiscard]] bool ours(const std::string& path) const;
  Spool* spool() const;

  std::istream& in_;
  mutable std::string head_;  // bytes of standard input read ahead, still to be read
  std::ostream& out_;
  std::string spool_folder_;
  std::int64_t spool_limit_;
  mutable std::unique_ptr<Spool> spool_;  // read the first time the action asks for standard input
  std::map<std::string, std::string> redirects_;
  bool output_failed_ = false;  // once a write fails, nothing more is written
};

}  // namespace quillet::cli
