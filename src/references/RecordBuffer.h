// The record buffer of a reference window: one value per field of the table, named after the
// table's alias (SHIPFILE, USERLIST, ...). Edit pages bind their boxes to it instead of the
// table, so that editing needs no lock; the buffer is written back in one step on saving.
// Memo and general fields are not part of it: a page that edits one reads and writes it
// itself.
//
// Values: text fields QString (right blanks kept), numbers double, dates QDate (null when
// empty), logicals bool.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "xbase/Result.h"

namespace xbase {
class Table;
}

namespace ism {

class RecordBuffer {
 public:
  RecordBuffer() = default;
  explicit RecordBuffer(QString name) : name_(std::move(name)) {}

  const QString& name() const { return name_; }
  // Fields in table order, lower case.
  const QStringList& fields() const { return fields_; }
  bool has(const QString& field) const { return values_.contains(field.toLower()); }

  QVariant value(const QString& field) const { return values_.value(field.toLower()); }
  QString text(const QString& field) const { return value(field).toString(); }
  // Sets a field that the buffer holds; unknown names are ignored (false).
  bool set(const QString& field, const QVariant& value);
  // The width of a field (0 for unknown ones).
  int width(const QString& field) const { return widths_.value(field.toLower()); }

  // From the table's current record; blank values at eof.
  xbase::Status fill_from(xbase::Table& table);
  // Blank values of every field: blanks of the field's width, 0, an empty date, false.
  void fill_blank(xbase::Table& table);
  // Writes every field into the table's current record (which the caller has locked).
  xbase::Status write_to(xbase::Table& table) const;

 private:
  void layout(xbase::Table& table);

  QString name_;
  QStringList fields_;
  QMap<QString, QVariant> values_;
  QMap<QString, int> widths_;
  QMap<QString, char> types_;
};

// A field of the current record as a QVariant of the kinds above (memo: its text).
QVariant field_value(xbase::Table& table, int index);
QVariant field_value(xbase::Table& table, const QString& field);
// Stores a QVariant into a field of the current record.
xbase::Status store_value(xbase::Table& table, int index, const QVariant& value);
xbase::Status store_value(xbase::Table& table, const QString& field, const QVariant& value);

}  // namespace ism
