// Turns the sources of an AddJob into the files to store and the names they get inside the
// archive, as the RAR command line would: masks in the last part of a source, "@" list files,
// -r, -ep1, -ep, -ap and -x.
#pragma once

#include <QString>
#include <vector>

#include "archive/ArchiveJob.h"

namespace ism {

struct SourceFile {
  QString path;    // on disk
  QString stored;  // inside the archive, "/" between directories
  bool directory = false;
};

// Files in the order the sources name them; a name met twice is stored once (the first).
// Sources that match nothing add nothing; *error is set only when a list file cannot be read.
std::vector<SourceFile> collect_sources(const AddJob& job, QString* error);

}  // namespace ism
