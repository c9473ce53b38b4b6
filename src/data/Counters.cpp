#include "data/Counters.h"

#include "data/Catalogue.h"
#include "data/CodeCounter.h"
#include "data/ErrLock.h"
#include "data/Messages.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kAlias = QStringLiteral("ACC_INF");

// Positions on the record of the kind; false when there is none.
bool find_kind(xbase::Table& t, int typ_field, const QString& kind) {
  const std::string wanted = kind.toStdString();
  if (!t.top().ok()) return false;
  while (!t.eof()) {
    auto value = t.get_string(typ_field);
    if (value && value->starts_with(wanted)) return true;
    if (!t.skip(1).ok()) return false;
  }
  return false;
}

// Positions on the first record without a kind; false when there is none.
bool find_blank(xbase::Table& t, int typ_field) {
  if (!t.top().ok()) return false;
  while (!t.eof()) {
    auto value = t.get_string(typ_field);
    if (value && QString::fromStdString(*value).trimmed().isEmpty()) return true;
    if (!t.skip(1).ok()) return false;
  }
  return false;
}

}  // namespace

QString acc_inf_path(const DataEnv& env) {
  return resolve_path(join_path(trim_right(env.g.SPR_klas), QLatin1String(catalogue::kAccInfFile)));
}

QByteArray new_name(DataEnv& env, const QString& kind) {
  const int before = env.ws.current_slot();
  const QString path = acc_inf_path(env);
  int slot = 0;
  for (;;) {
    slot = env.ws.highest_free_slot();
    NalOphiArgs a{slot, path, {}, false, 0, true, kAlias};
    if (nal_ophi(env, a)) break;
  }
  OpenTable* open = env.ws.at(slot);
  xbase::Table& t = open->table();
  const int typ = t.field_index("typ_inf");
  const int key = t.field_index("cur_key");
  if (!find_kind(t, typ, kind)) {
    // Two workstations asking for a new kind at once must not both append its record: the
    // search and the append happen under the table lock.
    env.ws.select(slot);
    fil_lock(env, 0);
    if (!find_kind(t, typ, kind)) {
      // A record left blank by a workstation killed between its append and its kind is
      // taken for the new kind instead of adding another.
      if (!find_blank(t, typ)) add_rec(env, 0, kAlias);
      (void)t.replace(typ, xbase::Value(kind.toStdString()));
      (void)t.flush();
    }
    (void)t.unlock_all();
    find_kind(t, typ, kind);
  }
  rec_lock(env, 0, kAlias);  // taking the lock re-reads the record
  QByteArray current;
  if (auto bytes = t.get_bytes(key)) current = QByteArray::fromStdString(*bytes);
  const auto next = next_code(current);
  if (!next) {
    (void)t.unlock_all();
    env.ws.close(slot);
    env.ws.select(before);
    env.prompter.message(msg::counter_overflow(kind), Icon::Stop);
    throw ProgramExit{1};
  }
  ErrLock handler(env, 0, LockTarget::Record, path);
  (void)handler.run([&]() -> xbase::Status {
    XBASE_TRY(t.replace_bytes(key, std::string_view(next->constData(), size_t(next->size()))));
    return t.flush();
  });
  (void)t.unlock_all();
  env.ws.close(slot);
  env.ws.select(before);
  return *next;
}

}  // namespace ism
