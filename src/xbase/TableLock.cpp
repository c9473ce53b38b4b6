// Record and table locks of a shared open: OFD locks on the lock bytes TableParts.h names, so
// that another process sees them and closing one descriptor drops none of ours.
#include "xbase/Table.h"
#include "xbase/TableParts.h"

namespace xbase {

// Zero means the current record. An exclusive open or a held table lock already covers the record,
// so `locked` gets no entry then.
Status Table::lock_record(uint32_t n, double wait_seconds) {
  if (n == 0) n = d_->recno;
  if (d_->exclusive || d_->table_locked) return {};
  if (d_->locked.count(n)) {
    // ensure_writable() takes locks that the next flush() drops; clearing auto_lock makes this one
    // last until it is unlocked explicitly.
    if (d_->auto_lock == n) d_->auto_lock = 0;
    return {};
  }
  auto st = d_->dbf->lock(kRecordLockBase + n, 1, LockKind::Write, wait_seconds);
  if (!st.ok()) {
    Error e = st.error();
    if (e.kind == ErrorKind::InUse)
      e.message = "Record " + std::to_string(n) + " is in use by another";
    return e;
  }
  d_->locked.insert(n);
  // What was read before the lock may be out of date, so read-ahead is dropped and the current
  // record reloaded, unless it holds unsaved changes.
  d_->ra_n = 0;
  if (n == d_->recno && !d_->eof && !d_->dirty) {
    XBASE_TRY(d_->refresh_count());
    XBASE_TRY(d_->load(n, false));
  }
  return {};
}

Status Table::unlock_record(uint32_t n) {
  if (n == 0) n = d_->recno;
  if (n == d_->recno) XBASE_TRY(d_->flush());
  if (d_->auto_lock == n) d_->auto_lock = 0;
  // Under a table lock only the set entry goes, as unlocking this byte would cut a hole in the
  // table lock's range. After flush() has released an automatic lock, erase() finds nothing.
  if (!d_->locked.erase(n) || d_->table_locked || d_->exclusive) return {};
  return d_->dbf->unlock(kRecordLockBase + n, 1);
}

bool Table::record_locked(uint32_t n) const {
  if (n == 0) n = d_->recno;
  return d_->exclusive || d_->table_locked || d_->locked.count(n) > 0;
}

Status Table::lock_table(double wait_seconds) {
  if (d_->exclusive || d_->table_locked) return {};
  XBASE_TRY(d_->flush());
  auto st = d_->dbf->lock(kAppendLock, kTableLockLength, LockKind::Write, wait_seconds);
  if (!st.ok()) {
    Error e = st.error();
    if (e.kind == ErrorKind::InUse)
      e.message = "File " + d_->path.string() + " is in use by another";
    return e;
  }
  d_->table_locked = true;
  d_->ra_n = 0;
  XBASE_TRY(d_->refresh_count());
  if (!d_->eof) XBASE_TRY(d_->load(d_->recno, false));
  return {};
}

Status Table::unlock_all() {
  if (!d_->dbf) return {};
  Status st = d_->flush();
  d_->auto_lock = 0;
  // This one range also takes in the record bytes, and it is unlocked even when the flush failed.
  if (!d_->exclusive && (d_->table_locked || !d_->locked.empty()))
    (void)d_->dbf->unlock(kAppendLock, kTableLockLength);
  d_->locked.clear();
  d_->table_locked = false;
  return st;
}

}  // namespace xbase
