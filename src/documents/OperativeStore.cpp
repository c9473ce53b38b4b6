/*
 * Builds the relative path of a year's USERDOCS, works out the next record key and adds missing
 * columns to an older table. Path and key search both depend on cur_year and cur_year_fixt in the
 * shared Globals, so these must hold the wanted branch and year beforehand. The upgrade takes a
 * file path instead and closes the workspace's table first, because it opens the file itself.
 */
#include "documents/OperativeStore.h"

#include "data/ErrLock.h"
#include "data/Opener.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "documents/TemplateStore.h"
#include "xbase/Table.h"

namespace ism {

QString operative_year_path(const Globals& g) {
  return g.cur_year.trimmed() + u'\\' + g.cur_year_fixt.trimmed();
}

QString newkey_user(DataEnv& env) {
  const QString alias = QStringLiteral("USERDOCS");
  TableState state(env, alias);
  if (!state.was_open()) {
    // A table that is already open is used as it stands. Only a closed one needs the branch: a
    // blank cur_year would give a path that starts with the backslash.
    if (env.g.cur_year.trimmed().isEmpty()) return {};
    OpenArgs args;
    args.year_path = operative_year_path(env.g);
    if (opn_basa(env, alias, args).isEmpty()) return {};
  }
  OpenTable* t = env.ws.find(alias);
  if (!t) return {};
  (void)t->set_order({});
  return key_after(largest_key(t->table(), "doc_key"));
}

namespace {

const QString kUserdocs = QStringLiteral("USERDOCS");

}  // namespace

bool upgrade_userdocs(DataEnv& env, const QString& path) {
  env.ws.close(kUserdocs);
  struct Step {
    const char* field;
    xbase::FieldSpec added;
    bool wait_text;
  };
  const Step steps[] = {
      {"doc_syst", {"doc_syst", xbase::FieldType::Character, 1, 0}, false},
      {"condition", {"condition", xbase::FieldType::Character, 1, 0}, true},
      {"doc_numb", {"doc_numb", xbase::FieldType::Character, 15, 0}, true},
      {"num_dp", {"num_dp", xbase::FieldType::Numeric, 2, 0}, true},
  };
  for (const Step& s : steps) {
    {
      auto t = xbase::Table::open(path.toStdString(), {});
      if (!t) return false;
      // The inner block ends before add_fields runs, so this handle is gone by then. A column
      // already present skips its step, and a repeated run adds nothing twice.
      if ((*t)->field_index(s.field) >= 0) continue;
    }
    if (s.wait_text) env.prompter.status(QString::fromLatin1(kUpgradeUserdocsText));
    ErrLock handler(env, 5, LockTarget::File, path);
    bool done = handler.run([&] { return xbase::add_fields(path.toStdString(), {s.added}); }).ok();
    // Reached only when num_dp was missing, so values already in a file are not overwritten.
    if (done && QLatin1String(s.field) == QLatin1String("num_dp")) {
      // Documents of the older version are evaluated as 5, the default of new ones.
      xbase::OpenOptions o;
      o.mode = xbase::OpenMode::Exclusive;
      auto t = xbase::Table::open(path.toStdString(), o);
      done = t.ok();
      if (t) {
        xbase::Table& table = **t;
        const int f = table.field_index("num_dp");
        for (auto st = table.top(); done && st.ok() && !table.eof(); st = table.skip(1))
          done = table.replace(f, xbase::Value(5.0)).ok();
        done = done && table.close().ok();
      }
    }
    if (s.wait_text) env.prompter.status({});
    if (!done) return false;
  }
  return true;
}

}  // namespace ism
