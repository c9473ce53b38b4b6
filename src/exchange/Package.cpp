/*
 * Seals an archive into a package by appending a description and a trailer, and finds them again
 * by working backwards from the end of the file. Reading, recovering and marking go through
 * valid_trailer, which settles N and S before an offset is computed from them. Nothing is kept
 * between calls: the file itself is the state. Sealing undoes a failed append by cutting the file
 * back, and recovery builds its copy aside until it is complete.
 */
#include "exchange/Package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ism {
namespace {

constexpr QByteArrayView kMagic = "ISM";
constexpr int kSizeWidthN = 5;
constexpr int kSizeWidthS = 12;

// A right-aligned, blank-padded decimal field; nullopt for anything else.
std::optional<qint64> padded_number(QByteArrayView field) {
  qsizetype i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return std::nullopt;
  qint64 value = 0;
  // Blanks may stand only before the first digit: "  120" gives 120, while "12 0" is refused.
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
    value = value * 10 + (field[i] - '0');
  }
  return value;
}

QByteArray padded(qint64 value, int width) {
  QByteArray digits = QByteArray::number(value);
  return QByteArray(std::max<qsizetype>(0, width - digits.size()), ' ') + digits;
}

// Reads and checks the trailer of an open file; the description must fit into the file.
std::optional<PackageTrailer> valid_trailer(QFile& f) {
  const qint64 size = f.size();
  if (size < kTrailerSize || !f.seek(size - kTrailerSize)) return std::nullopt;
  const QByteArray last = f.read(kTrailerSize);
  auto trailer = PackageTrailer::decode(last);
  if (!trailer || trailer->description_size < kDescriptionFixedSize ||
      trailer->description_size + kTrailerSize > size)
    return std::nullopt;
  // A blank S is derived from the file, so callers get a usable size: 1000 bytes with N = 120 give
  // 1000 - 20 - 120 = 860. A written S is passed on without being compared to the file size.
  if (trailer->archive_size == kArchiveSizeUnknown)
    trailer->archive_size = size - kTrailerSize - trailer->description_size;
  return trailer;
}

// Replaces just the last suffix, in the same directory: "A.B.RAR" becomes "A.B.ISM", and "A"
// without a suffix becomes "A.ISM".
QString with_suffix(const QString& path, const QString& suffix) {
  const QFileInfo fi(path);
  const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
  return fi.dir().filePath(base + suffix);
}

}  // namespace

QByteArray PackageTrailer::encode() const {
  return kMagic.toByteArray() + padded(description_size, kSizeWidthN) +
         padded(archive_size, kSizeWidthS);
}

std::optional<PackageTrailer> PackageTrailer::decode(QByteArrayView last20) {
  if (last20.size() != kTrailerSize || !last20.startsWith(kMagic)) return std::nullopt;
  const auto n = padded_number(last20.sliced(3, kSizeWidthN));
  const QByteArrayView s_field = last20.sliced(3 + kSizeWidthN, kSizeWidthS);
  // Some writers leave the archive's size blank: the archive then runs up to the description.
  if (!n) return std::nullopt;
  // Must come before padded_number, which refuses a blank field.
  if (s_field.trimmed().isEmpty()) return PackageTrailer{static_cast<int>(*n), kArchiveSizeUnknown};
  const auto s = padded_number(s_field);
  if (!s) return std::nullopt;
  return PackageTrailer{static_cast<int>(*n), *s};
}

std::optional<PackageInfo> read_package_description(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  auto trailer = valid_trailer(f);
  if (!trailer) return std::nullopt;
  PackageInfo info;
  info.path = path;
  info.file_size = f.size();
  info.trailer = *trailer;
  if (!f.seek(info.file_size - kTrailerSize - trailer->description_size)) return std::nullopt;
  info.description_bytes = f.read(trailer->description_size);
  if (info.description_bytes.size() != trailer->description_size) return std::nullopt;
  // decode cannot return nullopt here: valid_trailer demands N >= 100 and exactly N bytes were
  // read.
  info.description = *PackageDescription::decode(info.description_bytes);
  info.imported = info.description_bytes[kImportMarkPosition - 1] == kImportMark;
  return info;
}

QString seal_package(const QString& archive_path, const QByteArray& description) {
  if (description.size() < kDescriptionFixedSize) return {};
  const QString package = with_suffix(archive_path, QStringLiteral(".ISM"));
  if (package != archive_path && QFileInfo::exists(package)) return {};
  QFile f(archive_path);
  if (!f.open(QIODevice::ReadWrite)) return {};
  // The length before the append is both the S of the trailer and the point to which a failed
  // append or rename cuts the file back.
  const qint64 s = f.size();
  const PackageTrailer trailer{static_cast<int>(description.size()), s};
  const QByteArray tail = description + trailer.encode();
  const bool written = f.seek(s) && f.write(tail) == tail.size() && f.flush();
  if (!written) {
    f.resize(s);
    return {};
  }
  f.close();
  if (package != archive_path && !QFile::rename(archive_path, package)) {
    QFile::resize(archive_path, s);
    return {};
  }
  return package;
}

QString recover_package_archive(const QString& package_path, const QString& dir) {
  QFile in(package_path);
  if (!in.open(QIODevice::ReadOnly)) return {};
  const auto trailer = valid_trailer(in);
  if (!trailer || trailer->archive_size <= 0 ||
      trailer->archive_size + trailer->description_size + kTrailerSize > in.size())
    return {};
  const QString copy =
      QDir(dir).filePath(QFileInfo(with_suffix(package_path, QStringLiteral(".RAR"))).fileName());
  // A package already named ".RAR" in dir would be its own target, and the commit would replace it
  // with the cut copy.
  if (QFileInfo(copy).absoluteFilePath() == QFileInfo(package_path).absoluteFilePath()) return {};
  QSaveFile out(copy);
  if (!in.seek(0) || !out.open(QIODevice::WriteOnly)) return {};
  qint64 left = trailer->archive_size;
  QByteArray buffer;
  while (left > 0) {
    // Blocks of at most 1 MiB. An empty read before S bytes are copied means the source failed,
    // and cancelling keeps an incomplete copy from appearing.
    buffer = in.read(std::min<qint64>(left, 1 << 20));
    if (buffer.isEmpty() || out.write(buffer) != buffer.size()) {
      out.cancelWriting();
      return {};
    }
    left -= buffer.size();
  }
  return out.commit() ? copy : QString();
}

bool mark_package_imported(const QString& package_path) {
  QFile f(package_path);
  if (!f.open(QIODevice::ReadWrite)) return false;
  const auto trailer = valid_trailer(f);
  if (!trailer) return false;
  // Position 75 is 1-based, hence the - 1: with 1000 bytes and N = 120 the description starts at
  // 860 and the mark goes to offset 934.
  const qint64 at = f.size() - kTrailerSize - trailer->description_size + kImportMarkPosition - 1;
  return f.seek(at) && f.write(&kImportMark, 1) == 1 && f.flush();
}

}  // namespace ism
