/*
 * Reads document records as field-and-value lists and appends them to another table under newly
 * computed keys. A copy runs from read_values through an optional change by RecordValues::set to
 * append_document, which takes its key from the caller's NextDocKey. One NextDocKey has to stay
 * with one table, since it remembers how far it has read. The folder functions scan by record
 * number and move the table's current record, so a caller must go to a record again before reading
 * it.
 */
#include "exchange/OperativeCopy.h"

#include "data/KeyAllocator.h"
#include "data/Records.h"

namespace ism {

// Leading digits count and the rest is ignored: "12_" gives 12, "12A3_" also 12, and a blank key
// or "_" gives 0. Digits too large for a qint64 also give 0, as toLongLong does on overflow.
qint64 doc_key_value(QStringView key) {
  key = key.trimmed();
  qsizetype i = 0;
  while (i < key.size() && key[i].isDigit()) ++i;
  return i == 0 ? 0 : key.left(i).toLongLong();
}

QString doc_key_after(qint64 largest) { return QString::number(largest + 1) + u'_'; }

// Names are compared without case, so a value set as doc_parent replaces one read from a table
// that spells it DOC_PARENT, and no second entry for the field arises.
void RecordValues::set(const std::string& name, xbase::Value value) {
  for (auto& [n, v] : fields) {
    if (QString::fromStdString(n).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
      v = std::move(value);
      return;
    }
  }
  fields.emplace_back(name, std::move(value));
}

// One field that cannot be read fails the whole record, so a caller never gets a partial copy.
xbase::Result<RecordValues> read_values(xbase::Table& table) {
  RecordValues out;
  const auto& fields = table.fields();
  out.fields.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    auto v = table.get(static_cast<int>(i));
    if (!v) return v.error();
    out.fields.emplace_back(fields[i].name, std::move(*v));
  }
  return out;
}

QString field_text(xbase::Table& table, const char* field) {
  const int i = table.field_index(field);
  if (i < 0) return {};
  auto s = table.get_string(i);
  return s ? QString::fromStdString(*s).trimmed() : QString();
}

// A missing field, a failed read and a blank date all give an invalid QDate, so callers test
// isValid before comparing.
QDate field_date(xbase::Table& table, const char* field) {
  const int i = table.field_index(field);
  if (i < 0) return {};
  auto d = table.get_date(i);
  if (!d || d->empty()) return {};
  return QDate::fromJulianDay(d->jdn);
}

// With keys 7_ and 12_ in the table the first call returns "13_"; the next call starts after the
// last record seen and still knows 12. A table without doc_key, or without readable records, gives
// "1_" on the first call.
QString NextDocKey::operator()(OpenTable& open) {
  xbase::Table& table = open.table();
  const int field = table.field_index("doc_key");
  auto count = table.record_count();
  if (field >= 0 && count) {
    const auto& fd = table.fields()[static_cast<size_t>(field)];
    std::string bytes;
    // Deleted records keep their keys until the table is packed: they count too, so a
    // record recalled later never shares a key.
    for (uint32_t r = seen_ + 1; r <= *count; ++r) {
      // A record too short to reach the end of the key field is passed over, which keeps the cut
      // below inside the buffer.
      if (!table.read_record(r, bytes).ok() || bytes.size() < fd.offset + size_t(fd.width))
        continue;
      const QString key = QString::fromLatin1(bytes.data() + fd.offset, fd.width);
      largest_ = std::max(largest_, doc_key_value(key));
    }
    seen_ = *count;
  }
  return doc_key_after(largest_);
}

std::optional<QString> append_document(DataEnv& env, const QString& alias, NextDocKey& next,
                                       const RecordValues& values) {
  const auto key = append_with_key(env, alias, QStringLiteral("doc_key"),
                                   [&next](OpenTable& t) { return next(t); });
  if (!key) return std::nullopt;
  OpenTable* t = env.ws.find(alias);
  rec_lock(env, 0, alias);
  xbase::Table& table = t->table();
  bool ok = true;
  for (const auto& [name, value] : values.fields) {
    // The values usually come from another record and carry its key; writing that would overwrite
    // the new key just handed out.
    if (QString::fromStdString(name).compare(QLatin1String("doc_key"), Qt::CaseInsensitive) == 0)
      continue;
    const int i = table.field_index(name);
    // A field unknown to the target, or a Null, is left as the append made it, so tables of
    // different structure can be copied into each other.
    if (i < 0 || std::holds_alternative<xbase::Null>(value)) continue;
    // A failed field is noted but does not end the loop, so the unlock below is reached either
    // way.
    if (!table.replace(i, value).ok()) ok = false;
  }
  if (!table.flush().ok()) ok = false;
  unlock(env, alias);
  if (!ok) return std::nullopt;
  return key;
}

QString find_folder(xbase::Table& table, const QString& caption) {
  const int typ = table.field_index("typ_doc");
  const int note = table.field_index("doc_note");
  const int key = table.field_index("doc_key");
  if (typ < 0 || note < 0 || key < 0) return {};
  auto count = table.record_count();
  if (!count) return {};
  for (uint32_t r = 1; r <= *count; ++r) {
    if (!table.go(r).ok() || table.deleted()) continue;
    auto t = table.get_string(typ);
    if (!t || QString::fromStdString(*t).trimmed() != QLatin1String("F")) continue;
    auto n = table.get_string(note);
    // Only the beginning has to match, so a longer caption also counts and the lowest record
    // number wins. An empty caption would match the first live folder.
    if (n && QString::fromStdString(*n).trimmed().startsWith(caption.trimmed())) {
      auto k = table.get_string(key);
      return k ? QString::fromStdString(*k).trimmed() : QString();
    }
  }
  return {};
}

std::optional<QString> append_system_folder(DataEnv& env, const QString& alias, NextDocKey& next,
                                            const QString& caption) {
  RecordValues v;
  v.set("doc_parent", std::string("0_"));
  v.set("typ_doc", std::string("F"));
  v.set("doc_syst", std::string("S"));
  v.set("doc_note", caption.toStdString());
  return append_document(env, alias, next, v);
}

std::vector<uint32_t> children_of(xbase::Table& table, const QString& key) {
  std::vector<uint32_t> out;
  const int parent = table.field_index("doc_parent");
  auto count = table.record_count();
  // An empty key gives no records, so the result of find_folder can be passed in unchecked;
  // otherwise records with a blank parent would count as children.
  if (parent < 0 || !count || key.isEmpty()) return out;
  for (uint32_t r = 1; r <= *count; ++r) {
    if (!table.go(r).ok() || table.deleted()) continue;
    auto p = table.get_string(parent);
    if (p && QString::fromStdString(*p).trimmed() == key.trimmed()) out.push_back(r);
  }
  return out;
}

}  // namespace ism
