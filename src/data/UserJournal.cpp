/*
 * Appends user actions as rows to the yearly journal table of a branch, and reads such a table
 * back, filtered and sorted by time. TO_JOUR does nothing unless journal_on allows it; it then
 * settles the branch, derives the path from the current year, has ensure_year_dir prepare the
 * directory and has write_row add the row. Both helpers return an empty text on success and a
 * reason otherwise. The first reason is shown to the user and sets jour_fault_shown, which
 * silences later ones. read_journal works on its own and opens the table read-only.
 */
#include "data/UserJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "data/Catalogue.h"
#include "data/IndexFiles.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// How long a row waits for another workstation's lock on the journal before it gives up.
constexpr double kLockWaitSeconds = 5;

// The journal's columns; the year template delivers the same table.
const Structure& journal_structure() {
  static const Structure s{{QStringLiteral("j_dt"), 'T', 0, 0},
                           {QStringLiteral("j_user"), 'C', 4, 0},
                           {QStringLiteral("j_comm"), 'C', 100, 0}};
  return s;
}

QString native(const QString& path) {
  QString p = trim_right(path);
  p.replace(u'\\', u'/');
  return p;
}

// Exactly four digits after trimming: 2024 passes, 24 and 2024a do not. journal_branch uses this
// to tell a year from a branch directory.
bool is_bare_year(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() != 4) return false;
  for (QChar c : t)
    if (!c.isDigit()) return false;
  return true;
}

// One file ending in .sub, in either case, is enough; a directory that does not exist holds no
// archive.
bool holds_archive(const QString& dir) {
  const auto found = find_path(dir);
  if (!found) return false;
  for (const QString& f : QDir(*found).entryList(QDir::Files))
    if (f.endsWith(QLatin1String(".sub"), Qt::CaseInsensitive)) return true;
  return false;
}

// Makes the branch's year directory from the year template when it holds no USERDOCS yet;
// files already there are kept. Returns an empty text or why it could not.
QString ensure_year_dir(const DataEnv& env, const QString& branch_dir, const QString& year_dir) {
  // This table marks a year that is already set up, so for such a year none of the later checks or
  // copies take place.
  if (file_exists(join_path(year_dir, QStringLiteral("userdocs.dbf")))) return {};
  // Tested before anything is made, so that the template's files are not put beside the archive.
  if (holds_archive(year_dir)) return QStringLiteral("the year has been moved to an archive");
  // Only the year directory is made here. A wrong branch name therefore ends in a message instead
  // of a new branch directory.
  if (!dir_exists(branch_dir)) return QStringLiteral("the branch directory does not exist");
  const QString target = resolve_path(year_dir);
  // Another workstation may be making the same directory at this moment.
  if (!dir_exists(target) && !DIRMAKE(target) && !dir_exists(target))
    return QStringLiteral("the year directory cannot be made");
  const auto templ = find_path(join_path(native(env.g.SPR_soft), QStringLiteral("new_year")));
  if (!templ) return {};  // the journal alone is made below
  const QDir from(*templ);
  for (const QString& f : from.entryList(QDir::Files)) {
    const QString to = join_path(target, f);
    if (find_path(to)) continue;
    // Another workstation may be making the same year at this moment.
    if (!QFile::copy(from.filePath(f), to) && !find_path(to))
      return QStringLiteral("%1 cannot be copied").arg(f);
  }
  return {};
}

// Goes in a fixed order: the table file, its index file, the shared open, then the row under a
// lock. Returns an empty text, or the reason of the first step that failed.
QString write_row(const QString& path, const QDateTime& when, const QString& user,
                  const QString& text) {
  if (!file_exists(path)) {
    // Several workstations may make the first journal of a year at the same moment: each makes
    // its own file and puts it in place only where none stands yet, so that no journal another
    // one has already written to is made anew.
    const QString fresh = path + QStringLiteral(".new%1").arg(QCoreApplication::applicationPid());
    // Clears what an earlier attempt with the same process id may have left under this name.
    QFile::remove(fresh);
    const xbase::Status made = create_table(fresh, journal_structure());
    if (!made.ok()) return QString::fromStdString(made.error().message);
    // QFile::rename does not replace an existing file, so a journal placed meanwhile by another
    // workstation stays. Losing that race is no failure as long as a file stands at path
    // afterwards.
    const bool placed = QFile::rename(fresh, path);
    if (!placed) QFile::remove(fresh);
    if (!placed && !file_exists(path)) return QStringLiteral("the journal cannot be made");
  }
  const QString file = resolve_path(path);
  const CatalogueEntry* entry = catalogue::find(QStringLiteral("USERJOUR"));
  // A missing index file is built once, which needs the table to itself.
  if (entry && entry->has_index() && !file_exists(index_file_of(file))) {
    xbase::OpenOptions options;
    options.mode = xbase::OpenMode::Exclusive;
    options.wait_seconds = kLockWaitSeconds;
    // The table belongs to this block, so the exclusive hold ends before the shared open below.
    auto table = xbase::Table::open(file.toStdString(), options);
    if (!table) return QString::fromStdString(table.error().message);
    const xbase::Status built = index_files::build(**table, entry->tags);
    if (!built.ok()) return QString::fromStdString(built.error().message);
  }
  xbase::OpenOptions options;
  // Shared, so that other workstations can have the journal open too; the lock is taken only
  // around the append.
  options.mode = xbase::OpenMode::Shared;
  options.wait_seconds = kLockWaitSeconds;
  auto opened = xbase::Table::open(file.toStdString(), options);
  if (!opened) return QString::fromStdString(opened.error().message);
  xbase::Table& table = **opened;
  IndexPtr index;
  if (file_exists(index_file_of(file))) {
    // An index file that is present but cannot be opened ends the call before any row is added.
    auto idx = index_files::open(table);
    if (!idx) return QString::fromStdString(idx.error().message);
    index = std::move(*idx);
  }
  const int f_dt = table.field_index("j_dt");
  const int f_user = table.field_index("j_user");
  const int f_comm = table.field_index("j_comm");
  if (f_dt < 0 || f_user < 0 || f_comm < 0)
    return QStringLiteral("the table lacks j_dt, j_user or j_comm");
  // The limit for the text is taken from the table itself, as an existing journal need not have
  // the width given in journal_structure.
  const int width = int(table.fields()[size_t(f_comm)].width);

  // XBASE_TRY returns from the lambda only, so after a failed step the unlocking and closing below
  // still run.
  const xbase::Status st = [&]() -> xbase::Status {
    XBASE_TRY(table.lock_table(kLockWaitSeconds));
    XBASE_TRY(table.append_blank(kLockWaitSeconds));
    // Stored as a Julian day number and the milliseconds since midnight, the form read_journal
    // converts back: 06:00 becomes 21600000.
    const xbase::DateTime dt{int32_t(when.date().toJulianDay()),
                             int32_t(when.time().msecsSinceStartOfDay())};
    XBASE_TRY(table.replace(f_dt, xbase::Value{dt}));
    // Cut to the four characters j_user has in journal_structure.
    XBASE_TRY(table.replace(f_user, xbase::Value{user.left(4).toStdString()}));
    XBASE_TRY(table.replace(f_comm, xbase::Value{text.left(width).toStdString()}));
    XBASE_TRY(table.flush());
    return {};
  }();
  (void)table.unlock_all();
  // The index is let go before the table it was opened for is closed.
  index.reset();
  (void)table.close();
  if (!st.ok()) return QString::fromStdString(st.error().message);
  return {};
}

}  // namespace

// Blanks around the value and its case do not matter; an empty setting leaves the journal off.
bool journal_on(const Globals& g) {
  return g.SPR_jour.trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

// Tries three sources in turn: the fixed directory on a ship, the branch part of cur_year, then
// the first suitable vessel of the reference. An empty result means no branch was found, and
// TO_JOUR then writes nothing.
QString journal_branch(DataEnv& env) {
  if (env.g.is_ship) return QStringLiteral("VES_DATA");
  // cur_year holds the branch directory; some callers hand it on as branch + "\" + year.
  const QString chosen =
      env.g.cur_year.trimmed().section(QRegularExpression(QStringLiteral("[\\\\/]")), 0, 0);
  // BR01\2024 has been cut to BR01 and is accepted; a plain 2024 is only a year, so the search
  // goes on in the vessel reference.
  if (!chosen.isEmpty() && !is_bare_year(chosen)) return chosen;
  const CatalogueEntry* vessels = catalogue::find(QStringLiteral("VESSEL"));
  if (!vessels) return {};
  const QString path = table_path(env, *vessels, {});
  if (!file_exists(path)) return {};
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Shared;
  options.read_only = true;
  auto table = xbase::Table::open(resolve_path(path).toStdString(), options);
  if (!table) return {};
  xbase::Table& t = **table;
  const int f_dir = t.field_index("dir_br");
  const int f_hide = t.field_index("sh_hide");
  if (f_dir < 0) return {};
  for (xbase::Status st = t.top(); st.ok() && !t.eof(); st = t.skip()) {
    if (t.deleted()) continue;
    // The field is optional: a vessel counts as hidden only when sh_hide exists, can be read and
    // is true.
    if (f_hide >= 0) {
      auto hidden = t.get_logical(f_hide);
      if (hidden && *hidden) continue;
    }
    auto dir = t.get_string(f_dir);
    if (dir && !QString::fromStdString(*dir).trimmed().isEmpty())
      return QString::fromStdString(*dir).trimmed();
  }
  return {};
}

// Branch BR01 and year 2024 lead to BR01/2024/userjour.dbf below SPR_user. The file need not
// exist, as TO_JOUR uses the path to create it.
QString journal_path(const DataEnv& env, const QString& branch, int year) {
  const QString dir =
      join_path(join_path(native(env.g.SPR_user), native(branch.trimmed())), QString::number(year));
  return resolve_path(join_path(dir, QStringLiteral("userjour.dbf")));
}

void TO_JOUR(DataEnv& env, const QString& action, const QString& given_branch) {
  if (!journal_on(env.g)) return;
  const QString branch =
      given_branch.trimmed().isEmpty() ? journal_branch(env) : given_branch.trimmed();
  if (branch.isEmpty()) return;
  // A single clock reading gives both the year of the path and the time of the row, so a row
  // written around New Year cannot end up in the wrong year's journal.
  const QDateTime now = env.clock.now();
  const QString path = journal_path(env, branch, now.date().year());
  const QString year_dir = QFileInfo(path).path();
  const QString branch_dir = join_path(native(env.g.SPR_user), native(branch));
  QString why = ensure_year_dir(env, branch_dir, year_dir);
  // Tried only when the directory is ready. simplified() turns line breaks and runs of blanks into
  // single spaces, which keeps the action on one line.
  if (why.isEmpty()) why = write_row(path, now, env.g.user_code, action.simplified());
  // After the first message further failures pass silently, so a lasting fault does not interrupt
  // the user at every action.
  if (why.isEmpty() || env.g.jour_fault_shown) return;
  env.g.jour_fault_shown = true;
  env.prompter.message(QStringLiteral("User's Journal Can't Be Written ...") + env.g.strend +
                           QDir::toNativeSeparators(path) + env.g.strend + why,
                       Icon::Exclamation);
}

// For callers without a DataEnv: builds one with a workspace of its own and no reindex window. The
// fault flag lives in g, so the single message holds across both overloads.
void TO_JOUR(Globals& g, Prompter& prompter, const Clock& clock, const QString& action,
             const QString& branch) {
  if (!journal_on(g)) return;
  Workspace ws;
  Pause pause;
  DataEnv env{g, ws, prompter, clock, pause, nullptr};
  TO_JOUR(env, action, branch);
}

xbase::Result<std::vector<JournalRow>> read_journal(const QString& path,
                                                    const JournalFilter& filter) {
  std::vector<JournalRow> rows;
  const auto found = find_path(path);
  // A year without a journal is an empty list, not an error.
  if (!found) return rows;
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Shared;
  options.read_only = true;
  options.wait_seconds = kLockWaitSeconds;
  auto opened = xbase::Table::open(found->toStdString(), options);
  if (!opened) return opened.error();
  xbase::Table& t = **opened;
  const int f_dt = t.field_index("j_dt");
  const int f_user = t.field_index("j_user");
  const int f_comm = t.field_index("j_comm");
  if (f_dt < 0 || f_user < 0 || f_comm < 0)
    return xbase::Error{xbase::ErrorKind::Invalid,
                        found->toStdString() + ": not a journal (j_dt, j_user, j_comm)"};
  const QString wanted = filter.user_code.trimmed();
  for (xbase::Status st = t.top(); !t.eof(); st = t.skip()) {
    // A move that fails before the end makes the whole read fail, so the caller does not take a
    // partial list for a full one.
    if (!st.ok()) return st.error();
    if (t.deleted()) continue;
    auto dt = t.get_datetime(f_dt);
    auto user = t.get_string(f_user);
    auto comm = t.get_string(f_comm);
    if (!dt || !user || !comm) return xbase::Error{xbase::ErrorKind::Corrupt, found->toStdString()};
    JournalRow r;
    // A row without a date keeps an invalid time, which matters for the filter below.
    if (!dt->empty())
      r.when = QDateTime(QDate::fromJulianDay(dt->jdn), QTime::fromMSecsSinceStartOfDay(dt->ms));
    r.user_code = QString::fromStdString(*user);
    r.text = QString::fromStdString(*comm).trimmed();
    if (!wanted.isEmpty() && r.user_code.trimmed() != wanted) continue;
    // Both bounds are inclusive, and a row without a valid time is left out as soon as either
    // bound is set.
    if (filter.from.isValid() && (!r.when.isValid() || r.when < filter.from)) continue;
    if (filter.to.isValid() && (!r.when.isValid() || r.when > filter.to)) continue;
    rows.push_back(std::move(r));
  }
  // The stable sort keeps rows of the same time in record order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const JournalRow& a, const JournalRow& b) { return a.when < b.when; });
  return rows;
}

}  // namespace ism
