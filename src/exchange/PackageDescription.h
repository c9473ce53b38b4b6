// The description of an operative documents package: fixed byte fields in code page 1251,
// written after the archive and before the trailer.
//
//   POS (1-based)  WIDTH  CONTENT
//   1-20           20     vessel the package concerns, blank-padded
//   21-26          6      side that made it: "Branch" (vessel) or "Office"
//   27-56          30     addressee as typed, blank-padded
//   57             1      kind: '1' all data, '2' outgoing mail
//   58-82          25     content: "ALL DATA IN " + year or "ВСЕ ГОДА" (kind 1), or the number
//                         of documents right-aligned in 7 characters (kind 2), blank-padded
//   83             1      '1' when the registers (nonconformities, crew) travel along, else '0'
//   84             1      blank
//   85-100         16     creation date and time, "dd.MM.yyyy hh:mm"
//   101-N          N-100  comment
//
// Byte 75 doubles as the import mark ('X' once the package has been imported).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace ism {

inline constexpr int kDescriptionFixedSize = 100;
inline constexpr int kImportMarkPosition = 75;  // 1-based, inside the description
inline constexpr char kImportMark = 'X';

inline const QString kSideBranch = QStringLiteral("Branch");
inline const QString kSideOffice = QStringLiteral("Office");
inline const QString kAllYears = QStringLiteral("ВСЕ ГОДА");

enum class PackageKind : char { AllData = '1', OutgoingMail = '2' };

struct PackageDescription {
  QString vessel;
  QString side;  // kSideBranch or kSideOffice
  QString addressee;
  PackageKind kind = PackageKind::OutgoingMail;
  QString content;  // the 25-character field as text (trailing blanks trimmed on decode)
  bool registers = false;
  QString date_time;  // 16 characters, package_datetime_text()
  QString comment;

  // Reads the fields of a description of at least 100 bytes; nullopt for a shorter one.
  // Text fields come back without trailing blanks; the content keeps an import mark.
  static std::optional<PackageDescription> decode(QByteArrayView bytes);
};

// Content texts of the two kinds: "ALL DATA IN " + year (or kAllYears), and the count of
// documents right-aligned in seven characters.
QString all_data_content(const QString& year_or_all);
QString outgoing_mail_content(int documents);

// Lays the fields out at their byte positions. Overlong fields are cut to their width; the
// comment is kept whole, so the result is at least 100 bytes.
QByteArray make_package_description(const PackageDescription& d);

// The application's date-time text as packages carry it: day first, four-digit year, 24 hours,
// exactly 16 characters.
QString package_datetime_text(const QDateTime& at);

}  // namespace ism
