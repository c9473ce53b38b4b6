// Operative documents packages (".ISM"): an archive of S bytes, then a description of N bytes
// (N >= 100, PackageDescription.h), then a 20-byte trailer:
//
//   OFFSET  SIZE  CONTENT
//   0       3     "ISM"
//   3       5     N, decimal, right-aligned, blank-padded
//   8       12    S, decimal, right-aligned, blank-padded
//
// so the file is S + N + 20 bytes long. In a volume set only the first volume carries the
// description and trailer. Every operation here leaves the package file as it was when it
// fails.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "exchange/PackageDescription.h"

namespace ism {

inline constexpr int kTrailerSize = 20;

// The archive-size field of a trailer written blank: the archive is everything before the
// description.
inline constexpr qint64 kArchiveSizeUnknown = -1;

struct PackageTrailer {
  int description_size = 0;  // N
  qint64 archive_size = 0;   // S

  QByteArray encode() const;
  // nullopt unless the bytes begin with "ISM" and both numbers are blank-padded digits; an
  // all-blank archive size decodes as kArchiveSizeUnknown.
  static std::optional<PackageTrailer> decode(QByteArrayView last20);
};

struct PackageInfo {
  QString path;
  qint64 file_size = 0;
  PackageTrailer trailer;
  QByteArray description_bytes;  // the N raw bytes
  PackageDescription description;
  bool imported = false;  // byte 75 of the description is 'X'
};

// Reads the trailer and description of a package. nullopt when the file cannot be read, its
// last 20 bytes do not begin with "ISM", N is below 100 or N + 20 exceeds the file: such a
// file has no description. S is not checked here (the mail centre lists such a package);
// recover_package_archive() refuses an S beyond the file.
std::optional<PackageInfo> read_package_description(const QString& path);

// Appends description + trailer to the finished archive `archive_path` (".RAR" or any name)
// and renames it to the same name with ".ISM". Returns the package path, or an empty text on
// failure (the archive is then left unchanged).
QString seal_package(const QString& archive_path, const QByteArray& description);

// Copies a package to `dir` under its name with ".RAR" in place of ".ISM" and cuts the copy to
// the archive size S. Returns the copy's path, or an empty text when the package has no valid
// trailer, S is zero or the copy fails (no partial copy is left behind).
QString recover_package_archive(const QString& package_path, const QString& dir);

// Writes the import mark 'X' at description position 75 in place. False when the package has
// no valid description or cannot be written.
bool mark_package_imported(const QString& package_path);

}  // namespace ism
