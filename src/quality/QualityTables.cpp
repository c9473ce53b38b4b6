/*
 * Small helpers for reading tables: they trim and convert stored values, find a table's file
 * through the catalogue and open it shared and read-only, with unusable values turned into empty
 * texts or 0.
 */
#include "quality/QualityTables.h"

#include <QDir>
#include <cmath>

#include "data/Catalogue.h"
#include "data/FieldValues.h"
#include "data/Opener.h"

namespace ism::quality {

namespace {
// Seconds that open_read lets the engine wait for a table it cannot get at once.
constexpr double kOpenWait = 3.0;
}  // namespace

std::string_view trim_right_bytes(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

std::string_view trim_bytes(std::string_view s) {
  s = trim_right_bytes(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Reading stops at the first character that is not a digit: " 07a" gives 7, while "-5" and an
// empty text give 0.
qint64 key_number(std::string_view s) {
  s = trim_bytes(s);
  qint64 v = 0;
  for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

QString text(xbase::Table& t, int field) { return field_values::text(t, field); }

// The finite test keeps NaN out of later comparisons, where it would break a sort order.
double number(xbase::Table& t, int field) {
  if (field < 0) return 0;
  auto v = t.get_number(field);
  return v && std::isfinite(*v) ? *v : 0;
}

QString table_file(DataEnv& env, const char* logical, const QString& year_path) {
  const CatalogueEntry* e = catalogue::find(QString::fromLatin1(logical));
  return e ? table_path(env, *e, year_path) : QString();
}

QString open_error(const QString& what, const QString& path, const xbase::Error& e) {
  return QStringLiteral("%1 (%2) cannot be read: %3")
      .arg(what, QDir::toNativeSeparators(path), QString::fromStdString(e.message));
}

xbase::Result<std::unique_ptr<xbase::Table>> open_read(const QString& path) {
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Shared;
  o.wait_seconds = kOpenWait;
  o.read_only = true;
  return xbase::Table::open(path.toStdString(), o);
}

}  // namespace ism::quality
