// ism-admin doc-move --vessel NAME --year YYYY --keys K,... --to-vessel NAME --to-year YYYY
// --folder KEY [--copy]: moves (or copies) operative documents and folders into the folder KEY
// of the same or another vessel and year, as the move dialog does after its question (answered
// No unless --yes). A target year that does not exist goes through the year check (created
// with --yes, refused otherwise).
#include "cmd_doc_env.h"
#include "documents/MoveDocuments.h"
#include "platform/ProgramExit.h"
#include "settings/Globals.h"

namespace ism::admin {
namespace {

struct DocMove final : Command {
  QString vessel, year, keys, to_vessel, to_year, folder;
  bool copy = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department of the documents")->required();
    add_option(cmd, "--year", year, "their year")->required()->type_name("YYYY");
    add_option(cmd, "--keys", keys, "the documents (or folders)")->required()->type_name("K,...");
    add_option(cmd, "--to-vessel", to_vessel, "the target vessel or department")->required();
    add_option(cmd, "--to-year", to_year, "the target year")->required()->type_name("YYYY");
    add_option(cmd, "--folder", folder, "the target folder")->required()->type_name("KEY");
    cmd.add_flag("--copy", copy, "copy instead of moving");
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto target = doc_year(*s, to_vessel, to_year);
      if (!target) return 1;
      auto source = doc_year(*s, vessel, year);  // the documents window's branch and year
      if (!source) return 1;
      MoveRequest request;
      request.branch = source->branch;
      request.year = source->year;
      request.keys = key_list(keys);
      request.marked = request.keys.size() > 1;
      request.to_branch = target->branch;
      request.to_year = target->year;
      request.to_vessel = target->vessel;
      request.to_folder = key_of(folder);
      request.copy = copy;
      const CommandResult r = move_documents(*s->env, request);
      if (r.outcome == Outcome::Nothing)
        return fail(QStringLiteral("doc-move: none of %1 is in the file").arg(keys));
      return status_of(r);
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DocMove, "doc-move", "move or copy operative documents to a folder");

}  // namespace ism::admin
