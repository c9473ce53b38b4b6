// ism-admin clear-incoming --vessel NAME --year YYYY: deletes everything below the incoming
// mail folder, as "Clear Incoming MAIL" does after its question (answered No unless --yes),
// and prints the message that counts the deleted records.
#include <cstdio>

#include "cmd_doc_env.h"
#include "documents/DocumentMessages.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct ClearIncoming final : Command {
  QString vessel, year;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto where = doc_year(*s, vessel, year);
      if (!where) return 1;
      OperativeCommands commands(*s->env, where->branch, where->year, where->vessel);
      const CommandResult r = commands.clear_incoming();
      if (r.done()) std::printf("%s\n", qUtf8Printable(docmsg::deleted_documents(r.count)));
      return r.done() || r.outcome == Outcome::Nothing ? 0 : 1;
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ClearIncoming, "clear-incoming", "empty the incoming mail folder of a year");

}  // namespace ism::admin
