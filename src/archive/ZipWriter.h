// Writes ZIP archives (deflate, UTF-8 names) from collected sources; adding to an existing
// archive rewrites it with the old members first (a member of the same name is replaced).
// The archive appears under its name only when complete.
#pragma once

#include <vector>

#include "archive/ArchiveJob.h"
#include "archive/ArchiveSources.h"

namespace ism {

ArchiverResult write_zip(const QString& archive, const std::vector<SourceFile>& files);

}  // namespace ism
