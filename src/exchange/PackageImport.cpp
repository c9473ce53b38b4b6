/*
 * Brings received data into a vessel's tables, either from a package (import_package) or from an
 * initial archive (import_init). Both unpack into a private staging directory, check the manifest
 * there, take out what must be merged or appended record by record, and hand the remaining files
 * to install_staged. A file handled on its own is therefore deleted from staging first, or the
 * installation would copy it over the result. Questions and checks come before the changes they
 * guard, and the import mark is set once the other steps have succeeded.
 */
#include "exchange/PackageImport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>

#include "archive/ArchiveReading.h"
#include "archive/Archiver.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/UserJournal.h"
#include "data/Years.h"
#include "exchange/OperativeCopy.h"
#include "exchange/Package.h"
#include "exchange/PackageArchive.h"
#include "platform/Paths.h"

namespace ism {
namespace {

// The receiving table is opened under this alias, which OpenedAlias closes again on each way out
// of append_received.
const QString kUserdocs = QStringLiteral("USERDOCS_IN");
const QString kNothing = QStringLiteral(" Nothing has been imported.");

struct OpenedAlias {
  DataEnv& env;
  QString alias;
  ~OpenedAlias() {
    if (!alias.isEmpty()) env.ws.close(alias);
  }
};

// A file of dir by name in any letter case; empty when there is none.
QString member(const QString& dir, const QString& name) {
  // The first match in the directory listing wins; a directory that does not exist lists nothing
  // and so gives an empty text.
  for (const QString& f : QDir(dir).entryList(QDir::Files))
    if (f.compare(name, Qt::CaseInsensitive) == 0) return QDir(dir).filePath(f);
  return {};
}

// The files of a table in dir: base.DBF, .FPT, .CDX, as they are there.
QStringList table_files(const QString& dir, const QString& base) {
  QStringList out;
  for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
    const QString f = member(dir, base + QLatin1String(ext));
    if (!f.isEmpty()) out << f;
  }
  return out;
}

// Unpacks the archive into a fresh private directory and checks it.
struct Unpacked {
  // Owns the staging directory and deletes it with its content, so an Unpacked must outlive each
  // use of a path inside it.
  std::unique_ptr<QTemporaryDir> dir;
  QString error;
};

// Fills "x" below the temporary directory and reports failure through error, with dir still set.
// Extraction covers the progress from 0.05 to 0.30 and the manifest check from 0.30 to 0.50: half
// way through extraction shows 0.05 + 0.25 * 0.5 = 0.175.
Unpacked unpack(ExchangeSite& site, const QString& archive, const ExchangeProgress& progress) {
  Unpacked u;
  u.dir =
      std::make_unique<QTemporaryDir>(QDir(site.g().dir_tmp).filePath(QStringLiteral("I-XXXXXX")));
  if (!u.dir->isValid()) {
    u.error = QStringLiteral("%1 cannot be used for the import.").arg(site.g().dir_tmp);
    return u;
  }
  if (progress) progress(0.05, QFileInfo(archive).fileName());
  const QString target = u.dir->filePath(QStringLiteral("x"));
  auto archiver = archiver_for(site.g());
  ExtractJob job{archive, target, {}, true};
  // An empty progress function must not be called, so the job gets a callback only when there is
  // one to forward to.
  if (progress)
    job.progress = [&](double f) { progress(0.05 + 0.25 * f, QFileInfo(archive).fileName()); };
  const ArchiverResult r = archiver->extract(job, site.wait(WaitPlan::polling(5000, 100)));
  if (!r.ok()) {
    u.error = r.message + kNothing;
    return u;
  }
  // Gives the manifest check a directory to look at even when the archiver has created none.
  QDir().mkpath(target);
  const ManifestCheck check =
      verify_manifest(target, progress ? ExchangeProgress([&](double f, const QString& t) {
                        return progress(0.3 + 0.2 * f, t);
                      })
                                       : ExchangeProgress());
  if (!check.problem.isEmpty()) u.error = check.problem + kNothing;
  return u;
}

QString staged(const Unpacked& u) { return u.dir->filePath(QStringLiteral("x")); }

// Keeps the old tables of a register exclusively while they are replaced, so nobody works on
// them meanwhile; refused while another workstation has them open.
struct RegisterReplace {
  QString base;  // "NONCONF" / "PERSON"
  QString target_dir;
  QStringList incoming;  // files in the staging directory
  // Stays null when the target has no old table; otherwise it keeps the exclusive hold until
  // replace_register has finished.
  std::unique_ptr<xbase::Table> held;
};

QString register_name(const QString& base) {
  return base == QLatin1String("NONCONF") ? QStringLiteral("Register of Non-conformities")
                                          : QStringLiteral("Persons List");
}

// Returns an empty text on success and the refusal to show otherwise. A register that does not
// exist yet needs no hold and counts as success.
QString hold_register(RegisterReplace& r) {
  const QString dbf = member(r.target_dir, r.base + QStringLiteral(".DBF"));
  if (dbf.isEmpty()) return {};
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  // The old table is about to be replaced, so a lost memo file must not stop it from being opened
  // and held.
  o.allow_missing_memo = true;
  auto t = xbase::Table::open(dbf.toStdString(), o);
  if (!t)
    return QStringLiteral("%1 (%2) is in use on another workstation and cannot be replaced.")
               .arg(register_name(r.base), QDir::toNativeSeparators(dbf)) +
           kNothing;
  r.held = std::move(*t);
  return {};
}

// Copies each new file beside the old one under a temporary name, then renames them into
// place; an old file that the package does not bring again (an index) goes.
bool replace_register(RegisterReplace& r) {
  QStringList temps;
  for (const QString& from : r.incoming) {
    const QString name = QFileInfo(from).fileName();
    const QString old = member(r.target_dir, name);
    // Reuses the spelling of the old file, so "nonconf.dbf" is replaced by an incoming
    // "NONCONF.DBF" instead of remaining beside it under another letter case.
    const QString to = old.isEmpty() ? QDir(r.target_dir).filePath(name) : old;
    const QString temp = to + QStringLiteral(".new");
    // QFile::copy refuses an existing target, so a leftover of an earlier attempt has to go first.
    QFile::remove(temp);
    if (!QFile::copy(from, temp)) {
      // At this point the old files are still untouched; removing the finished copies restores the
      // directory.
      for (const QString& t : temps) QFile::remove(t);
      return false;
    }
    temps << temp;
  }
  // The .DBF is left out because a register is only taken up when the package brings one. A memo
  // or index left from the old table would not fit the new records.
  for (const char* ext : {".FPT", ".CDX"}) {
    const QString old = member(r.target_dir, r.base + QLatin1String(ext));
    bool brought = false;
    for (const QString& f : r.incoming)
      brought |=
          QFileInfo(f).fileName().compare(r.base + QLatin1String(ext), Qt::CaseInsensitive) == 0;
    if (!old.isEmpty() && !brought) QFile::remove(old);
  }
  for (const QString& temp : temps) {
    // Cuts off the four characters of ".new" to get the final name back.
    const QString to = temp.chopped(4);
    // The plain rename is used because it can replace an existing file, which QFile::rename
    // refuses to do.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0)
      return false;
  }
  r.held.reset();
  return true;
}

// Makes sure the year's tables exist: asks before creating the year from the year template.
bool ensure_year(ExchangeSite& site, const QString& year) {
  if (site.has_year(year)) return true;
  Globals& g = site.g();
  const QString kept = g.cur_year_fixt;
  // NEW_YEAR is told the name of the global that holds the year, so the wanted year is put there
  // for the call and the former value is restored whatever the outcome.
  g.cur_year_fixt = year;
  const bool made = NEW_YEAR(site.env(), false, QStringLiteral("cur_year_fixt"),
                             QStringLiteral("\\") + site.branch());
  g.cur_year_fixt = kept;
  // A reported success is not enough: the year must also be found afterwards, since the callers go
  // on to use its directory.
  return made && site.has_year(year);
}

// The outcome of append_received: incoming is the trimmed key of the folder that received the
// documents, and a non-empty error means that the import has to stop.
struct Appended {
  int count = 0;
  QString incoming;
  QString error;
};

// Adds the records of the staged EXP_DOCS to the year's USERDOCS below the incoming folder, which
// is made first when it is missing. It needs the year's tables to exist, which import_package
// ensures beforehand.
Appended append_received(ExchangeSite& site, const QString& year, const QString& exp_docs,
                         const ExchangeProgress& progress) {
  Appended out;
  DataEnv& env = site.env();
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto from = xbase::Table::open(exp_docs.toStdString(), o);
  if (!from) {
    out.error =
        QStringLiteral("%1 cannot be read: %2")
            .arg(QFileInfo(exp_docs).fileName(), QString::fromStdString(from.error().message)) +
        kNothing;
    return out;
  }
  if (opn_basa(env, QStringLiteral("USERDOCS"),
               OpenArgs().set_year_path(site.year_path(year)).set_alias(kUserdocs).set_no_select())
          .isEmpty()) {
    out.error = QStringLiteral("USERDOCS of %1 cannot be opened.").arg(year) + kNothing;
    return out;
  }
  // Placed after the successful opening, so that an alias which was not opened is not closed.
  OpenedAlias guard{env, kUserdocs};
  // One key state serves the new folder and the documents after it, so it must not be created anew
  // inside the loop.
  NextDocKey next;
  out.incoming = find_folder(env.ws.find(kUserdocs)->table(), site.g().name_incoming);
  if (out.incoming.isEmpty()) {
    const auto key = append_system_folder(env, kUserdocs, next, site.g().name_incoming);
    if (!key) {
      out.error = QStringLiteral("The folder %1 cannot be made.").arg(site.g().name_incoming);
      return out;
    }
    out.incoming = key->trimmed();
  }
  xbase::Table& t = **from;
  auto total = t.record_count();
  const int n = total ? int(*total) : 0;
  for (auto st = t.top(); st.ok() && !t.eof(); st = t.skip()) {
    auto v = read_values(t);
    if (!v) {
      out.error = QStringLiteral("%1 is damaged.").arg(QFileInfo(exp_docs).fileName());
      return out;
    }
    // The system mark keeps a received document out of later copies to the outgoing mail. The
    // sender's parent key is replaced as well, because it belongs to the sender's own folder tree.
    v->set("doc_syst", std::string("S"));
    v->set("doc_parent", out.incoming.toStdString());
    v->set("condition", std::string("R"));
    if (!append_document(env, kUserdocs, next, *v)) {
      out.error =
          QStringLiteral("A received document cannot be added to %1.").arg(site.g().name_incoming);
      return out;
    }
    ++out.count;
    // Documents take the progress from 0.5 to 0.95: 50 of 200 show 0.5 + 0.45 * 50 / 200 = 0.6125.
    // The max avoids a division by zero when the record count could not be read.
    if (progress) progress(0.5 + 0.45 * out.count / std::max(1, n), site.g().name_incoming);
  }
  return out;
}

// Takes the year from the first ten characters: "05.03.2024 14:10" gives 2024. Text that is no
// date gives 0, which the caller replaces with the current year.
int year_of_description(const PackageInfo& info) {
  const QDate d =
      QDate::fromString(info.description.date_time.left(10), QStringLiteral("dd.MM.yyyy"));
  return d.isValid() ? d.year() : 0;
}

// Merges the user list of the package into the vessel's own: users it does not know are added.
bool merge_users(const QString& from_path, const QString& to_path) {
  auto from = xbase::Table::open(from_path.toStdString());
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto to = xbase::Table::open(to_path.toStdString(), o);
  if (!from || !to) return false;
  QSet<QString> known;
  for (auto st = (*to)->top(); st.ok() && !(*to)->eof(); st = (*to)->skip())
    known.insert(field_text(**to, "us_name").toUpper());
  for (auto st = (*from)->top(); st.ok() && !(*from)->eof(); st = (*from)->skip()) {
    const QString name = field_text(**from, "us_name").toUpper();
    if (name.isEmpty() || known.contains(name)) continue;
    auto v = read_values(**from);
    if (!v || !(*to)->append_blank().ok()) return false;
    for (const auto& [f, value] : v->fields) {
      // Fields are matched by name, so the two tables may differ in order or in columns: a field
      // missing here is skipped, and a null leaves the blank of the new record.
      const int i = (*to)->field_index(f);
      if (i >= 0 && !std::holds_alternative<xbase::Null>(value)) (void)(*to)->replace(i, value);
    }
    if (!(*to)->flush().ok()) return false;
    // Remembering the added name keeps a second record of the same user in the package from being
    // added too.
    known.insert(name);
  }
  return true;
}

// Takes each counter of the package when it is ahead of the vessel's own; never lowers one.
bool merge_counters(const QString& from_path, const QString& to_path) {
  auto from = xbase::Table::open(from_path.toStdString());
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto to = xbase::Table::open(to_path.toStdString(), o);
  if (!from || !to) return false;
  const int typ = (*to)->field_index("typ_inf");
  const int key = (*to)->field_index("cur_key");
  const int ftyp = (*from)->field_index("typ_inf");
  const int fkey = (*from)->field_index("cur_key");
  if (typ < 0 || key < 0 || ftyp < 0 || fkey < 0) return false;
  for (auto st = (*from)->top(); st.ok() && !(*from)->eof(); st = (*from)->skip()) {
    auto kind = (*from)->get_string(ftyp);
    if (!kind) continue;
    const std::string theirs((*from)->field_bytes(fkey));
    bool found = false;
    for (auto s2 = (*to)->top(); s2.ok() && !(*to)->eof(); s2 = (*to)->skip()) {
      auto k2 = (*to)->get_string(typ);
      if (!k2 || QString::fromStdString(*k2).trimmed() != QString::fromStdString(*kind).trimmed())
        continue;
      found = true;
      const std::string ours((*to)->field_bytes(key));
      // Codes compare as raw bytes; a blank counter is the lowest.
      const auto norm = [](const std::string& s) {
        // A blank code becomes four 0x0F bytes, which sort below digits and letters: "0012"
        // replaces a blank, while "0019" does not replace "0021".
        return s.find_first_not_of(' ') == std::string::npos ? std::string(4, '\x0f') : s;
      };
      if (norm(theirs) > norm(ours)) {
        (void)(*to)->replace_bytes(key, theirs);
        (void)(*to)->flush();
      }
      // The first row of a kind settles it; later rows of the same kind are not looked at.
      break;
    }
    if (!found) {
      if (!(*to)->append_blank().ok()) return false;
      (void)(*to)->replace(typ, xbase::Value(*kind));
      (void)(*to)->replace_bytes(key, theirs);
      (void)(*to)->flush();
    }
  }
  return true;
}

// A table that arrives without its index file must not meet the old index of its name.
void drop_stale_indexes(const QString& staging, const QString& target) {
  QDirIterator it(staging, {QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString dbf = it.next();
    const QString rel = QDir(staging).relativeFilePath(dbf);
    const QString base = QFileInfo(dbf).completeBaseName();
    // A table that brings its own index is skipped, as the installation supplies the new one.
    if (!member(QFileInfo(dbf).path(), base + QStringLiteral(".CDX")).isEmpty()) continue;
    const QString dir = QFileInfo(QDir(target).filePath(rel)).path();
    const QString old = member(resolve_path(dir), base + QStringLiteral(".CDX"));
    if (!old.isEmpty()) QFile::remove(old);
  }
}

}  // namespace

// Takes the name from the first record of SHIPFILE. A missing, unreadable or empty table and a
// blank name all give nullopt. The call also changes the directory: it deletes the table's index
// before opening it.
std::optional<QString> init_ship_name(const Globals& g) {
  const QString klas = resolve_path(g.SPR_klas.trimmed());
  const QString shipfile = member(klas, QStringLiteral("SHIPFILE.DBF"));
  if (shipfile.isEmpty()) return std::nullopt;
  if (const QString cdx = member(klas, QStringLiteral("SHIPFILE.CDX")); !cdx.isEmpty())
    QFile::remove(cdx);
  auto t = xbase::Table::open(shipfile.toStdString());
  if (!t || !(*t)->top().ok() || (*t)->eof()) return std::nullopt;
  const QString name = field_text(**t, "shipname");
  if (name.isEmpty()) return std::nullopt;
  return name;
}

// Compares the start of the file name, not the vessel in the description, regardless of letter
// case. For the vessel "VOLGA", "volga_1.ism" matches, "NEVA_1.ISM" leads to a question and
// "NEVA_ALL_1.ISM" is refused outright.
NameCheck check_package_name(const Globals& g, const QString& package, const QString& vessel) {
  NameCheck c;
  const QString name = QFileInfo(package).fileName().toUpper();
  if (name.startsWith(vessel.trimmed().toUpper())) return c;
  c.matches = false;
  c.refuse = name.contains(QLatin1String("_ALL_"));
  c.text = c.refuse ? QStringLiteral("Archives File Name Does Not Correspond to Ship's Name") +
                          g.strend + QStringLiteral("Import Is Not Possible...")
                    : QStringLiteral("Archives File Name Does Not Correspond to Ship's Name.") +
                          g.strend + QStringLiteral("Do You Want To Continue?");
  return c;
}

// Runs the checks of the package and its questions first, then unpacks, appends documents,
// replaces registers and installs the rest. A question declined by the user returns without a
// refusal text, since he knows why nothing happened; failures carry one.
ImportResult import_package(ExchangeSite& site, const QString& package,
                            const ImportOptions& options, const ExchangeProgress& progress) {
  ImportResult out;
  Globals& g = site.g();
  Prompter& p = site.prompter();
  if (!QFileInfo(package).isFile()) {
    out.result = ExchangeResult::refused(QStringLiteral("File ") + package +
                                         QStringLiteral(" Does Not Exist..."));
    return out;
  }
  if (archiver_missing(g.SPR_rar)) {
    out.result = ExchangeResult::refused(QStringLiteral("WinRar.exe Required ... "));
    return out;
  }
  const auto info = read_package_description(package);
  if (!info) {
    out.result = ExchangeResult::refused(
        QStringLiteral("%1 has no package description and cannot be imported.")
            .arg(QFileInfo(package).fileName()));
    return out;
  }
  const NameCheck name = check_package_name(g, package, site.vessel());
  if (!name.matches) {
    if (name.refuse) {
      out.result = ExchangeResult::refused(name.text);
      return out;
    }
    if (p.question(name.text, Buttons::YesNo, Button::No) != Button::Yes) return out;
  }
  // Stricter than recover_package_archive, which accepts surplus bytes: the three parts must fill
  // the file exactly, so S = 5000 and N = 120 require 5140 bytes. A blank S was derived from the
  // file size and fits by construction.
  const qint64 expected =
      info->trailer.archive_size + info->trailer.description_size + kTrailerSize;
  if (info->trailer.archive_size <= 0 || expected != info->file_size) {
    out.result = ExchangeResult::refused(
        QStringLiteral("The package %1 is damaged: its trailer gives an archive of %2 bytes, "
                       "which the file does not hold.")
            .arg(QFileInfo(package).fileName())
            .arg(info->trailer.archive_size) +
        kNothing);
    return out;
  }
  if (info->imported) {
    // A preset options.again answers in place of the user, so no question appears. Only that case
    // needs the refusal text below, because nobody was asked.
    const bool again =
        options.again
            ? *options.again
            : p.question(QStringLiteral("The Package Has Already Been Imported.") + g.strend +
                             QStringLiteral("Each Import Adds Its Documents Once More. "
                                            "Import It Again?"),
                         Buttons::YesNo, Button::No) == Button::Yes;
    if (!again) {
      if (options.again)
        out.result = ExchangeResult::refused(
            QStringLiteral("The package %1 has already been imported; import it again only on "
                           "purpose (--again).")
                .arg(QFileInfo(package).fileName()));
      return out;
    }
  }
  if (!site.on_board() &&
      p.question(QStringLiteral("WARNING! Data Will Be Replaced ..."), Buttons::OkCancel,
                 Button::Cancel, Icon::Exclamation) != Button::Ok)
    return out;
  // Comes after the questions above, so declining one of them leaves the view open, and before the
  // tables beneath it are changed.
  site.close_view();

  auto archive = std::make_unique<PackageArchive>(package);
  if (archive->archive().isEmpty()) {
    out.result = ExchangeResult::refused(QStringLiteral("The archive of %1 cannot be recovered.")
                                             .arg(QFileInfo(package).fileName()) +
                                         kNothing);
    return out;
  }
  // Must stay alive to the end of the function: the files named by dir, exp_docs and registers lie
  // in its temporary directory.
  const Unpacked u = unpack(site, archive->archive(), progress);
  archive.reset();  // the recovered copy is not needed any more
  if (!u.error.isEmpty()) {
    out.result = ExchangeResult::refused(u.error);
    return out;
  }
  const QString dir = staged(u);
  out.extracted = true;
  const int package_year = year_of_description(*info);
  const QString year = QString::number(package_year > 0 ? package_year : site.today().year());

  const QString exp_docs = member(dir, QStringLiteral("EXP_DOCS.DBF"));
  // Registers are collected only off board; on board, those in a package are left where they are
  // and go with the staging directory.
  std::vector<RegisterReplace> registers;
  if (!site.on_board()) {
    for (const char* base : {"NONCONF", "PERSON"}) {
      const QStringList files = table_files(dir, QString::fromLatin1(base));
      // A memo or index without its table is not a register. The target directory stays empty here
      // because the year may still have to be created.
      if (files.isEmpty() || member(dir, QString::fromLatin1(base) + ".DBF").isEmpty()) continue;
      registers.push_back({QString::fromLatin1(base), {}, files, nullptr});
    }
  }
  // The year is needed only for documents and registers, so a package with neither does not cause
  // one to be created.
  if ((!exp_docs.isEmpty() || !registers.empty()) && !ensure_year(site, year)) {
    out.result = ExchangeResult::refused(
        QStringLiteral("There are no documents of %1 for the received package; it stays "
                       "unimported.")
            .arg(year));
    return out;
  }
  // Holds every register before the first document is added, so that one in use elsewhere refuses
  // the import while no document has been appended yet.
  for (RegisterReplace& r : registers) {
    r.target_dir = resolve_path(site.year_dir(year));
    if (const QString refused = hold_register(r); !refused.isEmpty()) {
      out.result = ExchangeResult::refused(refused);
      return out;
    }
  }

  if (!exp_docs.isEmpty()) {
    const Appended a = append_received(site, year, exp_docs, progress);
    if (!a.error.isEmpty()) {
      out.result = ExchangeResult::refused(a.error);
      return out;
    }
    out.incoming = a.incoming;
    out.result.count = a.count;
    if (a.count > 0) {
      p.message(QStringLiteral("%1").arg(a.count, 5) +
                    QStringLiteral(" Documents Have Been Added to <") + g.name_incoming +
                    QStringLiteral("> folder"),
                Icon::Information);
      site.refresh(a.incoming);
    }
  }
  for (RegisterReplace& r : registers) {
    if (!replace_register(r)) {
      out.result = ExchangeResult::refused(
          QStringLiteral("%1 cannot be replaced.").arg(register_name(r.base)));
      return out;
    }
    (r.base == QLatin1String("NONCONF") ? out.nonconf : out.person) = true;
    p.message(r.base == QLatin1String("NONCONF")
                  ? QStringLiteral("Register of Non-conformities Has Been Replaced...")
                  : QStringLiteral("Persons List Has Been Replaced..."),
              Icon::Information);
  }
  if (!site.on_board()) {
    // A full export of the vessel: what is left goes into its data directory.
    QFile::remove(QDir(dir).filePath(QString::fromLatin1(kManifestName)));
    // These records are already in USERDOCS, and the registers below are already in the year's
    // directory. Left in staging, they would be installed into the vessel's directory as well.
    for (const QString& f : table_files(dir, QStringLiteral("EXP_DOCS"))) QFile::remove(f);
    for (const RegisterReplace& r : registers)
      for (const QString& f : r.incoming) QFile::remove(f);
    if (!QDir(dir).isEmpty()) {
      // Has to precede the installation, or a new table would stand beside an index built for the
      // old one.
      drop_stale_indexes(dir, site.vessel_dir());
      const ArchiverResult r = install_staged(dir, site.vessel_dir(), true);
      if (!r.ok()) {
        out.result = ExchangeResult::refused(r.message);
        return out;
      }
    }
  }
  // The returns above leave the package unmarked, so an import that stopped on the way can be
  // repeated without the question about a second import.
  mark_package_imported(package);
  TO_JOUR(site.env(), QStringLiteral("Import ") + QFileInfo(package).fileName(), site.branch());
  out.result.ok = true;
  if (progress) progress(1.0, QFileInfo(package).fileName());
  return out;
}

// Installs a whole initial data set. Unlike import_package it accepts a plain archive, compares no
// names and sets no import mark. The vessel's existing users and counters are merged with the
// incoming ones instead of being overwritten.
ImportResult import_init(ExchangeSite& site, const QString& file,
                         const ExchangeProgress& progress) {
  ImportResult out;
  Globals& g = site.g();
  if (!QFileInfo(file).isFile()) {
    out.result = ExchangeResult::refused(QStringLiteral("File ") + file +
                                         QStringLiteral(" Does Not Exist..."));
    return out;
  }
  if (archiver_missing(g.SPR_rar)) {
    out.result = ExchangeResult::refused(QStringLiteral("WinRar.exe Required ... "));
    return out;
  }
  const QString target = site.vessel_dir();
  // Asks only when the target directory already holds something that could be replaced.
  if (QDir(target).exists() && !QDir(target).isEmpty() &&
      site.prompter().question(QStringLiteral("WARNING! Data Will Be Replaced ..."),
                               Buttons::OkCancel, Button::Cancel, Icon::Exclamation) != Button::Ok)
    return out;
  site.close_view();
  const PackageArchive archive(file);
  const Unpacked u = unpack(site, archive.archive(), progress);
  if (!u.error.isEmpty()) {
    out.result = ExchangeResult::refused(u.error);
    return out;
  }
  out.extracted = true;
  const QString dir = staged(u);
  // The manifest has served its purpose in unpack and must not be installed among the data.
  QFile::remove(QDir(dir).filePath(QString::fromLatin1(kManifestName)));
  const QString class_in = QDir(dir).filePath(QStringLiteral("CLASS"));
  const QString class_dir = resolve_path(join_path(target, QStringLiteral("CLASS")));
  for (const char* table : {"USERLIST", "ACC_INF"}) {
    const QString theirs = member(resolve_path(class_in), QString::fromLatin1(table) + ".DBF");
    const QString ours = member(class_dir, QString::fromLatin1(table) + ".DBF");
    // Merging needs a table on both sides. When the vessel has none yet, the incoming one stays in
    // staging and is installed like the other files.
    if (theirs.isEmpty() || ours.isEmpty()) continue;
    const bool merged = QLatin1String(table) == QLatin1String("USERLIST")
                            ? merge_users(theirs, ours)
                            : merge_counters(theirs, ours);
    if (!merged) {
      out.result = ExchangeResult::refused(
          QStringLiteral("%1 cannot be merged; it is in use.").arg(QDir::toNativeSeparators(ours)));
      return out;
    }
    // Without this the installation would put the incoming table over the one just merged. Its
    // absence also makes drop_stale_indexes pass over the vessel's own index, since that function
    // goes by the staged tables.
    QFile::remove(theirs);
    // The vessel's own index of the merged table stays valid; an index from the office goes.
    if (const QString cdx = member(resolve_path(class_in), QString::fromLatin1(table) + ".CDX");
        !cdx.isEmpty())
      QFile::remove(cdx);
  }
  drop_stale_indexes(dir, target);
  const ArchiverResult r = install_staged(dir, target, true);
  if (!r.ok()) {
    out.result = ExchangeResult::refused(r.message);
    return out;
  }
  // Read after the installation, so the name comes from the table now in use. A missing,
  // unreadable or empty SHIPFILE leaves ship_name unset and does not fail the import.
  const QString shipfile = member(resolve_path(join_path(target, QStringLiteral("CLASS"))),
                                  QStringLiteral("SHIPFILE.DBF"));
  if (!shipfile.isEmpty()) {
    auto t = xbase::Table::open(shipfile.toStdString());
    if (t && (*t)->top().ok() && !(*t)->eof()) out.ship_name = field_text(**t, "shipname");
  }
  out.result.ok = true;
  TO_JOUR(site.env(), QStringLiteral("Import Init ") + QFileInfo(file).fileName(), site.branch());
  site.refresh({});
  return out;
}

}  // namespace ism
