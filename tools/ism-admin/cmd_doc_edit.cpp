// ism-admin doc-edit --vessel NAME --year YYYY --key K [--editor PROGRAM]: edits an operative
// document (one made from a template, or a PDF document) as "Edit SMF" does: the document is
// written out, its program started (LibreOffice, the PDF viewer; PROGRAM instead when given,
// with the file's path as its argument), the record's edit lock held until the program has
// ended, and every saved change stored back. A document that another workstation edits is
// refused with "Document is Being Edited Now...". Prints the edited file's path when the
// editor starts and the number of changes stored at the end; status 1 when it did not start.
#include <QEventLoop>
#include <cstdio>

#include "cmd_doc_env.h"
#include "documents/DocumentEdit.h"
#include "documents/TechrepView.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct DocEdit final : Command {
  QString vessel, year, key, editor;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
    add_option(cmd, "--key", key, "the document to edit")->required()->type_name("K");
    add_option(cmd, "--editor", editor, "the program to edit with (default: by the file's kind)")
        ->type_name("PROGRAM");
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    try {
      auto where = doc_year(*s, vessel, year);
      if (!where) return 1;
      const QString k = key_of(key);
      const ShownDocument shown = read_shown_document(*s->env, k);
      if (!shown.found) return fail(QStringLiteral("doc-edit: there is no document %1").arg(k));
      if (!shown.shows_object())
        return fail(QStringLiteral("doc-edit: %1 is neither a document nor a PDF document").arg(k));
      EditSessionOptions options = edit_options(s->g);
      if (!editor.isEmpty()) options.editor_override = EditorCommand{editor, {}};
      auto session = edit_operative_document(*s->env, k, options);
      if (!session) return 1;
      std::printf("%s\n", qUtf8Printable(session->file_path()));
      std::fflush(stdout);
      if (session->state() == EditSession::State::Editing) {
        QEventLoop loop;
        QObject::connect(session.get(), &EditSession::finished, &loop, &QEventLoop::quit);
        loop.exec();
      }
      std::printf("stored %d\n", session->stores());
      return session->state() == EditSession::State::Failed ? 1 : 0;
    } catch (const ProgramExit& e) {
      return e.status == 0 ? 1 : e.status;
    }
  }
};

}  // namespace

ISM_ADMIN_COMMAND(DocEdit, "doc-edit", "edit an operative document in its program");

}  // namespace ism::admin
