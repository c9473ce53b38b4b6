/*
 * Keeps the ticks of the export window and turns them into a package of manuals. ManualsMarks
 * reduces the ticks to a selection, and export_manuals adds one archive job per selected base,
 * then the CLASS tables, then a manifest covering all those jobs. Bases and sections count from 1
 * throughout, while the lists behind them count from 0.
 */
#include "exchange/ManualsExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "archive/Archiver.h"
#include "exchange/PackageManifest.h"
#include "exchange/PackageNames.h"
#include "platform/Paths.h"

namespace ism {
namespace {

// The position is the base number less one, so base 3 is stored under SCHEMA; the order must match
// base_dir.
const char* const kBaseNames[] = {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"};

QString native(QString p) {
  p = trim_right(p);
  p.replace(u'\\', u'/');
  return p;
}

// The first section's files carry no number: section 1 gives docum.* and section 2 gives docum2.*.
QString numbered(const char* table, int section) {
  return QLatin1String(table) + (section == 1 ? QString() : QString::number(section)) +
         QStringLiteral(".*");
}

}  // namespace

ManualsMarks::ManualsMarks(const QList<int>& sections) {
  for (int n : sections) marks_.append(QList<bool>(n, false));
}

void ManualsMarks::toggle(int base, int section) {
  if (base < 1 || base > marks_.size()) return;
  QList<bool>& m = marks_[base - 1];
  if (section >= 1 && section <= m.size()) m[section - 1] = !m[section - 1];
}

void ManualsMarks::set_all(int base, bool on) {
  if (base < 1 || base > marks_.size()) return;
  for (bool& b : marks_[base - 1]) b = on;
}

ManualsMarks::Box ManualsMarks::box(int base) const {
  // A base out of range yields an empty list. Testing for zero first makes that, and a base
  // without sections, Clear rather than Whole.
  const QList<bool> m = marks_.value(base - 1);
  const auto n = std::count(m.begin(), m.end(), true);
  if (n == 0) return Box::Clear;
  return n == m.size() ? Box::Whole : Box::Some;
}

ManualsSelection ManualsMarks::selection() const {
  ManualsSelection s;
  for (int b = 1; b <= marks_.size(); ++b) {
    if (box(b) == Box::Clear) continue;
    // Indexing creates the entry. For a whole base it stays empty, so clear bases must be skipped
    // above or they would be exported entirely. Marks on 2 and 4 of four sections give {2, 4}.
    QList<int>& sections = s[b];
    if (box(b) == Box::Some)
      for (int i = 1; i <= marks_[b - 1].size(); ++i)
        if (marks_[b - 1][i - 1]) sections << i;
  }
  return s;
}

QString manuals_package_path(const DataEnv& env) {
  return join_path(native(env.g.dir_mail_rukovod),
                   manuals_package_name(package_date(env.clock.today())));
}

ManualsExportResult export_manuals(DataEnv& env, Archiver& archiver, const QString& package,
                                   const ManualsSelection& selection) {
  // Shows the text and also returns it, so the user has already seen the message in the result.
  auto say = [&](const QString& text, Icon icon, bool ok = false) {
    env.prompter.message(text, icon);
    return ManualsExportResult{ok, text};
  };
  if (archiver_missing(env.g.SPR_rar))
    return say(QStringLiteral("WinRar.exe Required ... "), Icon::Stop);
  if (package.trimmed().isEmpty())
    return say(QStringLiteral("Select File For EXPORT, Please"), Icon::Stop);
  // Besides clearing old contents, this lets the existence test after the loop tell whether a base
  // was added.
  QFile::remove(package);
  const WaitPlan wait = WaitPlan::polling(5000, 100);
  std::vector<AddJob> jobs;  // what the package holds, for its manifest
  for (const auto& [base, sections] : selection) {
    if (base < 1 || base > 5) continue;
    const QString dir = native(env.g.base_dir(base));
    AddJob job;
    job.archive = package;
    job.paths = StoredPaths::Relative;
    job.archive_path = QLatin1String(kBaseNames[base - 1]);
    if (sections.isEmpty()) {
      job.sources = {join_path(dir, QStringLiteral("*.*"))};
      job.recurse = true;
    } else {
      job.sources = {join_path(dir, QStringLiteral("head.*"))};
      for (int s : sections) {
        job.sources << join_path(dir, numbered("docum", s));
        job.sources << join_path(dir, numbered("templat", s));
      }
    }
    // A manifest lying in a base's directory must not be packed as if it were a manual.
    job.excludes << QString::fromLatin1(kManifestName);
    const ArchiverResult r = archiver.add(job, wait);
    if (!r.ok()) return say(r.message, Icon::Stop);
    jobs.push_back(job);
  }
  if (!QFile::exists(package)) return {false, {}};  // nothing ticked: no package, no message
  AddJob klas;
  klas.archive = package;
  klas.paths = StoredPaths::Relative;
  klas.archive_path = QStringLiteral("CLASS");
  klas.sources = {join_path(native(env.g.SPR_klas), QStringLiteral("find_*.*")),
                  join_path(native(env.g.SPR_klas), QStringLiteral("ism_*.*"))};
  const ArchiverResult r = archiver.add(klas, wait);
  if (!r.ok()) return say(r.message, Icon::Stop);
  jobs.push_back(klas);
  const QTemporaryDir scratch(join_path(native(env.g.dir_tmp), QStringLiteral("M-XXXXXX")));
  // The manifest is built from the jobs collected above, so a job must be recorded there to be
  // covered.
  const ArchiverResult m = add_manifest(archiver, jobs, wait, scratch.path());
  if (!m.ok()) {
    // A package without its manifest is not left behind.
    QFile::remove(package);
    return say(m.message, Icon::Stop);
  }
  // The user journal records the export here (TO_JOUR) once it is on this branch.
  return say(package + QStringLiteral(" Has Been Created ..."), Icon::Information, true);
}

}  // namespace ism
