// ism-admin doc-rename --vessel NAME --year YYYY --key K --name TEXT: renames an operative
// folder, picture or PDF document as the header dialog's "EDIT" does. A document made from a
// template keeps its name, and a system folder is not renamed: both are refused with status 1.
#include "cmd_doc_env.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct DocRename final : Command {
  QString vessel, year, key, name;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
    add_option(cmd, "--key", key, "the record to rename")->required()->type_name("K");
    add_option(cmd, "--name", name, "the new name")->required();
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto where = doc_year(*s, vessel, year);
      if (!where) return 1;
      OperativeCommands commands(*s->env, where->branch, where->year, where->vessel);
      auto buffer = commands.read(key_of(key));
      if (!buffer)
        return fail(QStringLiteral("doc-rename: there is no record %1").arg(key_of(key)));
      if (!buffer->can_save())
        return fail(QStringLiteral("doc-rename: a system folder is not renamed"));
      if (!buffer->name_editable())
        return fail(QStringLiteral("doc-rename: a document made from a template keeps its name"));
      if (name.trimmed().isEmpty()) return fail(QStringLiteral("doc-rename: the name is empty"));
      buffer->doc_note = name.trimmed();
      return status_of(commands.edit(key_of(key), *buffer));
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DocRename, "doc-rename", "rename an operative folder, picture or PDF document");

}  // namespace ism::admin
