// ism-admin doc-edit --vessel NAME --year YYYY --key K [--editor PROGRAM]: opens an operative
// document in its program (LibreOffice, the PDF viewer, xdg-open; or PROGRAM, given the file's
// path) as "Edit SMF" does, stores every saved change back into the record and returns when the
// editor has ended. While it runs the record is held for editing: another workstation that
// tries is told who has it, and this command then exits 1 with that message.
#include <QEventLoop>
#include <cstdio>

#include "cmd_doc_env.h"
#include "documents/EmbeddedRecords.h"
#include "platform/EditSession.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct DocEdit final : Command {
  QString vessel, year, key, editor;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
    add_option(cmd, "--key", key, "the document's key")->required();
    add_option(cmd, "--editor", editor, "the program to edit with (default: by the file's kind)");
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto where = doc_year(*s, vessel, year);
      if (!where) return 1;
      s->g.cur_year = where->branch;
      s->g.cur_year_fixt = where->year;
      EditSessionOptions options;
      options.temp_dir = s->g.dir_tmp.trimmed();
      options.user = s->g.user_name.trimmed();
      if (!editor.isEmpty()) options.editor_override = EditorCommand{editor, {}};
      auto session =
          EditSession::start(operative_document_ref(*s->env, key_of(key)), options, ctx.prompter);
      if (!session) return 1;
      std::printf("doc-edit: editing %s\n", qUtf8Printable(session->file_path()));
      std::fflush(stdout);
      QEventLoop loop;
      QObject::connect(session.get(), &EditSession::finished, &loop, &QEventLoop::quit);
      QObject::connect(session.get(), &EditSession::stored, [&] {
        std::printf("doc-edit: change %d stored\n", session->stores());
        std::fflush(stdout);
      });
      if (session->state() == EditSession::State::Editing) loop.exec();
      std::printf("doc-edit: %d changes stored\n", session->stores());
      return 0;
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DocEdit, "doc-edit",
                  "edits an operative document in its program, storing saved changes back");

}  // namespace ism::admin
