// Reading archives safely: listing, and extraction into a fresh staging directory from which
// install_staged() moves the members into their target only once everything has been read.
// libarchive reads first; what it cannot read (RAR 4 solid, some RAR 2) goes to unar/lsar,
// started with an argument vector and a time limit. The sandbox helper (ism-unpack) runs these
// same functions in a separate, resource-limited process for received packages.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "archive/Archiver.h"

namespace ism {

struct ReadOptions {
  QStringList masks;  // extract only matching members (empty: all)
  qint64 max_bytes = qint64(8) << 30;
  QString unar;  // fallback programs; empty: no fallback
  QString lsar;
  int fallback_time_limit_ms = 10 * 60 * 1000;
  bool unar_only = false;  // skip libarchive (after it hung on this archive)
};

// The archive and its further volumes ("name.part1.rar", "name.PART02.RAR", ... beside it),
// in volume order; the archive alone when it is no volume set.
QStringList archive_volumes(const QString& first);

// Why a member name may not be extracted (absolute, "..", drive letter, empty), or empty.
QString unsafe_member_name(const QString& name);

// Every member; nullopt and *error when the archive cannot be read or holds a member that must
// not be extracted (unsafe name, link, encryption).
std::optional<std::vector<ArchiveMember>> list_members(const QStringList& volumes,
                                                       const ReadOptions& options, QString* error);

// Extracts the matching members into `staging` (an empty directory). On failure the staging
// directory may hold debris; the caller removes it.
ArchiverResult extract_to_staging(const QStringList& volumes, const QString& staging,
                                  const ReadOptions& options);

// Renames one file; false (with errno set) when it cannot. The default is rename(2); tests pass
// one that fails on purpose.
using RenameFile = std::function<bool(const QString& from, const QString& to)>;

// Moves every file of `staging` into `target` under the same relative name, all or nothing. An
// existing file of the same name in any letter case is replaced (overwrite) or kept (no
// overwrite); a replaced file is first moved aside, so that when a later move fails every file
// already moved goes back, the replaced ones return and the directories made are removed: the
// target is then as it was before the call.
ArchiverResult install_staged(const QString& staging, const QString& target, bool overwrite,
                              const RenameFile& rename_file = {});

// The frame of every extraction: makes the target, a fresh staging directory inside it, lets
// `fill` put the members there, then installs them with install_staged(). When any step fails
// the target is as it was (and removed again if this call made it).
ArchiverResult extract_through_staging(
    const ExtractJob& job, const std::function<ArchiverResult(const QString& staging)>& fill);

// Extracts in this process: staging inside the target, then install. Leaves nothing in the
// target when it fails.
ArchiverResult extract_in_process(const ExtractJob& job, const ReadOptions& options);

}  // namespace ism
