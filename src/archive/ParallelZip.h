// A new ZIP archive whose members are deflated on worker threads. Each member is cut into
// blocks; a block is deflated with the 32 KB before it as its dictionary and ends on a byte
// boundary, so the blocks of a member put one after another are one ordinary deflate stream
// that every reader inflates. The blocks are written in order, each member's CRC and sizes
// are filled into its local header when its last block is written (no data descriptors),
// and the central directory follows. New members can also follow the members of an existing
// ZIP, whose bytes are copied as they stand.
#pragma once

#include <QSet>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveJob.h"
#include "archive/ArchiveSources.h"

namespace ism {

// The members of an existing ZIP that new members are appended to: everything before its
// central directory is copied unchanged and its directory entries are kept.
struct ZipPrefix {
  int fd = -1;                 // the existing archive, open for reading
  uint64_t members_end = 0;    // where its central directory begins
  std::string central;         // its central directory entries
  uint32_t entries = 0;
  QSet<QString> folded_names;  // its member names, case-folded
};

// The existing archive at `fd` when it is a plain ZIP this writer can extend (one disk, no
// ZIP64, names in UTF-8 or ASCII); nullopt otherwise.
std::optional<ZipPrefix> read_zip_prefix(int fd);

// Worker threads for `setting` (0 or less: one a core).
int zip_workers(int setting);

// False when the files need ZIP64 (a member or the archive near 4 GB, or 65535 entries or
// more), which this writer does not write.
bool parallel_zip_fits(const std::vector<SourceFile>& files, const ZipPrefix* prefix = nullptr);

// Writes the archive to `fd` (open for writing, at offset 0): the prefix's members first when
// there is one, then `files`.
ArchiverResult write_parallel_zip(int fd, const std::vector<SourceFile>& files, int workers,
                                  const ZipPrefix* prefix = nullptr);

}  // namespace ism
