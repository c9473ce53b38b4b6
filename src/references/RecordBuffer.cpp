/*
 * Moves values between a table's current record and QVariants. A fill takes the field list from
 * the table and reads each value through field_value, set changes values in memory, and write_to
 * sends them back through store_value. Names are kept in lower case, so lookups by field name
 * ignore case. Memo fields are left out of the buffer, though field_value and store_value handle
 * memo text for callers that name such a field.
 */
#include "references/RecordBuffer.h"

#include <QDate>

#include "xbase/Table.h"

namespace ism {

namespace {

bool in_buffer(const xbase::FieldDescriptor& f) { return !f.is_memo(); }

QVariant blank_of(const xbase::FieldDescriptor& f) {
  switch (f.type) {
    case xbase::FieldType::Character:
    case xbase::FieldType::Varchar:
      // Blanks fill the whole width, so an empty text has the same length as one read from a
      // record.
      return QString(f.width, QLatin1Char(' '));
    case xbase::FieldType::Date:
    case xbase::FieldType::DateTime:
      return QDate();
    case xbase::FieldType::Logical:
      return false;
    default:
      return 0.0;
  }
}

}  // namespace

QVariant field_value(xbase::Table& table, int index) {
  // A name the table does not have arrives here as a negative index and gives an invalid QVariant,
  // whose text is empty.
  if (index < 0) return {};
  const xbase::FieldDescriptor& f = table.fields().at(static_cast<size_t>(index));
  // There is no record to read at eof, so the type's blank value stands in.
  if (table.eof()) return blank_of(f);
  switch (f.type) {
    case xbase::FieldType::Character:
    case xbase::FieldType::Varchar:
    case xbase::FieldType::Memo: {
      auto s = table.get_string(index);
      return s ? QString::fromStdString(*s) : blank_of(f);
    }
    case xbase::FieldType::Date: {
      auto d = table.get_date(index);
      return d && !d->empty() ? QDate::fromJulianDay(d->jdn) : QDate();
    }
    case xbase::FieldType::Logical: {
      auto b = table.get_logical(index);
      return b ? *b : false;
    }
    case xbase::FieldType::DateTime:
    case xbase::FieldType::General:
    case xbase::FieldType::Picture:
    case xbase::FieldType::Blob:
    case xbase::FieldType::Varbinary:
      // On an existing record these types give an invalid QVariant. store_value skips them as
      // well, so a fill followed by write_to leaves their contents in the record alone.
      return {};
    default: {
      auto n = table.get_number(index);
      return n ? *n : 0.0;
    }
  }
}

QVariant field_value(xbase::Table& table, const QString& field) {
  return field_value(table, table.field_index(field.toStdString()));
}

xbase::Status store_value(xbase::Table& table, int index, const QVariant& value) {
  if (index < 0) return xbase::make_error(xbase::ErrorKind::NotFound, "no such field");
  const xbase::FieldDescriptor& f = table.fields().at(static_cast<size_t>(index));
  switch (f.type) {
    case xbase::FieldType::Character:
    case xbase::FieldType::Varchar:
    case xbase::FieldType::Memo:
      return table.replace(index, xbase::Value(value.toString().toStdString()));
    case xbase::FieldType::Date: {
      const QDate d = value.toDate();
      xbase::Date date;
      if (d.isValid()) date.jdn = static_cast<int32_t>(d.toJulianDay());
      return table.replace(index, xbase::Value(date));
    }
    case xbase::FieldType::Logical:
      return table.replace(index, xbase::Value(value.toBool()));
    case xbase::FieldType::Integer:
      // The buffer holds numbers as double, so an Integer field needs its own conversion to a
      // whole number.
      return table.replace(index, xbase::Value(static_cast<int64_t>(value.toLongLong())));
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
      return table.replace(index, xbase::Value(value.toDouble()));
    default:
      return {};  // general and binary fields are not written from a buffer
  }
}

xbase::Status store_value(xbase::Table& table, const QString& field, const QVariant& value) {
  return store_value(table, table.field_index(field.toStdString()), value);
}

bool RecordBuffer::set(const QString& field, const QVariant& value) {
  const QString key = field.toLower();
  // Without this test insert would add the unknown name, and has() would report a field that
  // write_to, which follows fields_, does not store.
  if (!values_.contains(key)) return false;
  values_.insert(key, value);
  return true;
}

// Rebuilds names, widths and types together, so a buffer can be refilled from a table with other
// fields without keeping old entries.
void RecordBuffer::layout(xbase::Table& table) {
  fields_.clear();
  widths_.clear();
  types_.clear();
  for (const xbase::FieldDescriptor& f : table.fields()) {
    if (!in_buffer(f)) continue;
    const QString key = QString::fromStdString(f.name).toLower();
    fields_.append(key);
    widths_.insert(key, f.width);
    types_.insert(key, static_cast<char>(f.type));
  }
}

xbase::Status RecordBuffer::fill_from(xbase::Table& table) {
  layout(table);
  // Edits not yet written are dropped by a refill.
  values_.clear();
  const auto& fields = table.fields();
  // i counts every table field, including the skipped memos, because field_value expects the
  // table's index: with a memo second, the third field is index 2 although it is second in the
  // buffer.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!in_buffer(fields[i])) continue;
    values_.insert(QString::fromStdString(fields[i].name).toLower(),
                   field_value(table, static_cast<int>(i)));
  }
  return {};
}

void RecordBuffer::fill_blank(xbase::Table& table) {
  layout(table);
  values_.clear();
  for (const xbase::FieldDescriptor& f : table.fields())
    if (in_buffer(f)) values_.insert(QString::fromStdString(f.name).toLower(), blank_of(f));
}

xbase::Status RecordBuffer::write_to(xbase::Table& table) const {
  for (const QString& field : fields_) {
    // Fields are found by name, not by position, and those the target table lacks are passed over.
    const int index = table.field_index(field.toStdString());
    if (index < 0) continue;
    // The first failure ends the loop, so fields earlier in the order have already been replaced
    // in the record.
    XBASE_TRY(store_value(table, index, values_.value(field)));
  }
  return {};
}

}  // namespace ism
