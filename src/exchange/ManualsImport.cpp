/*
 * Replaces the installation's manual tables with those of a package, in stages that each have to
 * succeed before the next begins. Member names are vetted from the archive listing before the user
 * is asked and before anything is unpacked. The package is then unpacked into a staging directory,
 * and every file found there becomes one move with its source, target and catalogue entry. That
 * list drives the three later loops: hold the old tables, put the new files in place, rebuild the
 * indexes. Refusals up to the second loop leave the installation's own files as they were.
 */
#include "exchange/ManualsImport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "archive/Archiver.h"
#include "data/Catalogue.h"
#include "data/IndexFiles.h"
#include "data/Records.h"
#include "exchange/PackageManifest.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QStringList& base_names() {
  static const QStringList names = {QStringLiteral("COMPANY"), QStringLiteral("IMO"),
                                    QStringLiteral("SCHEMA"), QStringLiteral("OFFICE"),
                                    QStringLiteral("VESSEL")};
  return names;
}

// The result has to be fit for joining with further parts: blanks left at its end would land in
// the middle of the joined path, and Qt's path functions work with forward slashes.
QString native(QString p) {
  p = trim_right(p);
  p.replace(u'\\', u'/');
  return p;
}

// The catalogue entry of a table file by its name (HEAD, DOCUMn, TEMPLATn, FIND_*, ISM_*).
const CatalogueEntry* entry_of(const QString& file) {
  // Only the base name in upper case is compared, so extension and directory play no part. A
  // table's companion files therefore find the same entry as the table itself, which is why the
  // rebuild loop also tests for .dbf.
  const QString base = QFileInfo(file).completeBaseName().toUpper();
  for (const CatalogueEntry& e : catalogue::entries())
    if (QFileInfo(e.file).completeBaseName().toUpper() == base) return &e;
  return nullptr;
}

}  // namespace

// An empty result means accepted. CLASS\find_a.dbf becomes two parts and passes, while
// CLASS/sub/find_a.dbf has three and is refused; under the five bases a member may lie at any
// depth.
QString manuals_member_refusal(const QString& given) {
  QString name = given;
  name.replace(u'\\', u'/');
  const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
  // Empty parts were dropped by the split, so a leading slash no longer shows in the parts and has
  // to be looked for in the name itself. The colon test catches drive letters such as C:.
  if (parts.isEmpty() || name.startsWith(u'/') || parts.contains(QStringLiteral("..")) ||
      name.contains(u':'))
    return name + QStringLiteral(": not a member of a manuals package");
  const QString top = parts.front().toUpper();
  if (base_names().contains(top)) return {};
  // The package's manifest, checked and dropped once the package is unpacked.
  if (parts.size() == 1 && parts[0] == QLatin1String(kManifestName)) return {};
  if (top == QLatin1String("CLASS") && parts.size() == 2) {
    const QString file = parts[1].toLower();
    if (file.startsWith(QLatin1String("find_")) || file.startsWith(QLatin1String("ism_")))
      return {};
  }
  return name + QStringLiteral(": not a member of a manuals package");
}

ManualsImportResult import_manuals(DataEnv& env, Archiver& archiver, const QString& package) {
  // Shows the text and returns the same text as the result, so a refusal is a single return
  // statement; ok stays false unless the caller passes it.
  auto say = [&](const QString& text, Icon icon, bool ok = false) {
    env.prompter.message(text, icon);
    return ManualsImportResult{ok, text};
  };
  if (!file_exists(package))
    return say(QStringLiteral("File ") + package + QStringLiteral(" Does Not Exist..."),
               Icon::Stop);
  if (archiver_missing(env.g.SPR_rar))
    return say(QStringLiteral("WinRar.exe Required ... "), Icon::Stop);
  QString error;
  const auto members = archiver.list(package, &error);
  if (!members) return say(package + QStringLiteral(": ") + error, Icon::Stop);
  for (const ArchiveMember& m : *members) {
    // Directory entries need no check of their own: only files are collected for moving later, and
    // each file's full member name is tested here.
    if (m.directory) continue;
    const QString why = manuals_member_refusal(m.name);
    if (!why.isEmpty()) return say(package + QStringLiteral(": ") + why, Icon::Stop);
  }
  // Cancelling returns an empty message, which tells it apart from the refusals, whose text has
  // already been shown.
  if (env.prompter.question(QStringLiteral("WARNING! Data Will Be Replaced ..."), Buttons::OkCancel,
                            Button::Cancel, Icon::Exclamation) != Button::Ok)
    return {false, {}};

  // Unpacked beside the bases first; nothing of the installation changes until it all read.
  const QString soft = native(env.g.SPR_soft);
  // The stamp goes down to the second, so imports started in different seconds unpack into
  // different directories.
  const QString staging = join_path(
      native(env.g.dir_tmp),
      QStringLiteral("manuals-") + env.clock.now().toString(QStringLiteral("yyyyMMddhhmmss")));
  ExtractJob job;
  job.archive = package;
  job.target = staging;
  const ArchiverResult r = archiver.extract(job, WaitPlan::polling(5000, 100));
  if (!r.ok()) {
    QDir(staging).removeRecursively();
    return say(r.message, Icon::Stop);
  }
  // This has to run before the files are collected, because a manifest still lying in the staging
  // directory would be taken for a file to install.
  if (const QString problem = check_and_drop_manifest(staging); !problem.isEmpty()) {
    QDir(staging).removeRecursively();
    return say(package + QStringLiteral(": ") + problem, Icon::Stop);
  }
  // Where each unpacked file goes: a base directory, or CLASS into SPR_klas.
  struct Move {
    QString from, to;
    const CatalogueEntry* entry;
  };
  std::vector<Move> moves;
  const QDir st(staging);
  QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = st.relativeFilePath(path);
    // CLASS/find_a.dbf splits into CLASS and find_a.dbf and goes straight into SPR_klas;
    // imo/x/y.dbf splits into IMO and x/y.dbf and goes below SPR_soft/IMO.
    const QString top = rel.section(u'/', 0, 0).toUpper();
    const QString rest = rel.section(u'/', 1);
    const QString dir =
        top == QLatin1String("CLASS") ? native(env.g.SPR_klas) : resolve_path(join_path(soft, top));
    moves.push_back({path, resolve_path(join_path(dir, rest)), entry_of(rest)});
  }
  // The tables to be replaced, opened alone and held until they are replaced.
  std::vector<std::unique_ptr<xbase::Table>> held;
  for (const Move& m : moves) {
    // Only tables that already exist need holding. New tables and companion files pass through to
    // the move loop unopened.
    if (!m.to.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) || !file_exists(m.to)) continue;
    xbase::OpenOptions options;
    options.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(m.to.toStdString(), options);
    if (!t) {
      QDir(staging).removeRecursively();
      err_check_open(env, QString::fromStdString(t.error().message), m.to);
      return {false, QStringLiteral("Ошибка при открытии файла ") + m.to};
    }
    held.push_back(std::move(*t));
  }
  for (const Move& m : moves) {
    QDir().mkpath(QFileInfo(m.to).path());
    // QFile::rename does not overwrite, so the old file has to go first. If it could not be
    // removed, the rename fails and reports it.
    QFile::remove(m.to);
    if (!QFile::rename(m.from, m.to)) {
      QDir(staging).removeRecursively();
      return say(m.to + QStringLiteral(" Can't Be Used ..."), Icon::Stop);
    }
  }
  // The handles are released before the rebuild, which opens the same paths exclusively itself.
  held.clear();
  QDir(staging).removeRecursively();
  // The package's index files may be older than its tables: every replaced table is indexed
  // afresh from the catalogue.
  for (const Move& m : moves) {
    // Tables without a catalogue entry, or whose entry has no index, stay as they were unpacked.
    if (!m.entry || !m.entry->has_index() ||
        !m.to.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
      continue;
    xbase::OpenOptions options;
    options.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(m.to.toStdString(), options);
    if (!t || !index_files::build(**t, m.entry->tags).ok())
      return say(m.to + QStringLiteral(" Can't Be Used ..."), Icon::Stop);
  }
  // The user journal records the import here (TO_JOUR) once it is on this branch.
  return {true, package};
}

}  // namespace ism
