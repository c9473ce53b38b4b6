// The manifest of a package: a member "MANIFEST.SHA256" at the archive's root in the format of
// sha256sum (the hash in lower-case hex, two blanks, the member's path with "/" between
// directories, one member a line), so that anyone can check an unpacked package with
// `sha256sum -c MANIFEST.SHA256`. Installations that do not know it unpack it as one more
// file and ignore it.
//
// Every package this installation makes carries one (operative packages, initialisation files,
// manuals, year archives): add_with_manifest() runs the archiver jobs and then adds the manifest
// of exactly the files those jobs stored. The receiving side unpacks into a private staging
// directory and checks it with verify_manifest() before anything reaches the data; a package
// without a manifest (from an older installation) is taken as it is.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "archive/Archiver.h"

namespace ism {

inline constexpr const char* kManifestName = "MANIFEST.SHA256";

// Progress of hashing and packing: fraction 0..1 and a caption; false asks to stop.
using ExchangeProgress = std::function<bool(double fraction, const QString& text)>;

// Runs the jobs on `archiver` one after another (all into one archive, the first job's), then
// adds MANIFEST.SHA256 for every file they stored. scratch_dir: a private directory for the
// manifest file. A failed or timed-out run is returned as it is; the archive is then removed.
ArchiverResult add_with_manifest(Archiver& archiver, const std::vector<AddJob>& jobs,
                                 const WaitPlan& wait, const QString& scratch_dir,
                                 const ExchangeProgress& progress = {});

// Adds MANIFEST.SHA256 of the files that `jobs` have stored to their archive, for callers that
// ran the jobs themselves. A failed run is returned as it is (the archive is left to the caller).
ArchiverResult add_manifest(Archiver& archiver, const std::vector<AddJob>& jobs,
                            const WaitPlan& wait, const QString& scratch_dir);

// Checks an unpacked package (verify_manifest) and takes the manifest out of the directory, so
// that it does not reach the data. The problem, or empty.
QString check_and_drop_manifest(const QString& dir, const ExchangeProgress& progress = {});

// The manifest text of files: (stored name, path on disk). Empty and *error set when a file
// cannot be read.
QByteArray manifest_text(const std::vector<std::pair<QString, QString>>& files, QString* error,
                         const ExchangeProgress& progress = {});

struct ManifestCheck {
  bool present = false;  // the package carries a manifest
  QString problem;       // empty when every member is there, unchanged, and listed
};

// Checks the unpacked package in `dir` against its MANIFEST.SHA256: every listed member must
// be there with its hash, and every file there must be listed. Without a manifest: present is
// false and there is no problem.
ManifestCheck verify_manifest(const QString& dir, const ExchangeProgress& progress = {});

}  // namespace ism
