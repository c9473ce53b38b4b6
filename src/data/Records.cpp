/*
 * Opens table files into workspace slots, and locks, appends to and marks positions in the tables
 * held there. The opening variants share one routine and differ in access mode, index use and how
 * strictly the file is read. Opening, appending and table locking run their engine call through an
 * ErrLock, which deals with failures. Record locking has its own loop, because it mixes retries
 * with polling for Esc and prompts; it locks the record the table stands on, so callers position
 * first.
 */
#include "data/Records.h"

#include <QFileInfo>

#include "data/ErrLock.h"
#include "data/Messages.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// The index file beside a table, named as the engine names a structural index: the base name
// with ".cdx", an existing file found without regard to case.
QString index_path_of(const QString& table_path) {
  // Only the last extension is dropped: "a.b.dbf" leads to "a.b.cdx".
  const QFileInfo fi(table_path);
  return resolve_path(join_path(fi.path(), fi.completeBaseName() + QStringLiteral(".cdx")));
}

bool open_into(DataEnv& env, const QString& path, bool exclusive, double wait, int slot,
               const QString& alias, bool with_index, bool lenient = false,
               bool* index_damaged = nullptr) {
  // Closed before the file is opened, so that this slot's own earlier hold on the same file cannot
  // block the new one. If opening then fails, the slot stays empty.
  env.ws.close(slot);
  const QString file = resolve_path(path);
  const QString name = alias.trimmed().isEmpty() ? QFileInfo(file).completeBaseName().toUpper()
                                                 : alias.trimmed().toUpper();
  // An alias names one table at a time.
  env.ws.close(name);
  ErrLock handler(env, wait, LockTarget::File, file);
  // Filled only by a successful attempt and put into the slot after the handler has finished, so
  // the workspace never holds a half-opened table.
  std::unique_ptr<OpenTable> opened;
  xbase::Status st = handler.run([&]() -> xbase::Status {
    xbase::OpenOptions options;
    options.mode = exclusive ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared;
    options.wait_seconds = wait > 0 ? wait : 0;
    options.lenient = lenient;
    auto table = xbase::Table::open(file.toStdString(), options);
    if (!table) return table.error();
    IndexPtr index;
    const QString cdx = index_path_of(file);
    // A missing index file is no error here: the table opens without one, in record order.
    if (with_index && file_exists(cdx)) {
      auto idx = index_files::open(**table);
      if (!idx) {
        // A damaged index is not retried; the caller may offer to rebuild it.
        if (idx.error().kind == xbase::ErrorKind::Corrupt && index_damaged) *index_damaged = true;
        // The table is still local to this attempt and closes on return, so a failed index leaves
        // nothing open.
        return idx.error();
      }
      if (const QString notice = index_files::notice(**idx); !notice.isEmpty())
        env.prompter.status(notice + QStringLiteral(": ") + cdx);
      index = std::move(*idx);
    }
    opened = std::make_unique<OpenTable>(name, file, std::move(*table), std::move(index));
    return {};
  });
  if (!st.ok()) return false;
  env.ws.put(slot, std::move(opened));
  return true;
}

}  // namespace

QString index_file_of(const QString& table_path) { return index_path_of(table_path); }

bool net_use(DataEnv& env, const QString& path, bool exclusive, double wait, int slot,
             const QString& alias, bool* index_damaged) {
  return open_into(env, path, exclusive, wait, slot, alias, true, false, index_damaged);
}

bool net_use_without_index(DataEnv& env, const QString& path, bool exclusive, double wait, int slot,
                           const QString& alias) {
  return open_into(env, path, exclusive, wait, slot, alias, false);
}

bool net_use_for_repair(DataEnv& env, const QString& path, double wait, int slot,
                        const QString& alias) {
  return open_into(env, path, true, wait, slot, alias, false, true);
}

bool rec_lock(DataEnv& env, double wait, const QString& alias) {
  OpenTable* t = env.ws.find(alias);
  if (!t) return false;
  const int remembered = env.ws.current_slot();
  // The alias is made current while prompts may appear; the caller's slot is selected again after
  // the loop, whichever way it ends.
  if (auto slot = env.ws.slot_of(t->alias())) env.ws.select(*slot);
  xbase::Table& table = t->table();
  bool held = false;
  bool shown = false;
  ErrLock handler(env, wait, LockTarget::Record, t->path());
  for (;;) {
    // Tested on every pass: an exclusive table or a record already locked needs no new lock.
    if (table.exclusive() || table.record_locked()) {
      held = true;
      break;
    }
    xbase::Status st = table.lock_record(0, wait > 0 ? wait : 0);
    if (st.ok() || table.exclusive()) {
      held = true;
      break;
    }
    // Only a record in use elsewhere is waited for below. Any other error goes to the handler,
    // which decides between another try and giving up.
    if (st.error().kind != xbase::ErrorKind::InUse) {
      if (!handler.handle(st.error())) break;
      continue;
    }
    bool escape = false;
    if (wait <= 0) {
      // The status line is set once, however many passes follow, and cleared at the end only if it
      // was set.
      if (!shown) {
        env.prompter.status(msg::waiting_record_twice());
        shown = true;
      }
      escape = wait_for_escape(env.prompter, env.clock, env.pause, 2.0);
    } else if (env.prompter.question(msg::record_cant_be_locked(), Buttons::RetryCancel,
                                     Button::Retry, Icon::Stop) != Button::Retry) {
      break;
    }
    // Without a limit, a failed try is followed by 2.0 and then 0.2 seconds of polling, about 2.2
    // in all; after Retry only the 0.2 applies. Esc in the first wait skips the second. If
    // ask_quit returns, the loop tries again.
    if (escape || wait_for_escape(env.prompter, env.clock, env.pause, 0.2)) ask_quit(env);
  }
  env.ws.select(remembered);
  if (shown) env.prompter.status(QString());
  return held;
}

bool add_rec(DataEnv& env, double wait, const QString& alias) {
  OpenTable* t = env.ws.find(alias);
  if (!t) return false;
  ErrLock handler(env, wait, LockTarget::File, t->path());
  return handler.run([&] { return t->table().append_blank(wait > 0 ? wait : 0); }).ok();
}

bool fil_lock(DataEnv& env, double wait) {
  // Works on the current slot, unlike its neighbours, so the caller must select the table first.
  OpenTable* t = env.ws.current();
  if (!t) return false;
  ErrLock handler(env, wait, LockTarget::File, t->path());
  return handler.run([&] { return t->table().lock_table(wait > 0 ? wait : 0); }).ok();
}

void unlock(DataEnv& env, const QString& alias) {
  if (OpenTable* t = env.ws.find(alias)) (void)t->table().unlock_all();
}

void D_REC(const QString&) {}

QString CNREC(DataEnv& env, const QString& alias) {
  OpenTable* t = env.ws.find(alias);
  if (!t) return {};
  // The end is tested first, so a table that reports both end and beginning gives "BOTTOM".
  if (t->table().eof()) return QStringLiteral("BOTTOM");
  if (t->table().bof()) return QStringLiteral("TOP");
  return QString::number(t->table().recno()).rightJustified(10, u' ');
}

bool go_marker(DataEnv& env, const QString& alias, const QString& marker) {
  OpenTable* t = env.ws.find(alias);
  if (!t) return false;
  xbase::Table& table = t->table();
  const QString m = marker.trimmed();
  if (m == QLatin1String("BOTTOM")) {
    auto count = table.record_count();
    // One past the last record is the position "BOTTOM" stands for: with 120 records this goes to
    // 121. The count is read now, so records appended since the marker was taken are included.
    return count.ok() && table.go(*count + 1).ok();
  }
  if (m == QLatin1String("TOP")) return table.top().ok();
  bool ok = false;
  // The padding is already trimmed, so "        42" goes to record 42. An empty marker, which
  // CNREC gives for an alias that is not open, fails to convert and returns false without moving.
  const uint recno = m.toUInt(&ok);
  return ok && table.go(recno).ok();
}

void err_tree(DataEnv& env, const QString& message, const QString& key, const QString& parent,
              qint64 record) {
  env.prompter.message(msg::err_tree(message, key, parent, record), Icon::Stop);
}

void err_check_open(DataEnv& env, const QString& message, const QString& path) {
  env.prompter.message(msg::err_check_open(message, path), Icon::Stop);
}

}  // namespace ism
