// ism-admin render: draws a page as the viewers show it, into a PNG file, without a display.
//   render --base N --section M --key K [--page P] --png FILE      a template element's page
//   render --vessel NAME --year YYYY --key K --png FILE            an operative document's
//                                                                  first page
// Keys are given as stored ("3_"). Word-processor pages go through the renderer helper
// (ism-render), whose cache makes a second run immediate. Exit 1 with one line for a missing
// key, an empty field or a document that cannot be read.
#include <QElapsedTimer>
#include <cstdio>

#include "cmd_data_env.h"
#include "documents/DocumentKeys.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeVessels.h"
#include "documents/PagesView.h"
#include "documents/TechrepView.h"
#include "platform/DocumentRenderer.h"
#include "platform/Paths.h"

namespace ism::admin {
namespace {

// Draws one page to a PNG by two routes that meet in draw. The template route finds an element in
// a section of a base and reads the wanted page; the operative route finds a vessel's year and
// reads the document with the key. Both select their data by setting folder or year fields in the
// session's globals before the readers run, and both must end with an embedded document, or the
// command fails with a message naming what was asked for.
struct Render final : Command {
  // Zero in base, section and year means the option was not given, and run uses this to choose the
  // route.
  int base = 0, section = 0, page = 1, width = 700, year = 0;
  QString key, png, vessel;
  void setup(CLI::App& cmd) override {
    cmd.add_option("--base", base, "template base 1..5");
    cmd.add_option("--section", section, "section of the base");
    cmd.add_option("--page", page, "page of the element (default 1)");
    add_option(cmd, "--vessel", vessel, "the vessel (office) of an operative document");
    cmd.add_option("--year", year, "the year of an operative document");
    add_option(cmd, "--key", key, "the element's or document's key, as stored (3_)")->required();
    add_option(cmd, "--png", png, "the picture to write")->required()->type_name("FILE");
    cmd.add_option("--width", width, "width of the page in pixels (default 700)");
  }
  int run(Context& ctx) override;
  int draw(DataSession& s, const EmbeddedDocument& doc, const QString& what);
};

// Renders, saves and reports for both routes; what is the phrase that names the page or document
// in the messages.
int Render::draw(DataSession& s, const EmbeddedDocument& doc, const QString& what) {
  DocumentRenderer renderer(renderer_options_for(s.g.dir_tmp.trimmed()));
  QElapsedTimer clock;
  clock.start();
  // The page number is 1 even for --page 4, because the caller has already read that page's own
  // document. The width is forced into 50..5000, so --width 10 draws at 50 pixels.
  const RenderedPage shown = renderer.render_page(doc, 1, std::clamp(width, 50, 5000));
  if (!shown.ok)
    return fail(QStringLiteral("render: %1 cannot be shown: %2").arg(what, shown.error));
  if (!shown.image.save(png, "PNG"))
    return fail(QStringLiteral("render: %1 cannot be written").arg(png));
  // The time covers rendering and saving, but not the creation of the renderer. The source shown
  // is the cache first, then the helper's engine if it has a name, else "drawn".
  std::printf("ism-admin: %s written to %s (%dx%d, %s, %lld ms)\n", qUtf8Printable(what),
              qUtf8Printable(png), shown.image.width(), shown.image.height(),
              shown.from_cache
                  ? "from the cache"
                  : (renderer.helper_engine().isEmpty() ? "drawn"
                                                        : qUtf8Printable(renderer.helper_engine())),
              static_cast<long long>(clock.elapsed()));
  return 0;
}

int Render::run(Context& ctx) {
  const bool operative = !vessel.isEmpty() || year > 0;
  // The two sides are equal when options of both routes are given or of neither, and both cases
  // are refused. With --vessel and --base it is true == true; with only --key and --png it is
  // false == false.
  if (operative == (base > 0 || section > 0))
    return fail(QStringLiteral("render: give --base and --section, or --vessel and --year"));
  auto s = open_data_session(ctx);
  if (!s) return 1;
  DataEnv& env = *s->env;

  if (!operative) {
    // Giving --section alone passes the test above with base 0 and is stopped here, before base -
    // 1 is used as an index.
    if (base < 1 || base > 5)
      return fail(QStringLiteral("render: base %1 does not exist").arg(base));
    const QString dirs[] = {s->g.dir_bas1, s->g.dir_bas2, s->g.dir_bas3, s->g.dir_bas4,
                            s->g.dir_bas5};
    // The readers below receive env, section and key but no base number, so the base has to be
    // selected here first.
    s->g.dir_bas = dirs[base - 1];
    auto elements = read_page_elements(env, section);
    if (!elements)
      return fail(
          QStringLiteral("render: the template tables of base %1 cannot be opened").arg(base));
    const PagesView view = pages_view(s->g, *elements, key);
    if (!view.found)
      return fail(QStringLiteral("render: element %1 is not in section %2 of base %3")
                      .arg(key.trimmed())
                      .arg(section)
                      .arg(base));
    // An element with no pages still lets page 1 through, and the content check below then decides
    // what is reported. With three pages, page 4 is refused here.
    if (page < 1 || page > std::max(1, view.maxpage))
      return fail(
          QStringLiteral("render: element %1 has %2 pages").arg(key.trimmed()).arg(view.maxpage));
    const PageRecord record = read_page(env, section, key, page);
    const PageContent content = page_content(record, view.what_show == QLatin1String("IMAGES"));
    const QString what = QStringLiteral("page %1 of element %2").arg(page).arg(key.trimmed());
    // The placeholder is tested before the document so that an empty page is reported as empty and
    // not as one that cannot be shown.
    if (content.placeholder) return fail(QStringLiteral("render: %1 is empty").arg(what));
    if (!content.document)
      return fail(QStringLiteral("render: %1 cannot be shown: %2").arg(what, content.error));
    return draw(*s, *content.document, what);
  }

  // Giving --vessel without --year arrives here with year 0 and is refused.
  if (year < 1900 || year > 9999) return fail(QStringLiteral("render: --year YYYY is required"));
  // On board the branch is fixed and the vessel's name is used only in a message; in the office
  // the name is trimmed and put in capitals before the lookup.
  QString branch = QString::fromLatin1("VES_DATA");
  if (!s->g.is_ship) {
    branch = vessel_branch(env, vessel.trimmed().toUpper());
    if (branch.isEmpty())
      return fail(QStringLiteral("render: vessel %1 not found").arg(vessel.trimmed()));
  }
  if (!file_exists(userdocs_path(s->g, branch, QString::number(year))))
    return fail(QStringLiteral("render: the year %1 of %2 has no documents")
                    .arg(year)
                    .arg(vessel.trimmed()));
  // cur_year takes the branch and cur_year_fixt the year number. Both must be set before
  // read_shown_document, which is given only env and the key.
  s->g.cur_year = branch;
  s->g.cur_year_fixt = QString::number(year);
  const ShownDocument record = read_shown_document(env, key);
  if (!record.found)
    return fail(QStringLiteral("render: document %1 is not in the year's file").arg(key.trimmed()));
  const ShownContent content = shown_content(record);
  const QString what = QStringLiteral("document %1").arg(key.trimmed());
  if (content.placeholder)
    return fail(QStringLiteral("render: %1 holds no picture or document").arg(what));
  if (!content.document)
    return fail(QStringLiteral("render: %1 cannot be shown: %2").arg(what, content.error));
  return draw(*s, *content.document, what);
}

}  // namespace

ISM_ADMIN_COMMAND(Render, "render",
                  "draws a template page or an operative document's first page to PNG");

}  // namespace ism::admin
