/*
 * Keeps the HEAD elements and template tables of the current base readable and extendable. The
 * main path is read_section: it has upgrade_head add missing columns, collects the section's
 * records, writes a root under a file lock when there are none, and then notes which keys have a
 * filled memo in the template table. New keys come from largest_key, which newkey_head uses to
 * compute a key and append_head uses inside the append itself. Tables are reached through env.ws,
 * and a TableState made before the open decides whether they are closed or restored afterwards.
 */
#include "documents/TemplateStore.h"

#include "data/ErrLock.h"
#include "data/FieldValues.h"
#include "data/KeyAllocator.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kHead = QStringLiteral("HEAD");

using field_values::text;
using field_values::number;
using field_values::logical;

// A memo pointer that points nowhere: binary zero, blanks or the digit 0.
bool memo_pointer_empty(std::string_view stored) {
  // A single byte outside the three settles it: a field of blanks ending in 12 points somewhere,
  // one ending in 0 does not. A field of no bytes counts as empty.
  for (char c : stored)
    if (c != '\0' && c != ' ' && c != '0') return false;
  return true;
}

// Opens a table of the current base unless it is open; the guard restores or closes it.
bool ensure_open(DataEnv& env, const TableState& state, const QString& name) {
  // The TableState must exist before this call, because it has to see the table as it was
  // beforehand. A table that was open is used as it stands, and an empty path from opn_basa means
  // failure.
  return state.was_open() || !opn_basa(env, name).isEmpty();
}

}  // namespace

bool upgrade_head(DataEnv& env) {
  const QString path = opn_basa(env, QStringLiteral("?HEAD"));
  if (path.isEmpty()) return false;
  // The columns are added to the file by its path, so the workspace must let go of HEAD first.
  env.ws.close(kHead);
  std::vector<xbase::FieldSpec> missing_rem, missing_year;
  {
    // This handle lives only inside the block, so it is released before add_fields works on the
    // same file.
    auto t = xbase::Table::open(path.toStdString(), {});
    if (!t) return false;
    if ((*t)->field_index("ListIsmRem") < 0)
      missing_rem.push_back({"ListIsmRem", xbase::FieldType::Character, 40, 0});
    // One column decides for all three: inyear_min, inyear_max and importance are added together.
    if ((*t)->field_index("inyear_min") < 0) {
      missing_year.push_back({"inyear_min", xbase::FieldType::Numeric, 4, 0});
      missing_year.push_back({"inyear_max", xbase::FieldType::Numeric, 4, 0});
      missing_year.push_back({"importance", xbase::FieldType::Numeric, 4, 0});
    }
  }
  // Two passes keep the column order, ListIsmRem before the other three. When the second pass
  // fails, the first stays done, and the next call adds only what is still absent.
  for (const auto* fields : {&missing_rem, &missing_year}) {
    if (fields->empty()) continue;
    env.prompter.status(QString::fromLatin1(kUpgradeHeadText));
    ErrLock handler(env, 5, LockTarget::File, path);
    const bool done =
        handler.run([&] { return xbase::add_fields(path.toStdString(), *fields); }).ok();
    env.prompter.status({});
    if (!done) return false;
  }
  return true;
}

qint64 largest_key(xbase::Table& table, const char* key_field, const char* kod_field,
                   const QString& kod) {
  const int key = table.field_index(key_field);
  const int kod_index = kod_field ? table.field_index(kod_field) : -1;
  // Without the key field the answer is 0, the same as for an empty table.
  if (key < 0) return 0;
  const QString wanted = kod.trimmed();
  qint64 largest = 0;
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (kod_index >= 0) {
      const QString k = text(table, kod_index).trimmed();
      // For section A, the records A with key 5, blank with key 9 and B with key 40 give 9: the
      // blank one counts, B does not. Without a kod field no record is skipped here.
      if (!k.isEmpty() && k != wanted) continue;
    }
    largest = std::max(largest, key_value(text(table, key)));
  }
  return largest;
}

QString newkey_head(DataEnv& env, const QString& prj_kod) {
  TableState state(env, kHead);
  if (!ensure_open(env, state, kHead)) return {};
  OpenTable* t = env.ws.find(kHead);
  if (!t) return {};
  (void)t->set_order({});
  // The key is computed but not reserved, so a second call returns the same one until a record
  // carrying it is appended. append_head does both in one step.
  return key_after(largest_key(t->table(), "prj_key", "prj_kod", prj_kod));
}

std::optional<QString> append_head(DataEnv& env, const QString& prj_kod) {
  OpenTable* t = env.ws.find(kHead);
  // HEAD is not opened here, since a guard would close it again on return and the caller would
  // lose the new record as the current one.
  if (!t) return std::nullopt;
  // The new record carries its key before its section code; a record with a blank code counts
  // for every section, so a key taken meanwhile by another workstation is never handed out.
  auto key = append_with_key(env, kHead, QStringLiteral("prj_key"), [&](OpenTable& open) {
    (void)open.set_order({});
    return key_after(largest_key(open.table(), "prj_key", "prj_kod", prj_kod));
  });
  if (!key) return std::nullopt;
  // The section code is a second write after the append, so the new record is locked for it. The
  // lock is given back before the result is tested, on failure too.
  if (!rec_lock(env, 0, kHead)) return std::nullopt;
  xbase::Table& table = t->table();
  const bool ok =
      table.replace(table.field_index("prj_kod"), xbase::Value(prj_kod.toStdString())).ok() &&
      table.flush().ok();
  unlock(env, kHead);
  if (!ok) return std::nullopt;
  return key;
}

bool has_template(DataEnv& env, int section, const QString& key) {
  const QString name = template_table(section);
  TableState state(env, name);
  if (!ensure_open(env, state, name)) return false;
  OpenTable* t = env.ws.find(name);
  if (!t) return false;
  xbase::Table& table = t->table();
  const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key"),
            doc = table.field_index("doc_m");
  const QString code = section_code(section), wanted = key.trimmed();
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (text(table, kod) != code || text(table, k).trimmed() != wanted) continue;
    // An empty memo does not end the search: a later record with the same key may still hold the
    // file.
    if (doc < 0 || memo_pointer_empty(table.field_bytes(doc))) continue;
    auto bytes = table.get_bytes(doc);
    if (bytes && !bytes->empty()) return true;
  }
  return false;
}

SectionContent read_section(DataEnv& env, int section) {
  SectionContent out;
  const QString code = section_code(section);
  {
    TableState state(env, kHead);
    // upgrade_head closes HEAD in the workspace, so it is left out when the table was already
    // open; whoever opened it would otherwise lose it.
    if (!state.was_open() && !upgrade_head(env)) return out;
    if (!ensure_open(env, state, kHead)) return out;
    OpenTable* t = env.ws.find(kHead);
    if (!t) return out;
    (void)t->set_order({});
    xbase::Table& table = t->table();
    const int kod = table.field_index("prj_kod"), key = table.field_index("prj_key"),
              parent = table.field_index("prj_parent"), numb = table.field_index("prj_numb"),
              name = table.field_index("name"), name_lat = table.field_index("name_lat"),
              isfold = table.field_index("isfold");
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      if (text(table, kod) != code) continue;
      // The values are placed by position and must follow the field order of HeadRecord.
      out.records.push_back({text(table, key).trimmed(), text(table, parent).trimmed(),
                             static_cast<int>(number(table, numb)), text(table, name),
                             text(table, name_lat), logical(table, isfold),
                             static_cast<qint64>(table.recno())});
    }
    if (out.records.empty()) {
      // The section is shown for the first time: it gets its root, once, even when two
      // workstations open it at the same moment.
      ErrLock handler(env, 0, LockTarget::File, t->path());
      if (!handler.run([&] { return table.lock_table(0); }).ok()) return out;
      // The first scan ran without the lock, so the search is repeated under it, and a root is
      // appended only if the section is still empty.
      bool present = false;
      for (auto st = table.top(); st.ok() && !table.eof() && !present; st = table.skip(1))
        present = text(table, kod) == code;
      bool written = present;
      if (!present && table.append_blank(0).ok()) {
        // The flush belongs to the chain and comes before the unlock, so the next workstation to
        // get the lock finds the finished root.
        written = table.replace(kod, xbase::Value(code.toStdString())).ok() &&
                  table.replace(key, xbase::Value(std::string(kRootKey))).ok() &&
                  table.replace(parent, xbase::Value(std::string(kTopParent))).ok() &&
                  table.replace(name, xbase::Value(std::string(kSectionRootName))).ok() &&
                  (isfold < 0 || table.replace(isfold, xbase::Value(false)).ok()) &&
                  table.flush().ok();
        if (written)
          out.records.push_back({QString::fromLatin1(kRootKey),
                                 QString::fromLatin1(kTopParent),
                                 0,
                                 QString::fromLatin1(kSectionRootName),
                                 {},
                                 false,
                                 static_cast<qint64>(table.recno())});
        out.root_added = written;
      }
      (void)table.unlock_all();
      if (!written) return out;
      if (present) {
        // Another workstation made the root in between: read what it wrote.
        for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
          if (text(table, kod) == code)
            out.records.push_back({text(table, key).trimmed(), text(table, parent).trimmed(),
                                   static_cast<int>(number(table, numb)), text(table, name),
                                   text(table, name_lat), logical(table, isfold),
                                   static_cast<qint64>(table.recno())});
      }
    }
    // From here the result is valid: if the template table cannot be opened, the elements are
    // still returned, with no key in with_template.
    out.ok = true;
  }
  // Which elements have a template.
  const QString templat = template_table(section);
  TableState state(env, templat);
  if (!ensure_open(env, state, templat)) return out;
  if (OpenTable* t = env.ws.find(templat)) {
    (void)t->set_order({});
    xbase::Table& table = t->table();
    const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key"),
              doc = table.field_index("doc_m");
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      if (doc < 0 || text(table, kod) != code) continue;
      if (memo_pointer_empty(table.field_bytes(doc))) continue;
      auto bytes = table.get_bytes(doc);
      // Keys are trimmed here just as in the records, otherwise a lookup by prj_key would miss.
      if (bytes && !bytes->empty()) out.with_template.insert(text(table, k).trimmed());
    }
  }
  return out;
}

}  // namespace ism
