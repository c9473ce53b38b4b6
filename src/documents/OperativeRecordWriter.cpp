/*
 * Changes records of an open table in the order go, lock, set, finish. The table is looked up by
 * alias on each call, so no pointer to it is kept. A failed change is remembered in ok_ and
 * reported by the next flush(), which lets a command set all its fields without testing each one.
 */
#include "documents/OperativeRecordWriter.h"

#include "data/Records.h"
#include "platform/EditLock.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// How long a record held by another workstation is retried before the command gives up.
constexpr double kLockRetrySeconds = 1.0;

}  // namespace

OperativeRecordWriter::OperativeRecordWriter(DataEnv& env, QString alias)
    : env_(env), alias_(std::move(alias)) {}

OperativeRecordWriter::~OperativeRecordWriter() {
  if (locked_) release();
}

xbase::Table* OperativeRecordWriter::table() {
  OpenTable* t = env_.ws.find(alias_);
  return t ? &t->table() : nullptr;
}

int OperativeRecordWriter::field(const char* name) {
  xbase::Table* t = table();
  return t ? t->field_index(name) : -1;
}

bool OperativeRecordWriter::go(qint64 recno) {
  xbase::Table* t = table();
  if (!t || recno <= 0) return false;
  const bool shown = t->showing_deleted();
  // A record marked deleted could otherwise be passed over; the table's own setting is put back
  // whether or not the move succeeds.
  t->show_deleted(true);
  const bool ok = t->go(static_cast<uint32_t>(recno)).ok() && !t->eof();
  t->show_deleted(shown);
  return ok;
}

bool OperativeRecordWriter::try_lock() {
  xbase::Table* t = table();
  if (!t) return false;
  // locked_ stays as it was, so the destructor does not release a lock this writer did not take.
  if (t->record_locked()) return true;
  // A document open in its editor (an edit session here or at another workstation) keeps its
  // record as it is until the editor ends.
  if (const int key = t->field_index("doc_key"); key >= 0)
    if (auto k = t->get_string(key);
        k && EditLock::holder_of(QString::fromStdString(t->path().string()),
                                 QString::fromStdString(*k).trimmed()))
      return false;
  if (!t->lock_record(0, kLockRetrySeconds).ok()) return false;
  locked_ = true;
  return true;
}

void OperativeRecordWriter::lock_current() {
  (void)rec_lock(env_, 0, alias_);
  locked_ = true;
}

void OperativeRecordWriter::set_text(const char* name, const QString& value) {
  const int f = field(name);
  if (f < 0) return;
  // The replace stands before ok_ so that it runs even after an earlier failure, while that
  // failure is kept.
  ok_ = table()->replace(f, xbase::Value(value.toStdString())).ok() && ok_;
}

void OperativeRecordWriter::set_number(const char* name, double value) {
  const int f = field(name);
  if (f < 0) return;
  ok_ = table()->replace(f, xbase::Value(value)).ok() && ok_;
}

void OperativeRecordWriter::set_date(const char* name, const QDate& value) {
  const int f = field(name);
  if (f < 0) return;
  // An invalid date is stored as a default-made, empty xbase date.
  const xbase::Date d = value.isValid()
                            ? xbase::Date::from_ymd(value.year(), value.month(), value.day())
                            : xbase::Date{};
  ok_ = table()->replace(f, xbase::Value(d)).ok() && ok_;
}

void OperativeRecordWriter::set_bytes(const char* name, const QByteArray& value) {
  const int f = field(name);
  if (f < 0) return;
  ok_ =
      table()
          ->replace_bytes(f, std::string_view(value.constData(), static_cast<size_t>(value.size())))
          .ok() &&
      ok_;
}

void OperativeRecordWriter::set_deleted() {
  if (xbase::Table* t = table()) ok_ = t->set_deleted(true).ok() && ok_;
}

QString OperativeRecordWriter::text(const char* name) {
  const int f = field(name);
  if (f < 0) return {};
  auto v = table()->get_string(f);
  return v ? QString::fromStdString(*v) : QString();
}

int OperativeRecordWriter::number(const char* name, int fallback) {
  const int f = field(name);
  if (f < 0) return fallback;
  auto v = table()->get_number(f);
  // The fraction is cut off: 2.9 gives 2. An unreadable value gives the fallback, as a missing
  // field does.
  return v ? static_cast<int>(*v) : fallback;
}

bool OperativeRecordWriter::flush() {
  xbase::Table* t = table();
  // After a failed change the table is not flushed. ok_ starts afresh below, so one record's
  // failure does not count against the next.
  const bool ok = ok_ && t && t->flush().ok();
  ok_ = true;
  return ok;
}

bool OperativeRecordWriter::finish() {
  const bool ok = flush();
  release();
  return ok;
}

void OperativeRecordWriter::release() {
  // The alias may have been closed meanwhile; then there is nothing to unlock.
  if (table()) unlock(env_, alias_);
  locked_ = false;
}

}  // namespace ism
