// `exp_ship`: makes an operative documents package in dir_export. Kind 2 ("ИСХОДЯЩАЯ ПОЧТА")
// packs the outgoing folder of the current year (and, when the user agrees, what last year's
// outgoing folder still holds after New Year), with the year's NONCONF and PERSON on request;
// kind 1 ("ВСЕ ДОКУМЕНТЫ", on board only) packs the whole vessel data directory or one year.
//
// The transfer table EXP_DOCS is made in a private directory, never in the shared vessel
// directory, so two exports cannot meet and an export cannot delete a received EXP_DOCS.
// Every package carries its MANIFEST.SHA256. Only a package that was made and sealed empties
// the outgoing folder, and only then does a full export store its date in date_br.
#pragma once

#include <QStringList>

#include "exchange/ExchangeSite.h"
#include "exchange/PackageDescription.h"
#include "exchange/PackageManifest.h"

namespace ism {

struct ExportRequest {
  PackageKind kind = PackageKind::OutgoingMail;
  QString year = QStringLiteral("ВСЕ ГОДА");  // kind 1: kAllYears or four digits
  QString addressee;
  QString comment;
  bool registers = false;
};

class OperativeExport {
 public:
  explicit OperativeExport(ExchangeSite& site);

  // Opening: the name stem from the current date and time. A refusal text when a file of
  // dir_export already begins with it ("Подождите 1 Минуту, Пожалуйста ..."), else empty.
  QString open();
  // The package to be made (stem + ".ISM").
  QString package_path() const { return stem_ + QStringLiteral(".ISM"); }
  // Changing the content button: on board a fresh stem ("_ALL_" for kind 1), "_1" appended
  // while a file begins with it.
  void set_kind(PackageKind kind);
  PackageKind kind() const { return kind_; }

  // "ВСЕ ГОДА", then every year from the current one back ten years that has a USERDOCS.
  QStringList year_entries() const;
  // Documents in the current year's outgoing folder (kind 2); -1 for kind 1 (blank count).
  int count();
  // Documents still in last year's outgoing folder.
  int count_last_year();

  // START. The refusal messages of the window; on success the package's path.
  ExchangeResult start(const ExportRequest& request, const ExchangeProgress& progress = {});

 private:
  QString fresh_stem(bool all) const;
  ExchangeResult start_outgoing(const ExportRequest& request, const QString& archive,
                                const ExchangeProgress& progress);
  ExchangeResult start_all(const ExportRequest& request, const QString& archive,
                           const QByteArray& description, const ExchangeProgress& progress);
  ExchangeResult seal(const QString& archive, const QByteArray& description);

  ExchangeSite& site_;
  QString stem_;
  PackageKind kind_ = PackageKind::OutgoingMail;
};

// Deletes the records of the outgoing folder of a year (each under its record lock).
void empty_outgoing_folder(ExchangeSite& site, const QString& year,
                           const std::vector<QString>& keys);

}  // namespace ism
