// The template-tree commands of the documents window (the hidden group ComGrTree and the menu):
// adding and editing elements through the element editor, deleting them, and replacing their
// templates. Each hands the selection to ElementEditor and rebuilds the tree after a change.
#include <QPointer>

#include "documents/DocumentKeys.h"
#include "documents/ElementEditor.h"
#include "documents/ui/ElementDialog.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/PagesWindow.h"
#include "documents/ui/VersionDialog.h"
#include "platform/Prompter.h"

namespace ism {

void IsmWindow::edit_element(ElementMode mode) {
  if (!template_node_selected()) return;
  const QString selected = mkod_fix_.trimmed();
  ElementEditor editor(env_, current_section(), template_model_.tree());
  ElementOpening opening = editor.open(mode, selected);
  if (!opening.ok) {
    init_f();
    return;
  }
  // 50 below the window's top edge, at its left edge.
  QPointer<ElementDialog> dialog = new ElementDialog(env_, editor, mode, opening, this);
  const QWidget* top = parentWidget() ? parentWidget() : this;
  dialog->move(top->mapToGlobal(QPoint(0, 50)));
  host_.prev_close(false);
  const bool saved = dialog->exec() == QDialog::Accepted;
  host_.prev_close(true);
  if (!dialog) return;
  const QString key = dialog->saved_key();
  delete dialog.data();
  if (saved && !key.isEmpty()) {
    refresh_ole(QStringLiteral("NO_INIT"));
    // The full key is the section code and the element key padded to ten.
    if (!select_template_key(key.mid(4).trimmed())) select_template_key(selected);
    if (editor.pages_deleted() > 0)
      if (auto* pages = qobject_cast<PagesWindow*>(host_.form(QStringLiteral("pages"))))
        pages->init_f(false, false);
  }
  init_f();
}

void IsmWindow::delete_element() {
  if (!template_node_selected()) return;
  const QString selected = mkod_fix_.trimmed();
  const int node = template_model_.tree().find(selected);
  // The node to select afterwards: its parent, or the first node.
  QString after;
  if (node >= 0 && template_model_.tree().node(node).parent >= 0)
    after = template_model_.tree().node(template_model_.tree().node(node).parent).key;
  ElementEditor editor(env_, current_section(), template_model_.tree());
  if (editor.remove(selected)) {
    refresh_ole(QStringLiteral("NO_INIT"));
    if (after.isEmpty() || !select_template_key(after)) init_f();
  }
}

void IsmWindow::rep_template(const QString& mode) {
  if (!template_node_selected()) return;
  ElementEditor editor(env_, current_section(), template_model_.tree());
  const bool done = editor.replace_template(mkod_fix_.trimmed(), mode, [this] {
    return env_.prompter.choose_file(QStringLiteral("Replace Template ..."), {},
                                     QStringLiteral("Documents (*.doc *.docx *.xls *.xlsx)"),
                                     false);
  });
  if (!done) return;
  const QString key = mkod_fix_.trimmed();
  refresh_ole(QStringLiteral("NO_INIT"));
  select_template_key(key);
}

void IsmWindow::ed_head() {
  host_.prev_close(false);
  VersionDialog::open_for(*this);
  host_.prev_close(true);
  // The pages viewer's footer shows the version.
  if (auto* pages = qobject_cast<PagesWindow*>(host_.form(QStringLiteral("pages"))))
    pages->init_f(false, false);
}

}  // namespace ism
