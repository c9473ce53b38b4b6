// A new ZIP archive whose members are deflated on worker threads. Each member is cut into
// blocks; a block is deflated with the 32 KB before it as its dictionary and ends on a byte
// boundary, so the blocks of a member put one after another are one ordinary deflate stream
// that every reader inflates. The blocks are written in order, each member's CRC and sizes
// are filled into its local header when its last block is written (no data descriptors),
// and the central directory follows.
#pragma once

#include <vector>

#include "archive/ArchiveJob.h"
#include "archive/ArchiveSources.h"

namespace ism {

// Worker threads for `setting` (0 or less: one a core).
int zip_workers(int setting);

// False when the files need ZIP64 (a member or the archive near 4 GB, or 65535 entries or
// more), which this writer does not write.
bool parallel_zip_fits(const std::vector<SourceFile>& files);

// Writes the archive to `fd` (open for writing, at offset 0).
ArchiverResult write_parallel_zip(int fd, const std::vector<SourceFile>& files, int workers);

}  // namespace ism
