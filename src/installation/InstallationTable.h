// One table of a new installation, opened exclusively through the table opener by its logical
// name, with records appended and fields set by name. The first failure is kept and every later
// call does nothing, so that a sequence of writes is checked once, at the end.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "xbase/Result.h"
#include "xbase/Value.h"

namespace xbase {
class Table;
}

namespace ism {

struct DataEnv;

class InstallationTable {
 public:
  // Opens `logical_name` (for year tables under `year_path`); closes it on destruction.
  InstallationTable(DataEnv& env, const QString& logical_name, const QString& year_path = {});
  ~InstallationTable();
  InstallationTable(const InstallationTable&) = delete;
  InstallationTable& operator=(const InstallationTable&) = delete;

  // Appends a blank record that the setters then fill.
  InstallationTable& append();
  InstallationTable& text(const char* field, const QString& value);
  // Stored bytes of a character field, without code-page conversion (generated codes).
  InstallationTable& raw(const char* field, const QByteArray& value);
  InstallationTable& number(const char* field, double value);
  InstallationTable& logical(const char* field, bool value);
  InstallationTable& date(const char* field, const QDate& value);
  InstallationTable& datetime(const char* field, const QDateTime& value);
  // Memo or general field bytes.
  InstallationTable& bytes(const char* field, const QByteArray& value);

  // The first failure, or success; writes what is pending.
  xbase::Status finish();
  bool ok() const { return status_.ok(); }
  xbase::Table* table() { return table_; }
  const QString& path() const { return path_; }

 private:
  InstallationTable& put(const char* field, const xbase::Value& value);
  void fail(xbase::Error error);

  DataEnv& env_;
  QString alias_;
  QString path_;
  xbase::Table* table_ = nullptr;
  xbase::Status status_;
};

}  // namespace ism
