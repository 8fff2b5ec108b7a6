// Files named by GBK paths, with 64-bit sizes and positions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::platform {

enum class OpenMode {
  read,            // existing file, read only, others may read, write and delete it (a scratch file
                   // being read is still removed when the process ends early)
  read_exclusive,  // existing file, read only, nobody else may open it
  read_deny_write, // existing file, read only, others may read but not write
  read_write,      // existing file, read and write, others unrestricted
  create,          // new or truncated file, read and write, nobody else may open it
  create_new,      // like create, but fails when a file of that name exists; others may delete it;
                   // on Linux readable and writable by its owner only
};

enum class SeekFrom { begin, current, end };

// An open file. Closing happens in the destructor, on every path.
class File {
public:
  virtual ~File() = default;
  // Fills buffer, reading as often as it takes (a pipe or a device hands over a little at a
  // time), and stops early only at the end of the file. Returns the count read: buffer.size(),
  // less only when the end came first (0 when it was reached already); nullopt on error.
  [[nodiscard]] virtual std::optional<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
  // Writes all of data; false when any of it could not be written.
  [[nodiscard]] virtual bool write(std::span<const std::uint8_t> data) = 0;
  // Moves the position; returns the new position from the start, or nullopt when it would be negative or fails.
  [[nodiscard]] virtual std::optional<std::int64_t> seek(std::int64_t offset, SeekFrom from) = 0;
  [[nodiscard]] virtual std::optional<std::int64_t> size() const = 0;
  // Flushes what was written to the storage device.
  [[nodiscard]] virtual bool flush() = 0;
  // Starts writing what was written since the last call out to the storage device, and waits until
  // what the last call started is there (it then leaves the system's cache): a long output that is
  // flushed when complete reaches the device while the rest of it is made, with little of it
  // waiting in memory. Only a hint: it does nothing where the system has no such call, and an
  // error shows in flush().
  virtual void write_behind() {}
};

// Writes a piece of an output that is flushed when complete, and has it written out to the disk
// while the next pieces are made, so that the flush at the end finds little left to do.
inline bool write_behind(File& output, std::span<const std::uint8_t> bytes) {
  if (!output.write(bytes)) return false;
  output.write_behind();
  return true;
}

// A new file that goes away when it is closed or the process ends, however it ends, unless it is
// kept: on Linux it has no name at all until then (where the file system allows that), on Windows
// the system deletes it when its last handle closes.
class TemporaryFile : public File {
public:
  // Gives the file the name path for good, replacing a file there as FileSystem::replace does
  // (path may be the name the file was made under). False leaves path as it was and the file
  // temporary. The file stays open either way.
  [[nodiscard]] virtual bool keep(const std::string& path) = 0;
};

// The file system under GBK paths. On Linux the paths are converted to UTF-8 at this boundary;
// on Windows to UTF-16 through code page 936.
class FileSystem {
public:
  virtual ~FileSystem() = default;
  [[nodiscard]] virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
  // A temporary file in the folder of path, readable and writable by the process only, named path
  // where it needs a name while it is written (path must not exist then); nullptr when none can
  // be made.
  [[nodiscard]] virtual std::unique_ptr<TemporaryFile> create_temporary(const std::string& path) = 0;
  // Whether anything has that name, a symbolic link that leads nowhere included.
  [[nodiscard]] virtual bool exists(const std::string& path) const = 0;
  // Whether path names a symbolic link (on Windows: any reparse point), whether or not it leads anywhere.
  [[nodiscard]] virtual bool is_link(const std::string& path) const = 0;
  [[nodiscard]] virtual bool is_directory(const std::string& path) const = 0;
  // The size of a plain file; nullopt for a missing path and for anything else (a folder, a pipe, a device).
  [[nodiscard]] virtual std::optional<std::int64_t> file_size(const std::string& path) const = 0;
  [[nodiscard]] virtual bool remove(const std::string& path) = 0;
  // Moves from over to, replacing a file already at to (a symbolic link there is replaced itself);
  // fails when that file is read-only. The moved file keeps its permissions. Both are in the same
  // folder or volume.
  [[nodiscard]] virtual bool replace(const std::string& from, const std::string& to) = 0;
  // Gives the new file at path the permissions a new file at target should have: those of the plain
  // file at target, or those of any new file when there is none there (or only a symbolic link).
  // Called before the new file replaces target; false when they could not be given.
  [[nodiscard]] virtual bool take_permissions(const std::string& path, const std::string& target) = 0;
  // The file that path leads to: where a symbolic link at path points, followed to the end; path
  // itself when it is no link or the link leads nowhere.
  [[nodiscard]] virtual std::string final_path(const std::string& path) const = 0;
  // Whether two paths name the same existing file (hard links and different spellings included).
  [[nodiscard]] virtual bool same_file(const std::string& a, const std::string& b) const = 0;
  [[nodiscard]] virtual bool set_hidden(const std::string& path, bool hidden) = 0;
  // Makes way for a job that is about to replace the existing file at path without a question, so
  // that the file is not lost: on Windows it goes to the Recycle Bin; on Linux nothing moves, and
  // the answer is whether replacing was allowed. False when that cannot be done; the file is then
  // where it was and must not be replaced. spare is a free name in the same folder that the file
  // may take for a moment.
  [[nodiscard]] virtual bool retire(const std::string& path, const std::string& spare) = 0;
  // The names of the plain files and folders directly in folder ("" for the current folder); none
  // when it cannot be read.
  [[nodiscard]] virtual std::vector<std::string> entry_names(const std::string& folder) const = 0;
  // Removes the file at path unless another handle has it open; false when it stays.
  [[nodiscard]] virtual bool remove_if_unused(const std::string& path) = 0;
  // Whether path names an existing file that replace would refuse to replace for being read-only.
  [[nodiscard]] virtual bool is_read_only(const std::string& path) const = 0;
  // Makes one folder whose parent exists; true when path is a folder afterwards (also when it was one).
  [[nodiscard]] virtual bool create_folder(const std::string& path) = 0;
  // Removes an empty folder; false when it is not one, holds anything or cannot be removed.
  [[nodiscard]] virtual bool remove_folder(const std::string& path) = 0;
  // The bytes this process may still write on the volume that holds the existing folder path;
  // nullopt when the system cannot tell.
  [[nodiscard]] virtual std::optional<std::uint64_t> free_space(const std::string& path) const = 0;
  // The folder part of a path, without a trailing separator ("" when the path names no folder).
  [[nodiscard]] virtual std::string folder_of(const std::string& path) const = 0;
  // folder + separator + name.
  [[nodiscard]] virtual std::string join(const std::string& folder, const std::string& name) const = 0;
};

// Reads a file to its end, whatever size it reports (a pipe reports none); nullopt when it cannot
// be opened or read.
[[nodiscard]] std::optional<std::string> read_whole_file(FileSystem& fs, const std::string& path);
// The same into contents, in the memory it already holds where that is large enough (a caller
// that reads a large file again and again then touches no fresh memory); false on failure.
[[nodiscard]] bool read_whole_file(FileSystem& fs, const std::string& path, std::string& contents);
// What becomes of a file already at the place of an output.
enum class Existing {
  retire,   // a user's file that a job replaces without a question: FileSystem::retire first
  replace,  // the program's own file, or one the user has just agreed to replace: replaced outright
};

// Writes data as the whole content of path through a temporary file in the same folder,
// replacing path only when everything was written.
[[nodiscard]] bool write_whole_file(FileSystem& fs, const std::string& path, std::string_view data,
                                    Existing existing = Existing::retire);

}  // namespace quillet::platform
