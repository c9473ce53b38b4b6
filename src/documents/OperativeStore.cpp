#include "documents/OperativeStore.h"

#include "data/Opener.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "documents/TemplateStore.h"

namespace ism {

QString operative_year_path(const Globals& g) {
  return g.cur_year.trimmed() + u'\\' + g.cur_year_fixt.trimmed();
}

QString newkey_user(DataEnv& env) {
  const QString alias = QStringLiteral("USERDOCS");
  TableState state(env, alias);
  if (!state.was_open()) {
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

}  // namespace ism
