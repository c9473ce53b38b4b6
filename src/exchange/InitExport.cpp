/*
 * Builds a vessel's initialisation package in two stages: the CLASS directory inside the vessel's
 * data is rebuilt from the office references, then the whole data directory is archived together
 * with a manifest. The helpers write filtered or plain copies of reference tables and report
 * failure as false, which export_init turns into one refusal. The order matters, because the
 * archive takes whatever CLASS holds at that moment.
 */
#include "exchange/InitExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archive/Archiver.h"
#include "data/Catalogue.h"
#include "data/Opener.h"
#include "data/UserJournal.h"
#include "exchange/OperativeCopy.h"
#include "exchange/PackageNames.h"
#include "platform/Paths.h"

namespace ism {
namespace {

QString klas_table(ExchangeSite& site, const char* name) {
  const CatalogueEntry* e = catalogue::find(QString::fromLatin1(name));
  if (e) return table_path(site.env(), *e, {});
  return resolve_path(join_path(site.g().SPR_klas.trimmed(), QString::fromLatin1(name) + ".DBF"));
}

// A new table of from's structure holding the records that keep() accepts.
bool write_filtered(const QString& from_path, const QString& to_path,
                    const std::function<bool(xbase::Table&)>& keep) {
  xbase::OpenOptions ro;
  ro.read_only = true;
  auto from = xbase::Table::open(from_path.toStdString(), ro);
  if (!from) return false;
  // The target is made from the source's structure first and then reopened exclusively for
  // appending.
  if (!xbase::copy_structure(**from, to_path.toStdString(), true).ok()) return false;
  xbase::OpenOptions ex;
  ex.mode = xbase::OpenMode::Exclusive;
  auto to = xbase::Table::open(to_path.toStdString(), ex);
  if (!to) return false;
  for (auto st = (*from)->top(); st.ok() && !(*from)->eof(); st = (*from)->skip()) {
    if (!keep(**from)) continue;
    auto v = read_values(**from);
    if (!v || !(*to)->append_blank().ok()) return false;
    for (const auto& [name, value] : v->fields) {
      const int i = (*to)->field_index(name);
      // Fields are matched by name, not by position. A null is not written, so that field keeps
      // what append_blank gave it.
      if (i >= 0 && !std::holds_alternative<xbase::Null>(value) && !(*to)->replace(i, value).ok())
        return false;
    }
    if (!(*to)->flush().ok()) return false;
  }
  return (*to)->close().ok();
}

bool copy_file(const QString& from, const QString& to) {
  // QFile::copy refuses to overwrite, so the old target has to go first. It is gone even when the
  // source turns out to be missing.
  QFile::remove(to);
  return file_exists(from) && QFile::copy(resolve_path(from), to);
}

// Removes a file of dir in any letter case.
void remove_member(const QString& dir, const QString& name) {
  // On a case-sensitive file system shipfile.dbf and SHIPFILE.DBF can lie side by side; both must
  // go, or the old one would travel beside the new one.
  for (const QString& f : QDir(dir).entryList(QDir::Files))
    if (f.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(QDir(dir).filePath(f));
}

}  // namespace

QString init_package_path(ExchangeSite& site) {
  return QDir(site.g().dir_mail_init)
      .filePath(init_package_name(site.vessel(), package_date(site.today())));
}

ExchangeResult export_init(ExchangeSite& site, const QString& path,
                           const ExchangeProgress& progress) {
  if (site.on_board())
    return ExchangeResult::refused(
        QStringLiteral("The initialisation file is made in the office."));
  if (archiver_missing(site.g().SPR_rar))
    return ExchangeResult::refused(QStringLiteral("WinRar.exe Required ... "));
  if (path.trimmed().isEmpty())
    return ExchangeResult::refused(QStringLiteral("Select File For EXPORT, Please"));
  // The view is closed only after the refusals above, and before any file of the vessel is
  // touched.
  site.close_view();
  const QString dir = site.vessel_dir();
  const QString cls = QDir(dir).filePath(QStringLiteral("CLASS"));
  if (!QDir().mkpath(cls))
    return ExchangeResult::refused(QStringLiteral("%1 cannot be made.").arg(cls));
  const QString branch = site.branch();
  // Index and memo files go along with the tables, so that none left from an earlier export is
  // paired with a newly written table.
  for (const char* name : {"SHIPFILE", "USERLIST", "ACC_INF", "FIND_DOC", "FIND_KEY"}) {
    for (const char* ext : {".DBF", ".CDX", ".FPT"})
      remove_member(cls, QString::fromLatin1(name) + ext);
  }
  // The && chain stops at the first failure, and ok carries that through the copies below. The
  // vessel's row is found by its branch directory, not by its name.
  bool ok =
      write_filtered(klas_table(site, "VESSEL"), QDir(cls).filePath(QStringLiteral("SHIPFILE.DBF")),
                     [&](xbase::Table& t) {
                       return field_text(t, "dir_br").compare(branch, Qt::CaseInsensitive) == 0;
                     }) &&
      write_filtered(klas_table(site, "USERLIST"),
                     QDir(cls).filePath(QStringLiteral("USERLIST.DBF")), [](xbase::Table& t) {
                       return field_text(t, "us_name").toUpper().startsWith(QLatin1String("USER"));
                     });
  const QString klas = site.g().SPR_klas.trimmed();
  ok = ok && copy_file(join_path(klas, QStringLiteral("acc_inf.DBF")),
                       QDir(cls).filePath(QStringLiteral("ACC_INF.DBF")));
  // The keyword tables travel when the office has them.
  for (const char* name : {"FIND_DOC", "FIND_KEY"}) {
    const QString from = join_path(klas, QString::fromLatin1(name) + ".DBF");
    // A missing keyword table is no failure, unlike a missing acc_inf. Its old copy was removed
    // above, so the package then simply has none.
    if (file_exists(from))
      ok = ok && copy_file(from, QDir(cls).filePath(QString::fromLatin1(name) + ".DBF"));
  }
  if (!ok)
    return ExchangeResult::refused(
        QStringLiteral("The references of %1 cannot be written into %2.").arg(site.vessel(), cls));

  // The old package is removed so that the archiver starts a new file instead of adding to earlier
  // contents.
  QFile::remove(path);
  QDir().mkpath(QFileInfo(path).path());
  // The directory deletes itself when the function returns, so it must stay in scope until the
  // archiver is done.
  QTemporaryDir scratch(QDir(site.g().dir_tmp).filePath(QStringLiteral("N-XXXXXX")));
  AddJob job;
  job.archive = path;
  job.recurse = true;
  job.paths = StoredPaths::Relative;
  job.sources = {QDir(dir).filePath(QStringLiteral("*.*"))};
  auto archiver = archiver_for(site.g());
  const ArchiverResult r = add_with_manifest(
      *archiver, {job}, site.wait(WaitPlan::polling(5000, 100)), scratch.path(), progress);
  if (!r.ok())
    return ExchangeResult::refused(r.message + QStringLiteral(" No file has been made."));
  // The journal entry and the message come after the archiver's result is checked, so a failed
  // export leaves neither.
  TO_JOUR(site.env(), QStringLiteral("Export ") + QFileInfo(path).fileName(), site.branch());
  site.prompter().message(path + QStringLiteral(" Has Been Created ..."), Icon::Information);
  ExchangeResult out;
  out.ok = true;
  out.path = path;
  return out;
}

}  // namespace ism
