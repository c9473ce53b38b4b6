/*
 * Packs documents into an archive, seals it with a description and records the export in the
 * journal. open or set_kind has to run before start, because they fix the file name stem that both
 * the archive and the sealed package are built from. start checks the request and then takes one
 * of two paths: outgoing mail goes through a transfer table in a temporary directory, all data is
 * packed straight from the vessel directory. Changes to the source data depend on the sealed
 * package: sent documents are deleted only after it exists, and the export date is put back when
 * packing or sealing fails.
 */
#include "exchange/OperativeExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archive/Archiver.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/UserJournal.h"
#include "exchange/OperativeCopy.h"
#include "exchange/Package.h"
#include "exchange/PackageNames.h"
#include "platform/Paths.h"

namespace ism {
namespace {

const QString kAlias = QStringLiteral("USERDOCS");
constexpr const char* kExpDocs = "EXP_DOCS.DBF";

// Closes the alias when the scope ends, so the early returns below need no cleanup of their own.
// An instance must be created only after the open succeeded.
struct OpenedAlias {
  DataEnv& env;
  QString alias;
  ~OpenedAlias() {
    if (!alias.isEmpty()) env.ws.close(alias);
  }
};

// Comparing the beginning without case lets one test cover the archive, the sealed package and
// names lengthened by _1.
bool starts_taken(const QString& dir, const QString& stem_name) {
  for (const QString& name : QDir(dir).entryList(QDir::Files))
    if (name.startsWith(stem_name, Qt::CaseInsensitive)) return true;
  return false;
}

// The outgoing folder's documents of a year: their keys and values.
struct Outgoing {
  std::vector<QString> keys;
  std::vector<RecordValues> values;
};

// False means the year has no USERDOCS, the table cannot be opened or a record cannot be read. A
// missing outgoing folder is true with nothing added, which start_outgoing then reports as an
// empty folder.
bool read_outgoing(ExchangeSite& site, const QString& year, Outgoing* out) {
  if (!site.has_year(year)) return false;
  const QString alias = QStringLiteral("OUT_%1").arg(year);
  if (opn_basa(site.env(), QStringLiteral("USERDOCS"),
               OpenArgs().set_year_path(site.year_path(year)).set_alias(alias).set_no_select())
          .isEmpty())
    return false;
  OpenedAlias guard{site.env(), alias};
  xbase::Table& t = site.env().ws.find(alias)->table();
  const QString folder = find_folder(t, site.g().name_outgoing);
  if (folder.isEmpty()) return true;
  for (uint32_t r : children_of(t, folder)) {
    // A record that cannot be reached is left out of both lists, so it is neither packed nor
    // deleted afterwards.
    if (!t.go(r).ok()) continue;
    auto v = read_values(t);
    if (!v) return false;
    out->keys.push_back(field_text(t, "doc_key"));
    out->values.push_back(std::move(*v));
  }
  return true;
}

// A year without USERDOCS, a table that cannot be opened and an empty folder all give 0, so the
// number alone does not tell them apart.
int count_children(ExchangeSite& site, const QString& year) {
  if (!site.has_year(year)) return 0;
  const QString alias = QStringLiteral("CNT_%1").arg(year);
  if (opn_basa(site.env(), QStringLiteral("USERDOCS"),
               OpenArgs().set_year_path(site.year_path(year)).set_alias(alias).set_no_select())
          .isEmpty())
    return 0;
  OpenedAlias guard{site.env(), alias};
  xbase::Table& t = site.env().ws.find(alias)->table();
  return static_cast<int>(children_of(t, find_folder(t, site.g().name_outgoing)).size());
}

QString timed_out_text(const ArchiverResult& r) {
  return r.message + QStringLiteral(" No package has been made.");
}

}  // namespace

OperativeExport::OperativeExport(ExchangeSite& site) : site_(site) {}

QString OperativeExport::fresh_stem(bool all) const {
  const QString stamp = package_stamp(site_.env().clock.now());
  QString name = operative_package_name(site_.vessel(), all, stamp);
  // The stem is the full path without its extension: package_path adds .ISM to it and start builds
  // the .RAR name from the same stem, which keeps the two side by side.
  name.chop(4);  // ".ISM"
  return QDir(site_.g().dir_export).filePath(name);
}

QString OperativeExport::open() {
  kind_ = PackageKind::OutgoingMail;
  stem_ = fresh_stem(false);
  // Waiting helps because the stem contains a stamp of the clock: a later call of open builds a
  // different name.
  if (starts_taken(site_.g().dir_export, QFileInfo(stem_).fileName()))
    return QStringLiteral("Подождите 1 Минуту, Пожалуйста ...");
  return {};
}

// In the office the kind is forced to outgoing mail and the stem made by open stays in use. On
// board the stem is made anew, since the kind is part of the name.
void OperativeExport::set_kind(PackageKind kind) {
  kind_ = site_.on_board() ? kind : PackageKind::OutgoingMail;
  if (!site_.on_board()) return;
  stem_ = fresh_stem(kind_ == PackageKind::AllData);
  // Each round lengthens the stem, so X becomes X_1, then X_1_1, until no file of dir_export
  // begins with it.
  while (starts_taken(site_.g().dir_export, QFileInfo(stem_).fileName()))
    stem_ += QStringLiteral("_1");
}

QStringList OperativeExport::year_entries() const {
  QStringList out{kAllYears};
  const int now = site_.today().year();
  // The loop covers eleven years at most, newest first: from 2024 it tries 2024 down to 2014.
  for (int y = now; y >= now - 10; --y)
    if (site_.has_year(QString::number(y))) out << QString::number(y);
  return out;
}

int OperativeExport::count() {
  if (kind_ == PackageKind::AllData) return -1;
  site_.close_view();
  return count_children(site_, site_.current_year());
}

int OperativeExport::count_last_year() {
  return count_children(site_, QString::number(site_.today().year() - 1));
}

// The refusals for an empty addressee or comment and for a missing archiver come before any file
// is touched, so the user can correct the entry and start again.
ExchangeResult OperativeExport::start(const ExportRequest& request,
                                      const ExchangeProgress& progress) {
  if (request.addressee.trimmed().isEmpty())
    return ExchangeResult::refused(QStringLiteral("Заполните поле <КОМУ>, пожалуйста ..."));
  if (request.comment.trimmed().isEmpty())
    return ExchangeResult::refused(QStringLiteral("Заполните поле <КОММЕНТАРИЙ>, пожалуйста ..."));
  QString archive = package_path();
  // Four characters are cut because package_path ends in .ISM: X.ISM becomes X and then X.RAR.
  archive.chop(4);
  archive = capitalised_file_path(archive + QStringLiteral(".RAR"));

  // This description serves the full export only. start_outgoing builds its own, because its
  // content line needs the number of documents, known only once the folders are read.
  PackageDescription d;
  d.vessel = site_.vessel();
  d.side = site_.on_board() ? kSideBranch : kSideOffice;
  d.addressee = request.addressee.trimmed();
  d.kind = kind_;
  d.registers = kind_ == PackageKind::OutgoingMail && request.registers;
  d.date_time = package_datetime_text(site_.env().clock.now());
  d.comment = request.comment;
  site_.close_view();
  if (archiver_missing(site_.g().SPR_rar))
    return ExchangeResult::refused(QStringLiteral("WinRar.exe is Required ... "));
  // A leftover archive of this name has to go, since adding to an existing archive would keep its
  // old members in the new package.
  QFile::remove(archive);
  ExchangeResult r;
  if (kind_ == PackageKind::AllData) {
    d.content = all_data_content(request.year);
    r = start_all(request, archive, make_package_description(d), progress);
  } else {
    r = start_outgoing(request, archive, progress);
  }
  // Only a finished package enters the journal; refusals return without an entry.
  if (r.ok)
    TO_JOUR(site_.env(), QStringLiteral("Export ") + QFileInfo(r.path).fileName(), site_.branch());
  return r;
}

// The plain archive is deleted whether or not the sealing worked, so a failure leaves no half-made
// package behind. Callers must therefore not use the archive path after this call.
ExchangeResult OperativeExport::seal(const QString& archive, const QByteArray& description) {
  const QString package = seal_package(archive, description);
  QFile::remove(archive);
  if (package.isEmpty())
    return ExchangeResult::refused(
        QStringLiteral("%1 cannot be sealed; no package has been made.").arg(archive));
  ExchangeResult r;
  r.ok = true;
  r.path = package;
  return r;
}

// The order matters: read the records, copy them into the transfer table, pack, seal, and only
// then delete them from the folders. A return at any earlier step leaves the outgoing documents
// where they are.
ExchangeResult OperativeExport::start_outgoing(const ExportRequest& request, const QString& archive,
                                               const ExchangeProgress& progress) {
  const QString year = site_.current_year();
  const QString last_year = QString::number(site_.today().year() - 1);
  Outgoing current, last;
  if (!read_outgoing(site_, year, &current))
    return ExchangeResult::refused(QStringLiteral("There is no outgoing mail of %1.").arg(year));
  // The question appears only when last year's folder still holds something, and it names the
  // number. If the user declines, last stays empty, so those documents are neither packed nor
  // deleted.
  const int left_over = count_last_year();
  if (left_over > 0 &&
      site_.prompter().question(
          QStringLiteral("The folder %1 of %2 still holds %3 documents that have not been "
                         "sent.")
                  .arg(site_.g().name_outgoing, last_year)
                  .arg(left_over) +
              site_.g().strend + QStringLiteral("Add them to this package?"),
          Buttons::YesNo, Button::Yes) == Button::Yes)
    read_outgoing(site_, last_year, &last);
  // The check for zero also protects the progress figure below, which divides by total.
  const int total = int(current.values.size() + last.values.size());
  if (total == 0)
    return ExchangeResult::refused(
        QStringLiteral("The folder %1 is empty.").arg(site_.g().name_outgoing));

  // QTemporaryDir replaces the X's with a unique ending and removes the directory with its
  // contents when it goes out of scope. It has to outlive the call to the archiver, which reads
  // the transfer table from it.
  QTemporaryDir staging(QDir(site_.g().dir_tmp).filePath(QStringLiteral("E-XXXXXX")));
  if (!staging.isValid())
    return ExchangeResult::refused(
        QStringLiteral("%1 cannot be used for the export.").arg(site_.g().dir_tmp));
  const QString exp_docs = staging.filePath(QString::fromLatin1(kExpDocs));
  {
    // Only the structure of the current year's USERDOCS is taken over, no records. Last year's
    // documents are fitted to it by field name, and fields it does not have are dropped.
    const QString alias = QStringLiteral("EXP_SRC");
    if (opn_basa(site_.env(), QStringLiteral("USERDOCS"),
                 OpenArgs().set_year_path(site_.year_path(year)).set_alias(alias).set_no_select())
            .isEmpty())
      return ExchangeResult::refused(QStringLiteral("USERDOCS of %1 cannot be opened.").arg(year));
    OpenedAlias guard{site_.env(), alias};
    if (!xbase::copy_structure(site_.env().ws.find(alias)->table(), exp_docs.toStdString()).ok())
      return ExchangeResult::refused(QStringLiteral("%1 cannot be made.").arg(exp_docs));
  }
  {
    // The table lives in a block of its own, so it is written and closed before the archiver reads
    // its files.
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(exp_docs.toStdString(), o);
    if (!t) return ExchangeResult::refused(QStringLiteral("%1 cannot be made.").arg(exp_docs));
    int done = 0;
    for (const Outgoing* part : {&current, &last}) {
      for (const RecordValues& v : part->values) {
        // ok carries the first failure through the field loop: after it no further field is
        // written, and the test below ends the export.
        bool ok = (*t)->append_blank().ok();
        for (const auto& [name, value] : v.fields) {
          const int i = (*t)->field_index(name);
          if (ok && i >= 0 && !std::holds_alternative<xbase::Null>(value))
            ok = (*t)->replace(i, value).ok();
        }
        if (!ok || !(*t)->flush().ok())
          return ExchangeResult::refused(QStringLiteral("%1 cannot be written.").arg(exp_docs));
        // Filling the table takes the first fifth of the bar, packing the rest. The third of ten
        // documents reports 0.2 * 3 / 10 = 0.06, and an archiver at one half is passed on as 0.2 +
        // 0.8 * 0.5 = 0.6.
        if (progress) progress(0.2 * ++done / total, QString::fromLatin1(kExpDocs));
      }
    }
    (void)(*t)->close();
  }

  std::vector<AddJob> jobs;
  AddJob docs;
  docs.archive = archive;
  // The wildcard takes in the files that belong to the table beside the .dbf, such as the one
  // holding its memo fields.
  docs.sources = {staging.filePath(QStringLiteral("EXP_DOCS*.*"))};
  docs.recurse = true;
  docs.paths = StoredPaths::Relative;
  jobs.push_back(docs);
  const bool registers = request.registers;
  if (registers) {
    // The copy keeps the archive and the relative paths, so the registers go into the same
    // archive. Recursion is turned off, so only files directly in the year directory are taken.
    AddJob regs = docs;
    regs.recurse = false;
    regs.sources = {QDir(site_.year_dir(year)).filePath(QStringLiteral("NONCONF.*")),
                    QDir(site_.year_dir(year)).filePath(QStringLiteral("PERSON.*"))};
    jobs.push_back(regs);
  }
  auto archiver = archiver_for(site_.g());
  const ArchiverResult r = add_with_manifest(
      *archiver, jobs, site_.wait(WaitPlan::polling(1000, 300)), staging.path(),
      progress
          ? ExchangeProgress([&](double f, const QString& t) { return progress(0.2 + 0.8 * f, t); })
          : ExchangeProgress());
  if (!r.ok()) return ExchangeResult::refused(timed_out_text(r));

  PackageDescription d;
  d.vessel = site_.vessel();
  d.side = site_.on_board() ? kSideBranch : kSideOffice;
  d.addressee = request.addressee.trimmed();
  d.kind = PackageKind::OutgoingMail;
  d.content = outgoing_mail_content(total);
  d.registers = registers;
  d.date_time = package_datetime_text(site_.env().clock.now());
  d.comment = request.comment;
  ExchangeResult sealed = seal(archive, make_package_description(d));
  if (!sealed.ok) return sealed;
  sealed.count = total;
  // The keys collected while reading are passed on, so a document put into the folder during the
  // export stays there for the next one.
  empty_outgoing_folder(site_, year, current.keys);
  if (!last.keys.empty()) empty_outgoing_folder(site_, last_year, last.keys);
  site_.prompter().message(sealed.path + QStringLiteral(" Has Been Created ..."),
                           Icon::Information);
  return sealed;
}

ExchangeResult OperativeExport::start_all(const ExportRequest& request, const QString& archive,
                                          const QByteArray& description,
                                          const ExchangeProgress& progress) {
  const QString dir = site_.vessel_dir();
  // The shipfile serves as the sign that there is data for this vessel, and it is also the table
  // that takes the export date.
  const QString shipfile = join_path(dir, QStringLiteral("class/shipfile.dbf"));
  if (!file_exists(shipfile))
    return ExchangeResult::refused(QStringLiteral("No Data For ") + site_.vessel());
  // The date of the last full export travels inside the package; it stays stored only when
  // the package was made.
  const QString ship_path = resolve_path(shipfile);
  // Stays empty when the table cannot be opened, has no record or field, or cannot be locked;
  // restore_date then writes nothing.
  std::optional<xbase::Value> old_date;
  {
    auto t = xbase::Table::open(ship_path.toStdString());
    if (t && (*t)->top().ok() && !(*t)->eof()) {
      const int f = (*t)->field_index("date_br");
      // The date goes in before packing, so an archive that includes the shipfile carries the new
      // date. Only the first record is used.
      if (f >= 0 && (*t)->lock_record().ok()) {
        if (auto v = (*t)->get(f)) old_date = *v;
        (void)(*t)->replace(f, xbase::Date{static_cast<int32_t>(site_.today().toJulianDay())});
        (void)(*t)->flush();
        (void)(*t)->unlock_all();
      }
    }
  }
  // Both failures after this point, packing and sealing, have to call this; otherwise the vessel
  // would show a full export that was never made.
  const auto restore_date = [&] {
    if (!old_date) return;
    auto t = xbase::Table::open(ship_path.toStdString());
    if (t && (*t)->top().ok() && !(*t)->eof() && (*t)->lock_record().ok()) {
      (void)(*t)->replace((*t)->field_index("date_br"), *old_date);
      (void)(*t)->flush();
      (void)(*t)->unlock_all();
    }
  };

  QTemporaryDir scratch(QDir(site_.g().dir_tmp).filePath(QStringLiteral("E-XXXXXX")));
  AddJob job;
  job.archive = archive;
  job.recurse = true;
  job.paths = StoredPaths::Relative;
  if (request.year == kAllYears) {
    job.sources = {QDir(dir).filePath(QStringLiteral("*.*"))};
  } else {
    // The sources start inside the year directory, so their relative paths lack the year.
    // archive_path gives it back, and the members lie as they would in a package of all years.
    job.archive_path = request.year;
    job.sources = {QDir(QDir(dir).filePath(request.year)).filePath(QStringLiteral("*.*"))};
  }
  auto archiver = archiver_for(site_.g());
  const ArchiverResult r = add_with_manifest(
      *archiver, {job}, site_.wait(WaitPlan::polling(1000, 300)), scratch.path(), progress);
  if (!r.ok()) {
    restore_date();
    return ExchangeResult::refused(timed_out_text(r));
  }
  // Unlike the outgoing mail, a full export leaves the outgoing folder as it is: nothing is
  // deleted after sealing.
  ExchangeResult sealed = seal(archive, description);
  if (!sealed.ok) {
    restore_date();
    return sealed;
  }
  site_.prompter().message(sealed.path + QStringLiteral(" Has Been Created ..."),
                           Icon::Information);
  return sealed;
}

// Deletes only records that are still children of the outgoing folder and whose key is in the
// list, so a document moved elsewhere since it was read is kept.
void empty_outgoing_folder(ExchangeSite& site, const QString& year,
                           const std::vector<QString>& keys) {
  if (keys.empty()) return;
  const QString alias = QStringLiteral("DEL_%1").arg(year);
  if (opn_basa(site.env(), QStringLiteral("USERDOCS"),
               OpenArgs().set_year_path(site.year_path(year)).set_alias(alias).set_no_select())
          .isEmpty())
    return;
  OpenedAlias guard{site.env(), alias};
  xbase::Table& t = site.env().ws.find(alias)->table();
  const QString folder = find_folder(t, site.g().name_outgoing);
  QSet<QString> wanted(keys.begin(), keys.end());
  for (uint32_t r : children_of(t, folder)) {
    if (!t.go(r).ok() || !wanted.contains(field_text(t, "doc_key"))) continue;
    // The lock is taken and released for each record, so other workstations are held up only
    // briefly. Deleting only marks the record, and its key still counts when NextDocKey looks for
    // the largest.
    rec_lock(site.env(), 0, alias);
    (void)t.set_deleted(true);
    (void)t.flush();
    unlock(site.env(), alias);
  }
  // A refresh is asked for only when the emptied folder belongs to the current year; deleting from
  // last year's folder does not trigger one.
  if (year == site.current_year()) site.refresh(folder);
}

}  // namespace ism
