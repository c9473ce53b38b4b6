/*
 * Rebuilds the index files of a group of catalogue tables and repairs a single table by copying
 * its records into a new file. reindex_group walks the group, deletes each index file and reopens
 * the table through nal_ophi; a REPAIR mode calls rep_table before that, the plain mode packs
 * after it. rep_table passes each live record through a one-record table before appending it to
 * the copy, and asks err_repair what to do when a step fails. The copy takes the table's name only
 * when the copying was not cancelled and both tables are closed. Progress goes to env.reindex when
 * it is set, otherwise to the prompter.
 */
#include "data/Reindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/Catalogue.h"
#include "data/ErrLock.h"
#include "data/Messages.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Both ends are inclusive: {1, 4} makes reindex_group look up groups 1, 2, 3 and 4.
struct Mode {
  int first;
  int last;
};

// Only the beginning of the name is compared, so any text after it, such as the REPAIR that
// reindex_group looks for, does not change the range. An unknown name gives nullopt, on which
// reindex_group returns false.
std::optional<Mode> mode_of(const QString& name) {
  if (name.startsWith(QLatin1String("REINDEXCLASS"))) return Mode{1, 4};
  if (name.startsWith(QLatin1String("REINDEX_BAS"))) return Mode{10, 34};
  if (name.startsWith(QLatin1String("REINDEX_VES"))) return Mode{40, 42};
  return std::nullopt;
}

// A path that find_path does not locate is passed over, so callers may name files that do not
// exist.
void remove_file(const QString& path) {
  if (auto found = find_path(path)) QFile::remove(*found);
}

// Removes a table's files: the table itself, its memo file and its index file.
void remove_table_files(const QString& dbf_path) {
  const QFileInfo fi(dbf_path);
  // completeBaseName drops only the last suffix: A.1.DBF leads to A.1.DBF, A.1.FPT and A.1.CDX.
  for (const char* ext : {".DBF", ".FPT", ".CDX"})
    remove_file(join_path(fi.path(), fi.completeBaseName() + QLatin1String(ext)));
}

void show_counter(DataEnv& env, const QString& text) {
  if (env.reindex)
    env.reindex->show_counter(text);
  else
    env.prompter.status(text);
}

void hide_counter(DataEnv& env) {
  if (env.reindex)
    env.reindex->hide_counter();
  else
    env.prompter.status(QString());
}

xbase::Result<std::unique_ptr<xbase::Table>> open_exclusive(const QString& path) {
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Exclusive;
  return xbase::Table::open(path.toStdString(), options);
}

// Copies the current record of `from` into a fresh one-record table at t_path, so that a
// record that cannot be read fails here, before anything reaches the repaired table. The
// engine copies whole tables only, so this one record is copied field by field, every value
// read before anything is written.
xbase::Status copy_to_t(xbase::Table& from, const QString& t_path) {
  // The same path serves every record, so the files of the previous one are cleared first.
  remove_table_files(t_path);
  XBASE_TRY(xbase::copy_structure(from, t_path.toStdString(), true));
  std::vector<xbase::Value> values;
  for (int i = 0; i < static_cast<int>(from.fields().size()); ++i) {
    auto value = from.get(i);
    if (!value) return value.error();
    values.push_back(std::move(*value));
  }
  auto t = open_exclusive(t_path);
  if (!t) return t.error();
  XBASE_TRY((*t)->append_blank());
  for (int i = 0; i < static_cast<int>(values.size()); ++i)
    XBASE_TRY((*t)->replace(i, values[size_t(i)]));
  // A failing close counts as a failed copy, so the user is asked about this record before
  // anything is appended from it.
  return (*t)->close();
}

// The table at t_path holds exactly one record, so copying the whole table adds just that record
// to the repaired copy.
xbase::Status append_from_t(xbase::Table& to, const QString& t_path) {
  auto t = open_exclusive(t_path);
  if (!t) return t.error();
  return xbase::copy_records(**t, to);
}

}  // namespace

RepairDecision err_repair(DataEnv& env, int number, const QString& message, const QString& path,
                          qint64 record) {
  (void)number;
  switch (env.prompter.question(msg::err_repair(message, path, record), Buttons::YesNoCancel,
                                Button::Cancel, Icon::Question)) {
    case Button::Yes:
      return RepairDecision::Drop;
    case Button::No:
      return RepairDecision::Retry;
    // Every answer other than Yes or No counts as Cancel, the choice that leaves the table as it
    // was.
    default:
      return RepairDecision::Cancel;
  }
}

bool rep_table(DataEnv& env, const QString& given_path) {
  show_counter(env, QString());
  if (!file_exists(given_path)) {
    env.prompter.message(msg::not_found(given_path), Icon::Stop);
    hide_counter(env);
    return false;
  }
  const QString path = resolve_path(given_path);
  // Slot 0 means that no slot is free.
  const int from_slot = env.ws.lowest_free_slot();
  if (from_slot == 0 ||
      !net_use_for_repair(env, path, 0, from_slot, QStringLiteral("REPAIR_FROM"))) {
    env.prompter.status(msg::cant_be_used(path));
    hide_counter(env);
    return false;
  }
  // One temporary name serves both work tables: T holds the record in transit, B collects the
  // repaired copy.
  const QString tmp = NAME_TMP(env.clock);
  const QString dir_tmp = trim_right(env.g.dir_tmp);
  const QString t_path = join_path(dir_tmp, QLatin1Char('T') + tmp + QStringLiteral(".DBF"));
  const QString b_base = join_path(dir_tmp, QLatin1Char('B') + tmp);
  const QString b_path = b_base + QStringLiteral(".DBF");
  // DOCUM.DBF and docum.dbf both match; the result ends in _BAK without an extension, because .DBF
  // and .FPT are added separately in the swap.
  QString bak = path;
  bak.replace(
      QRegularExpression(QStringLiteral("\\.dbf$"), QRegularExpression::CaseInsensitiveOption),
      QStringLiteral("_BAK"));

  // Starts as true and is cleared once both tables are open, so a failed setup skips the swap but
  // still reaches the closing and cleanup below.
  bool cancelled = true;
  bool replaced = false;
  xbase::Table& from = env.ws.at(from_slot)->table();
  // Both memo paths are read while their tables are open, since the swap needs them after the
  // tables have been closed.
  const QString memo = QString::fromStdString(from.memo_path().string());
  const int to_slot = env.ws.lowest_free_slot();
  QString b_memo;
  if (!xbase::copy_structure(from, b_path.toStdString(), true).ok() ||
      !net_use_without_index(env, b_path, true, 0, to_slot, QStringLiteral("REPAIR_TO"))) {
    env.prompter.status(msg::tmp_cant_be_used(b_base));
  } else {
    xbase::Table& to = env.ws.at(to_slot)->table();
    b_memo = QString::fromStdString(to.memo_path().string());
    cancelled = false;
    // Deleted records are made visible here, and the loop below filters them itself by asking
    // deleted().
    from.show_deleted(true);
    auto count = from.record_count();
    // Every record not marked deleted, in record order. A record that cannot even be
    // positioned on is counted too: the user decides about it when its copy fails.
    std::vector<uint32_t> live;
    for (uint32_t r = 1; count && r <= *count; ++r)
      if (!from.go(r).ok() || !from.deleted()) live.push_back(r);
    // Only live records are counted: with 10 records, 3 of them deleted, the counter goes from 1
    // to 7 of 7.
    const qint64 total = static_cast<qint64>(live.size());
    for (qint64 i = 0; i < total && !cancelled; ++i) {
      const uint32_t recno = live[static_cast<size_t>(i)];
      show_counter(env, msg::repair_counter(i + 1, total));
      for (;;) {  // the copy of this record, repeated while the user says so
        // Every attempt positions the source again. The steps are chained through st, so the first
        // failure skips the rest and its message is the one shown.
        xbase::Status st = from.go(recno);
        if (st.ok()) st = copy_to_t(from, t_path);
        if (st.ok()) st = append_from_t(to, t_path);
        if (st.ok()) break;
        const RepairDecision d = err_repair(
            env, error_number(st.error()), QString::fromStdString(st.error().message), path, recno);
        if (d == RepairDecision::Retry) continue;
        if (d == RepairDecision::Cancel) cancelled = true;
        // Drop and Cancel both get here. After Drop the outer loop goes on with the next record
        // and the copy lacks this one; after Cancel it ends.
        break;
      }
    }
  }
  // Both tables must be closed before their files are renamed or removed.
  env.ws.close(QStringLiteral("REPAIR_FROM"));
  env.ws.close(QStringLiteral("REPAIR_TO"));

  if (!cancelled) {
    // QFile::rename does not overwrite, so the backup of an earlier repair has to go first.
    remove_file(bak + QStringLiteral(".DBF"));
    remove_file(bak + QStringLiteral(".FPT"));
    bool ok = QFile::rename(path, bak + QStringLiteral(".DBF"));
    if (ok && !memo.isEmpty() && QFile::exists(memo))
      ok = QFile::rename(memo, bak + QStringLiteral(".FPT"));
    // The copy can take the name only after the original has moved aside. Each rename runs only if
    // the ones before it succeeded.
    if (ok) ok = QFile::rename(b_path, path);
    if (ok && !memo.isEmpty() && !b_memo.isEmpty()) ok = QFile::rename(b_memo, memo);
    if (ok) {
      // The old index describes the old records.
      remove_file(index_file_of(path));
      replaced = true;
    }
  }
  remove_table_files(t_path);
  remove_table_files(b_path);
  hide_counter(env);
  return replaced;
}

bool reindex_group(DataEnv& env, const QString& name, const QString& slot_text, double wait,
                   const QString& year_path) {
  const auto mode = mode_of(name);
  if (!mode) return false;
  const bool repair = name.contains(QLatin1String("REPAIR"));
  // The reference tables of the class group that the catalogue gives no group number.
  QList<const CatalogueEntry*> group;
  for (int counter = mode->first; counter <= mode->last; ++counter)
    group << catalogue::find_group(counter);
  if (name.startsWith(QLatin1String("REINDEXCLASS")))
    for (const char* extra : {"ISM_REM", "ISM_TYP", "POSITION"})
      group << catalogue::find(QString::fromLatin1(extra));
  for (qsizetype i = 0; i < group.size(); ++i) {
    const CatalogueEntry* e = group[i];
    // Entries that are skipped still count in group.size(), so the bar follows the position in the
    // group: the third of four gives 0.75.
    if (!e) continue;
    const QString path = table_path(env, *e, year_path);
    if (!file_exists(path)) continue;
    remove_file(index_file_of(path));
    const double fraction = static_cast<double>(i + 1) / static_cast<double>(group.size());
    if (env.reindex) {
      env.reindex->show_file(path);
      env.reindex->shape_col(fraction);
    } else {
      env.prompter.progress(fraction, path);
    }
    if (repair) rep_table(env, path);
    int slot = 0;
    // A slot named by slot_text is preferred; without one, or with 0, the lowest free slot is
    // taken. It is looked up for each table, as the slot is closed at the end of every pass.
    if (auto s = env.ws.slot_of(slot_text)) slot = *s;
    if (slot == 0) slot = env.ws.lowest_free_slot();
    NalOphiArgs a{slot, path, e->tags, true, wait, false, e->default_alias()};
    // A table that does not open is passed over, and the group still returns true.
    if (!nal_ophi(env, a)) continue;
    if (!repair) {
      ErrLock handler(env, wait, LockTarget::File, path);
      (void)handler.run([&] { return env.ws.at(slot)->table().pack(); });
    }
    env.ws.close(slot);
  }
  return true;
}

}  // namespace ism
