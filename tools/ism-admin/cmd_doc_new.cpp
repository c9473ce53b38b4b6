// ism-admin doc-new --vessel NAME --year YYYY (--template BASE:SECTION:KEY | --picture FILE |
// --pdf FILE) [--folder KEY] [--name TEXT]: a new operative document, as "New SM Form",
// "NEW Image" and "NEW Adobe Document" of the documents window make it with the header dialog
// saved unchanged. The new record goes into the folder KEY (beside it when KEY is a document),
// at the top level without --folder. Prints the new key.
#include <QFile>
#include <cstdio>

#include "cmd_doc_env.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentMessages.h"
#include "documents/TemplateFile.h"
#include "platform/ProgramExit.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

namespace ism::admin {
namespace {

// Makes one document from one of three sources. The template branch and the file branch of run()
// differ in how they find the file and its kind; both end in create(), whose result decides the
// printed key and the exit status.
struct DocNew final : Command {
  QString vessel, year, templ, picture, pdf, folder, name;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel or department")->required();
    add_option(cmd, "--year", year, "the working year")->required()->type_name("YYYY");
    auto* t = add_option(cmd, "--template", templ, "the template element: base 1-5, section, key")
                  ->type_name("BASE:SECTION:KEY");
    auto* p =
        add_option(cmd, "--picture", picture, "a JPEG picture document (at most 512000 bytes)")
            ->type_name("FILE");
    auto* a =
        add_option(cmd, "--pdf", pdf, "a PDF document (at most 1024000 bytes)")->type_name("FILE");
    // An exclusion in CLI11 holds in both directions, so these calls cover all three pairs, and
    // run() may test templ first without ignoring another source.
    t->excludes(p)->excludes(a);
    p->excludes(a);
    add_option(cmd, "--folder", folder, "the folder (or a document beside which) it goes")
        ->type_name("KEY");
    add_option(cmd, "--name", name, "the name of a picture or PDF document");
  }
  int run(Context& ctx) override;
};

int DocNew::run(Context& ctx) {
  // No source is required() by itself, so the case of none is caught here, before a session is
  // opened or a year touched.
  if (templ.isEmpty() && picture.isEmpty() && pdf.isEmpty())
    return fail(QStringLiteral("doc-new: one of --template, --picture or --pdf is needed"));
  answer_no_unless_yes(ctx);
  auto s = open_data_session(ctx);
  if (!s) return 1;
  try {
    auto where = doc_year(*s, vessel, year);
    if (!where) return 1;
    OperativeCommands commands(*s->env, where->branch, where->year, where->vessel);
    CommandResult r;
    if (!templ.isEmpty()) {
      const QStringList parts = templ.split(u':');
      // value() gives an empty string for a missing part, so "2:7" is refused by the size test
      // instead of reading past the list. "2:7:15" gives base 2, section 7 and the key "15_".
      bool base_ok = false, section_ok = false;
      const int base = parts.value(0).toInt(&base_ok);
      const int section = parts.value(1).toInt(&section_ok);
      if (parts.size() != 3 || !base_ok || !section_ok || base < 1 || base > 5)
        return fail(QStringLiteral("doc-new: --template is BASE:SECTION:KEY, base 1 to 5"));
      const QString bases[] = {s->g.dir_bas1, s->g.dir_bas2, s->g.dir_bas3, s->g.dir_bas4,
                               s->g.dir_bas5};
      // The base is not an argument of read_template_element, so it is chosen through dir_bas
      // before that call; base 2 takes bases[1], which is dir_bas2.
      s->g.dir_bas = bases[base - 1];
      const QString key = key_of(parts.value(2));
      const TemplateElement element = read_template_element(*s->env, section, key);
      if (element.document.isEmpty()) {
        s->env->prompter.message(docmsg::no_template(), Icon::Stop);
        return 1;
      }
      const QString file = write_template_file(*s->env, element.document);
      if (file.isEmpty())
        return fail(QStringLiteral("doc-new: the template cannot be written out"));
      r = commands.create(full_key(section_code(section), key), element.name, file,
                          QStringLiteral("D"), element.vert_hor, key_of(folder));
      // The written-out file only serves to hand the template to create(), so it goes once that
      // returns, whether or not a document was made.
      QFile::remove(file);
    } else {
      const bool is_pdf = !pdf.isEmpty();
      const QString file = is_pdf ? pdf : picture;
      const QString refusal =
          chosen_file_refusal(file, is_pdf ? ChosenFile::Pdf : ChosenFile::Picture);
      // An empty text means the file is accepted; otherwise the text is the reason, and create()
      // is not reached.
      if (!refusal.isEmpty()) {
        s->env->prompter.message(refusal, Icon::Stop);
        return 1;
      }
      // There is no template key here, so the first argument is empty, and 1 stands where the
      // other branch passes the element's vert_hor. The kind is "A" for a PDF and "I" for a
      // picture.
      r = commands.create({}, name, file, is_pdf ? QStringLiteral("A") : QStringLiteral("I"), 1,
                          key_of(folder), name);
    }
    if (r.done()) std::printf("%s\n", qUtf8Printable(r.key));
    return status_of(r);
  } catch (const ProgramExit& e) {
    // A ProgramExit with status 0 is reported as 1, so that a script does not take a command cut
    // short for a success; other statuses pass unchanged.
    return e.status == 0 ? 1 : e.status;
  }
}

}  // namespace

ISM_ADMIN_COMMAND(DocNew, "doc-new", "make an operative document from a template, picture or PDF");

}  // namespace ism::admin
