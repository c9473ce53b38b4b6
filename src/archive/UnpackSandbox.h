// The parent side of the sandbox helper (tools/ism-unpack): runs a listing or an extraction of
// a received archive in a separate process with a wall-clock limit and a limit on what it may
// write, so that a broken or hostile archive can neither hang nor crash the program. The
// helper extracts into a staging directory that this side created; only after it has finished
// cleanly are the files moved into the target.
//
// Helper protocol: ism-unpack (list|extract) [--staging DIR] [--mask M]... [--max-bytes N]
//   [--unar PATH] [--lsar PATH] [--unar-only] [--time-limit MS] -- VOLUME...
// It prints one JSON object on stdout: {"ok":bool,"message":text,"members":[{name,size,dir}]}.
#pragma once

#include "archive/ArchiveReading.h"

namespace ism {

struct SandboxLimits {
  int time_limit_ms = 10 * 60 * 1000;
  qint64 max_bytes = qint64(8) << 30;
};

std::optional<std::vector<ArchiveMember>> sandboxed_list(const QString& helper,
                                                         const QStringList& volumes,
                                                         const ReadOptions& options,
                                                         const SandboxLimits& limits,
                                                         QString* error);

ArchiverResult sandboxed_extract(const QString& helper, const ExtractJob& job,
                                 const ReadOptions& options, const SandboxLimits& limits);

// The arguments that tell the helper about `options` (shared with its parser).
QStringList sandbox_option_arguments(const ReadOptions& options);

}  // namespace ism
