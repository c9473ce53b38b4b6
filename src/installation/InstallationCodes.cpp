/*
 * Keeps the last code drawn for each kind in memory and writes them to ACC_INF in one pass, so
 * store() belongs after the final next().
 */
#include "installation/InstallationCodes.h"

#include "data/Catalogue.h"
#include "data/CodeCounter.h"
#include "data/DataEnv.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {

QByteArray InstallationCodes::next(const QString& kind) {
  // A kind seen for the first time gets an empty entry here, and next_code starts the sequence
  // from it.
  QByteArray& last = last_[kind];
  // A new installation draws a few dozen codes of a kind; the counter cannot overflow.
  last = next_code(last).value_or(QByteArray());
  return last;
}

xbase::Status InstallationCodes::store() {
  const QString path = resolve_path(
      join_path(trim_right(env_.g.SPR_klas), QString::fromLatin1(catalogue::kAccInfFile)));
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Exclusive;
  auto table = xbase::Table::open(path.toStdString(), options);
  if (!table) return table.error();
  xbase::Table& t = **table;
  // Both fields are looked up before the first append, so a table without them gains no records.
  const int typ_inf = t.field_index("typ_inf");
  const int cur_key = t.field_index("cur_key");
  if (typ_inf < 0 || cur_key < 0)
    return xbase::make_error(xbase::ErrorKind::Corrupt, "ACC_INF lacks typ_inf or cur_key");
  for (const auto& [kind, code] : last_) {
    XBASE_TRY(t.append_blank());
    XBASE_TRY(t.replace(typ_inf, kind.toStdString()));
    // Codes hold control bytes such as 15, so they are written as raw bytes with an explicit
    // length, not as text.
    XBASE_TRY(t.replace_bytes(
        cur_key, std::string_view(code.constData(), static_cast<size_t>(code.size()))));
  }
  return t.close();
}

}  // namespace ism
