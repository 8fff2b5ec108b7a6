// A record, on the disk while outputs take the places of several files together, of where each old
// file stepped aside, so that a process ended in the middle (killed, say) never leaves a folder
// half old and half new: the next output made in that folder puts everything back.
#pragma once

#include "platform/files.h"

#include <span>
#include <string>

namespace quillet::platform {

struct PlacedFile {
  std::string target;
  std::string aside;    // where the old file at target steps aside; "" when target is a fresh name
  std::string waiting;  // where the new file waits while the old one is retired from target
  std::string spare;    // the second name retiring may give the old file for a moment
};

class PlacementJournal {
public:
  // Writes the record at path and flushes it to the device; ok() tells whether that worked.
  PlacementJournal(FileSystem& fs, std::string path, std::span<const PlacedFile> files);
  // Removes the record: the placement is complete, or undone.
  ~PlacementJournal();
  PlacementJournal(const PlacementJournal&) = delete;
  PlacementJournal& operator=(const PlacementJournal&) = delete;

  [[nodiscard]] bool ok() const { return written_; }
  // Records that every new file is in place: what is still aside is only to be removed.
  [[nodiscard]] bool mark_done();

private:
  FileSystem& fs_;
  std::string path_;
  bool written_ = false;
};

// Finishes or undoes the placement recorded at path by a process that has ended. Undone: every old
// file still aside goes back to its target, and a new file at a fresh target goes; an old file no
// longer aside is at its target already, and the new file waiting beside it goes. Where retiring
// was cut short with the target empty, the old file comes back from its second name, or, when it
// went to the bin whole, the new file takes its place: no target is ever left empty. Finished
// (marked done): what is still aside goes. Then the record goes; a record cut short (its process
// ended before anything moved) goes at once.
void undo_placement(FileSystem& fs, const std::string& path);

}  // namespace quillet::platform
