// The write-intent marker of an index file: "NAME.cdx.writing" beside the index, saying that
// some process is changing the table and its index and that the two may disagree until it is
// done. Used by CdxIndex only (see CdxIndex.h for the design).
//
// Layout: a header line at 0, one slot byte per writer at kSlotOffset + i ('1' = its owner is
// writing, anything else = free) and the index's tag definitions at kDefinitionsOffset (a
// 4-byte little-endian length, then one line per tag). A writer holds an OFD write lock on its
// own slot byte for as long as the slot says '1'; a slot that says '1' while nobody holds its
// lock belongs to a writer that died. Byte 0 is the guard lock, held while slots are taken,
// given back and scanned, and while the file is created or removed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "xbase/File.h"
#include "xbase/Result.h"

namespace xbase {

struct TagSpec;

class WriteIntent {
 public:
  static std::filesystem::path path_for(const std::filesystem::path& index);

  // True when the marker names a writer that is gone (its slot says '1', its lock is free).
  static Result<bool> stale(const std::filesystem::path& index);
  // Removes a marker that names no writer (its creator died before taking a slot).
  static void tidy(const std::filesystem::path& index);
  // The tag definitions the marker keeps (empty when there is no marker or it holds none).
  static std::vector<TagSpec> definitions(const std::filesystem::path& index);

  // Takes a slot for this writer. With `definitions` non-empty and no other writer at work,
  // they are (re)written into the marker first.
  static Result<std::unique_ptr<WriteIntent>> take(const std::filesystem::path& index,
                                                   const std::vector<TagSpec>& definitions);
  ~WriteIntent();  // gives the slot back when release() was not called (keeps it marked)

  // Rewrites the tag definitions (after the set of tags changed; we are the only writer).
  Status record(const std::vector<TagSpec>& definitions);
  // Marks every slot of a dead writer free again: their damage has been repaired.
  Status clear_stale();
  // The index agrees with the table again: frees the slot and removes the marker when no
  // writer is left. `clean` false leaves the slot marked, as a dead writer's would be.
  Status release(bool clean);

 private:
  WriteIntent(std::filesystem::path path, std::unique_ptr<File> file, int slot)
      : path_(std::move(path)), file_(std::move(file)), slot_(slot) {}
  std::filesystem::path path_;
  std::unique_ptr<File> file_;
  int slot_;
};

}  // namespace xbase
