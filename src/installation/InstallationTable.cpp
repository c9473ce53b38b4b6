/*
 * Opens one table through the environment's opener and turns a chain of append and setter calls
 * into record writes, keeping a single status for the whole chain. The typed setters convert their
 * value and pass it to put, which finds the field by name, while raw and bytes hand over the bytes
 * unconverted. A caller appends first, then sets fields of that record, and calls finish last to
 * flush and learn the outcome.
 */
#include "installation/InstallationTable.h"

#include "data/DataEnv.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "xbase/Table.h"

namespace ism {

InstallationTable::InstallationTable(DataEnv& env, const QString& logical_name,
                                     const QString& year_path)
    : env_(env) {
  OpenArgs args;
  args.exclusive = true;
  args.no_select = true;
  if (!year_path.isEmpty()) args.year_path = year_path;
  const CatalogueEntry* entry = catalogue::find(logical_name);
  // The path is worked out before the open so that the failure message can name it. An empty
  // year_path falls back to the current year of the globals.
  if (entry) path_ = table_path(env, *entry, year_path.isEmpty() ? env.g.cur_year : year_path);
  alias_ = opn_basa(env, logical_name, args);
  OpenTable* open = alias_.isEmpty() ? nullptr : env.ws.find(alias_);
  if (!open) {
    fail(xbase::make_error(xbase::ErrorKind::Io, "cannot open " + logical_name.toStdString() +
                                                     " (" + path_.toStdString() + ")"));
    return;
  }
  // From here on ok() implies that table_ is not null, which the setters rely on when they use it
  // unchecked. The pointer belongs to the work area and is valid only while alias_ stays open.
  table_ = &open->table();
}

InstallationTable::~InstallationTable() {
  if (!alias_.isEmpty()) env_.ws.close(alias_);
}

void InstallationTable::fail(xbase::Error error) {
  if (status_.ok()) status_ = std::move(error);
}

// Adds to this object's own alias, so the selected work area does not matter.
InstallationTable& InstallationTable::append() {
  if (!ok()) return *this;
  if (!add_rec(env_, 0, alias_))
    fail(xbase::make_error(xbase::ErrorKind::Io, "cannot append to " + path_.toStdString()));
  return *this;
}

InstallationTable& InstallationTable::put(const char* field, const xbase::Value& value) {
  if (!ok()) return *this;
  const int index = table_->field_index(field);
  if (index < 0) {
    fail(xbase::make_error(xbase::ErrorKind::NotFound,
                           std::string("no field ") + field + " in " + path_.toStdString()));
    return *this;
  }
  auto st = table_->replace(index, value);
  if (!st.ok()) fail(st.error());
  return *this;
}

InstallationTable& InstallationTable::text(const char* field, const QString& value) {
  return put(field, value.toStdString());
}

// A missing field is handed to put, whose own lookup fails too and records the error, so the Null
// is never stored.
InstallationTable& InstallationTable::raw(const char* field, const QByteArray& value) {
  if (!ok()) return *this;
  const int index = table_->field_index(field);
  if (index < 0) return put(field, xbase::Null{});  // reports the missing field
  auto st = table_->replace_bytes(
      index, std::string_view(value.constData(), static_cast<size_t>(value.size())));
  if (!st.ok()) fail(st.error());
  return *this;
}

InstallationTable& InstallationTable::number(const char* field, double value) {
  return put(field, value);
}

InstallationTable& InstallationTable::logical(const char* field, bool value) {
  return put(field, value);
}

InstallationTable& InstallationTable::date(const char* field, const QDate& value) {
  if (!value.isValid()) return put(field, xbase::Date{});
  return put(field, xbase::Date::from_ymd(value.year(), value.month(), value.day()));
}

// Splits the moment into a day number and milliseconds since midnight: 01:00:00 gives ms =
// 3,600,000.
InstallationTable& InstallationTable::datetime(const char* field, const QDateTime& value) {
  const QDate d = value.date();
  xbase::DateTime dt;
  dt.jdn = xbase::Date::from_ymd(d.year(), d.month(), d.day()).jdn;
  dt.ms = value.time().msecsSinceStartOfDay();
  return put(field, dt);
}

InstallationTable& InstallationTable::bytes(const char* field, const QByteArray& value) {
  return raw(field, value);
}

// After a failure the flush is skipped and the first error is returned. Destruction only closes
// the table, so a flush error is seen only by calling this.
xbase::Status InstallationTable::finish() {
  if (ok() && table_) {
    auto st = table_->flush();
    if (!st.ok()) fail(st.error());
  }
  return status_;
}

}  // namespace ism
