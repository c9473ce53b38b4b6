// Writes to records of an open operative table by field name, as the document commands do:
// position, lock, change, write, unlock. Fields an older table lacks are passed over, so a
// command works on every layout the file may have. The locks taken are released when the
// writer goes, whatever happened in between.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "data/DataEnv.h"

namespace ism {

class OperativeRecordWriter {
 public:
  // alias must be open while the writer lives.
  OperativeRecordWriter(DataEnv& env, QString alias);
  ~OperativeRecordWriter();
  OperativeRecordWriter(const OperativeRecordWriter&) = delete;
  OperativeRecordWriter& operator=(const OperativeRecordWriter&) = delete;

  // Makes record recno current (deleted ones included).
  bool go(qint64 recno);
  // Locks the current record, retrying for a moment; false when another workstation holds it.
  bool try_lock();
  // Locks the current record, waiting as every write does (rec_lock with wait 0).
  void lock_current();

  void set_text(const char* field, const QString& value);
  void set_number(const char* field, double value);
  void set_date(const char* field, const QDate& value);
  void set_bytes(const char* field, const QByteArray& value);
  void set_deleted();

  QString text(const char* field);
  int number(const char* field, int fallback);

  // Writes the current record; false when a change or the write failed.
  bool flush();
  // flush() and release().
  bool finish();
  // Releases every lock taken on the alias.
  void release();

 private:
  xbase::Table* table();
  int field(const char* name);

  DataEnv& env_;
  QString alias_;
  bool ok_ = true;
  bool locked_ = false;
};

}  // namespace ism
