// Copying operative document records between tables, as the exchange moves them: into the
// outgoing folder, into the transfer table EXP_DOCS, from it into the incoming folder. Every
// record that goes into a shared USERDOCS takes its key through append_with_key, so the key is
// computed and stored under the table lock and two workstations never hand out one key.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "xbase/Table.h"
#include "xbase/Value.h"

namespace ism {

// VAL() of a key, and the key after a largest value ("10_" after 9).
qint64 doc_key_value(QStringView key);
QString doc_key_after(qint64 largest);

// One record's values, field by field (memo and general fields with their contents).
struct RecordValues {
  std::vector<std::pair<std::string, xbase::Value>> fields;
  void set(const std::string& name, xbase::Value value);
};

// The current record of `table` (every field).
xbase::Result<RecordValues> read_values(xbase::Table& table);

// Text of a character field, trimmed; empty when the field is missing.
QString field_text(xbase::Table& table, const char* field);
QDate field_date(xbase::Table& table, const char* field);

// The next free doc_key of a table, read incrementally: each call reads only the records
// appended since the last one (the caller holds the table lock while it runs).
class NextDocKey {
 public:
  QString operator()(OpenTable& table);

 private:
  uint32_t seen_ = 0;
  qint64 largest_ = 0;
};

// Appends a record to the open alias with the next free key (under the table lock), then
// writes `values` (doc_key excepted) under the record lock. The key, or nullopt when the
// record could not be written.
std::optional<QString> append_document(DataEnv& env, const QString& alias, NextDocKey& next,
                                       const RecordValues& values);

// The key of the first live folder record whose trimmed caption begins with caption; empty
// when there is none.
QString find_folder(xbase::Table& table, const QString& caption);

// Appends a system folder at the top level ("0_", typ_doc "F", doc_syst "S"); its key.
std::optional<QString> append_system_folder(DataEnv& env, const QString& alias, NextDocKey& next,
                                            const QString& caption);

// Record numbers of the live records of table whose parent is key.
std::vector<uint32_t> children_of(xbase::Table& table, const QString& key);

}  // namespace ism
