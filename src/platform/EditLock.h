// The edit lock of one record's embedded document, held for as long as an editor has the
// document open (minutes or hours), by this workstation only. It is a lock file per record in
// the directory "ISMEDIT" beside the record's table, named after the table and the record:
// an open-file-description write lock on the file (so it is released by the system when the
// program ends or crashes) and, inside it, who holds it ("user\nhost\npid\nISO time\n") so
// that another workstation can say who edits the document. A stale file of a crashed program
// is not locked and is simply taken over.
//
// The record lock of the table (rec_lock) is separate and still taken for each write: the edit
// lock only keeps two editors off one document.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace ism {

struct EditLockHolder {
  QString user;
  QString host;
  qint64 pid = 0;
  QString since;  // ISO date-time

  // "USER (host)" for messages.
  QString describe() const;
};

class EditLock {
 public:
  // Tries once, without waiting. On success the lock is held until the object is destroyed or
  // release() is called. When another process holds it, nullopt and *holder (when given) tells
  // who; *error is set when the lock file cannot be made at all (read-only directory ...).
  static std::unique_ptr<EditLock> try_acquire(const QString& table_path, const QString& record_key,
                                               const QString& user, EditLockHolder* holder,
                                               QString* error);

  // Who holds the lock now, without taking it; nullopt when nobody does.
  static std::optional<EditLockHolder> holder_of(const QString& table_path,
                                                 const QString& record_key);

  // The lock file of a record (for messages and tests).
  static QString lock_file(const QString& table_path, const QString& record_key);

  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  void release();

 private:
  EditLock(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  QString path_;
};

}  // namespace ism
