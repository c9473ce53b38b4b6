// ism-admin doc-folder --vessel NAME --year YYYY --name TEXT [--folder KEY]: a new folder of
// the operative documents, in the folder KEY (beside it when KEY is a document) or at the top
// level, as "NEW Folder" with the header dialog makes it. No folder is made in a system folder.
// Prints the new key.
#include <cstdio>

#include "cmd_doc_env.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct DocFolder final : Command {
  QString vessel, year, name, folder;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
    add_option(cmd, "--name", name, "the folder's name")->required();
    add_option(cmd, "--folder", folder, "the folder it goes into")->type_name("KEY");
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto where = doc_year(*s, vessel, year);
      if (!where) return 1;
      if (name.trimmed().isEmpty()) return fail(QStringLiteral("doc-folder: the name is empty"));
      OperativeCommands commands(*s->env, where->branch, where->year, where->vessel);
      const CommandResult r =
          commands.create({}, {}, {}, QStringLiteral("F"), 1, key_of(folder), name.trimmed());
      if (r.done()) std::printf("%s\n", qUtf8Printable(r.key));
      return status_of(r);
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DocFolder, "doc-folder", "make a folder of operative documents");

}  // namespace ism::admin
