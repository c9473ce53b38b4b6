// ism-admin doc-delete --vessel NAME --year YYYY --keys K,...: deletes operative documents and
// empty folders as "Delete SMF" does, each after its question (answered No unless --yes). A
// system folder, a folder that is not empty and a record held by another workstation are
// refused with their messages. Status 1 when any key was not deleted.
#include "cmd_doc_env.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct DocDelete final : Command {
  QString vessel, year, keys;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
    add_option(cmd, "--keys", keys, "the keys to delete")->required()->type_name("K,...");
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto where = doc_year(*s, vessel, year);
      if (!where) return 1;
      OperativeCommands commands(*s->env, where->branch, where->year, where->vessel);
      int status = 0;
      for (const QString& key : key_list(keys)) {
        const CommandResult r = commands.remove(key);
        if (r.outcome == Outcome::Nothing)
          status =
              fail(QStringLiteral("doc-delete: %1 is not a node that can be deleted").arg(key));
        else if (!r.done())
          status = 1;
      }
      return status;
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DocDelete, "doc-delete", "delete operative documents or empty folders");

}  // namespace ism::admin
