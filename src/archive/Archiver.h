// The archiver seam. Packages, manuals, initialisation files and year archives are made and
// unpacked through an Archiver; callers describe the work once (ArchiveJob.h) and do not care
// which backend runs it.
//
// Backends, chosen by the setting SPR_rar (make_archiver):
//   empty, "builtin", or a Windows program path ("...\WinRar.exe", any "*.exe") -> built-in
//       (libarchive): reads RAR 4/5, ZIP, 7z, writes ZIP; synchronous, so waits end at once.
//       A settings file carried over from a Windows installation therefore keeps working.
//   any other value -> the external program of that path (a RAR-compatible command line),
//       started with an argument vector (never a shell) and waited for by the WaitPlan.
// archiver_missing() tells the callers when to show the "WinRar.exe ..." messages: only when
// an external program is configured and its file does not exist or cannot be run.
//
// Extraction never writes outside the target: absolute names, "..", drive letters and links
// refuse the whole archive before anything is written, and an archive that fails half way
// leaves nothing of it in the target.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "archive/ArchiveJob.h"
#include "settings/Globals.h"

namespace ism {

struct ArchiveMember {
  QString name;  // as stored, "/" between directories
  qint64 size = 0;
  bool directory = false;
  bool link = false;
  bool encrypted = false;
};

struct ArchiverConfig {
  QString spr_rar;  // the setting
  // The sandbox helper (ism-unpack) that reads received archives; empty: look beside the
  // program, then read in-process.
  QString helper;
  // Reading received archives: wall-clock limit and the most bytes an archive may unpack to
  // (the built-in archiver also stops at 16 times the archive's size, at least 256 MB, and
  // at the free space of the target's disk).
  int time_limit_ms = 10 * 60 * 1000;
  qint64 max_bytes = qint64(8) << 30;
  // The fallback reader for what libarchive cannot read (RAR 4 solid, RAR 2); empty: none.
  QString unar = QStringLiteral("unar");
  QString lsar = QStringLiteral("lsar");
  // Threads that deflate the members of a ZIP being written; 0: one a core.
  int pack_workers = 0;
};

class Archiver {
 public:
  virtual ~Archiver() = default;

  // Adds the job's files to the archive (created, or extended when it exists).
  virtual ArchiverResult add(const AddJob& job, const WaitPlan& wait) = 0;
  // Extracts the archive (and the further volumes beside it) into the target.
  virtual ArchiverResult extract(const ExtractJob& job, const WaitPlan& wait) = 0;
  // The members of an archive; nullopt and a message in *error when it cannot be read.
  virtual std::optional<std::vector<ArchiveMember>> list(const QString& archive,
                                                         QString* error) = 0;
  // True for the built-in backend (synchronous; every wait ends at once).
  virtual bool built_in() const = 0;
};

// True when SPR_rar selects the built-in backend.
bool uses_builtin_archiver(const QString& spr_rar);
// True when an external archiver is configured but its program is missing: the callers then
// show their "WinRar.exe ..." message and do nothing.
bool archiver_missing(const QString& spr_rar);

std::unique_ptr<Archiver> make_archiver(const ArchiverConfig& config);
// The archiver the settings choose (SPR_rar, SPR_zipthr).
ArchiverConfig archiver_config(const Globals& g);
std::unique_ptr<Archiver> archiver_for(const Globals& g);

}  // namespace ism
