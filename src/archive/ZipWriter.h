// Writes ZIP archives (deflate, UTF-8 names) from collected sources; adding to an existing
// archive rewrites it with the old members first (a member of the same name is replaced).
// The archive appears under its name only when complete.
#pragma once

#include <vector>

#include "archive/ArchiveJob.h"
#include "archive/ArchiveSources.h"

namespace ism {

// A new archive's members are deflated on `workers` threads (0: one a core).
ArchiverResult write_zip(const QString& archive, const std::vector<SourceFile>& files,
                         int workers = 0);

}  // namespace ism
