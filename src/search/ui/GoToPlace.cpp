/*
 * Brings the right window to a place found by a search and selects the element there. Keyword
 * links and template hits share one path, since a template hit is first turned into a link;
 * library hits go to the library window, and any other kind is treated as an operative document.
 * In each case the window is switched to the right container first (base and section, library, or
 * vessel and year), because the element can be looked up only once its tree is loaded.
 */
#include "search/ui/GoToPlace.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include "documents/DocumentKeys.h"
#include "documents/ui/IsmWindow.h"
#include "references/ui/RefCall.h"
#include "search/ui/PdfList.h"
#include "settings/AppHost.h"

namespace ism {
namespace {

// Turns the pages viewer to a page as its own controls do: the page box at page - 1, then next.
void pages_viewer_turn(QWidget* pages, int page) {
  // For page 5 the box is set to 4 and the next button is clicked once. Page 1 needs no turn. The
  // box may be a spin box or a line edit, so both are looked for.
  if (!pages || page <= 1) return;
  if (auto* s = pages->findChild<QSpinBox*>(QStringLiteral("Txpages")))
    s->setValue(page - 1);
  else if (auto* t = pages->findChild<QLineEdit*>(QStringLiteral("Txpages")))
    t->setText(QString::number(page - 1));
  else
    return;
  if (auto* next = pages->findChild<QAbstractButton*>(QStringLiteral("ComNext"))) next->click();
}

}  // namespace

bool go_to_template(AppHost& app, DataEnv& env, const KeywordLink& link) {
  auto place = keyword_place(env, link);
  if (!place) {
    app.prompter().message(QString::fromUtf8(kDocumentNotFound), Icon::Stop);
    return false;
  }
  auto* ism = qobject_cast<IsmWindow*>(app.DoSinglForm(QStringLiteral("ism")));
  if (!ism) return false;
  // Base, then section, then refresh, then selection: the element key is looked up in the tree
  // that these steps load.
  if (ism->mcolor() != place->base && !ism->choose_base(place->base)) return false;
  if (ism->current_section() != place->section) ism->choose_section(place->section);
  ism->refresh_ole(QStringLiteral("NO_INIT"));
  if (!ism->select_template_key(place->element_key)) {
    app.prompter().message(QString::fromUtf8(kDocumentNotFound), Icon::Stop);
    return false;
  }
  // The pages viewer is switched on before app.form("pages") is asked for below;
  // pages_viewer_turn() does nothing when it gets null.
  if (!ism->Check1()->isChecked()) ism->set_pages_viewer(true);
  ism->init_pic(QStringLiteral("DETAIL"));
  pages_viewer_turn(app.form(QStringLiteral("pages")), place->page);
  return true;
}

bool go_to_hit(AppHost& app, DataEnv& env, const FullTextPlace& p) {
  if (p.kind == QLatin1String("template")) {
    KeywordLink link;
    link.mdir = p.base;
    // Builds the key in the link's own layout: the section right-justified to four characters,
    // then the padded element key. Section 12 gives two spaces, "12" and the key.
    link.head_key = QString::number(p.section).rightJustified(4, u' ') + pad_key(p.key);
    link.page = std::max(1, p.page);
    return go_to_template(app, env, link);
  }
  if (p.kind == QLatin1String("library")) {
    auto* w = qobject_cast<PdfList*>(
        app.DoSinglForm(QStringLiteral("PdfList"), false, QStringLiteral("FIND")));
    if (!w) return false;
    // Both paths are cleaned before comparing, so a trailing slash or a doubled separator does not
    // cause the library to be opened again.
    if (QDir::cleanPath(w->library().dir()) != QDir::cleanPath(p.library) &&
        !w->choose_library(p.library))
      return false;
    w->click_node(p.key);
    // click_node() returns nothing and ignores an unknown key, so the selected key is compared to
    // learn whether the document was found.
    return w->mkey_kod() == p.key;
  }
  auto* ism = qobject_cast<IsmWindow*>(app.DoSinglForm(QStringLiteral("ism")));
  if (!ism) return false;
  // The vessel is switched only when the window is not fixed to one and shows a different branch.
  if (!ism->operative().vessel_fixed() && ism->mbranch() != p.branch) {
    ism->Ref_callTYP()->ref_name()->setText(p.vessel);
    ism->operative_binding().storclas(QStringLiteral("CHECK"));
  }
  if (p.year > 0) ism->operative_binding().set_year(p.year);
  ism->operative().refresh_oleuser(p.key);
  const QModelIndex index = ism->operative().model().index_of_key(p.key);
  if (!index.isValid()) {
    app.prompter().message(QString::fromUtf8(kDocumentNotFound), Icon::Stop);
    return false;
  }
  ism->OleTreeUser()->setCurrentIndex(index);
  ism->OleTreeUser()->scrollTo(index);
  ism->operative().click(ism->operative().model().node_of(index));
  return true;
}

}  // namespace ism
