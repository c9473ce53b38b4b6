/*
 * Builds the menu from the edtshort_menu() table and carries out its commands on the control. Each
 * action remembers its command name and looks at the control's type again when triggered, so one
 * handler serves both kinds of text field. edtshort() is the self-deleting form for a context menu
 * event.
 */
#include "app/ui/ShortcutMenu.h"

#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/Menu.h"

namespace ism {

void edtshort_font(QWidget* control, const FontChooser& choose) {
  if (!control) return;
  QFont chosen;
  bool ok = false;
  if (choose) {
    ok = choose(control->font(), chosen);
  } else {
    chosen = QFontDialog::getFont(&ok, control->font(), control);
  }
  if (!ok) return;
  // Starts from the control's present font, so attributes outside the four copied ones, such as
  // underline, survive.
  QFont f = control->font();
  f.setFamily(chosen.family());
  // pointSize() is -1 for a font sized in pixels; the old size is then kept.
  if (chosen.pointSize() > 0) f.setPointSize(chosen.pointSize());
  f.setBold(chosen.bold());
  f.setItalic(chosen.italic());
  control->setFont(f);
}

QMenu* build_edtshort(QWidget* control, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("edtshort"));
  // Becomes null when the control is destroyed, which matters when the menu has another parent and
  // outlives it.
  QPointer<QWidget> target(control);
  auto* line = qobject_cast<QLineEdit*>(control);
  auto* text = qobject_cast<QPlainTextEdit*>(control);
  for (const ShortcutItem& item : edtshort_menu()) {
    // An item without an action stands for a separator.
    if (item.action.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(access_key_prompt(item.prompt));
    a->setObjectName(item.action);
    a->setStatusTip(item.message);
    if (!item.key.isEmpty()) a->setShortcut(QKeySequence(item.key));
    const QString what = item.action;
    if (what != QLatin1String("font") && !line && !text) a->setEnabled(false);
    QObject::connect(a, &QAction::triggered, menu, [target, what] {
      if (!target) return;
      auto* l = qobject_cast<QLineEdit*>(target.data());
      auto* t = qobject_cast<QPlainTextEdit*>(target.data());
      if (what == QLatin1String("font")) {
        edtshort_font(target);
      } else if (what == QLatin1String("cut")) {
        if (l)
          l->cut();
        else if (t)
          t->cut();
      } else if (what == QLatin1String("copy")) {
        if (l)
          l->copy();
        else if (t)
          t->copy();
      } else if (what == QLatin1String("paste")) {
        if (l)
          l->paste();
        else if (t)
          t->paste();
      } else if (what == QLatin1String("clear")) {
        // textCursor() returns a copy, but removing text through it still edits the document.
        if (l)
          l->del();
        else if (t)
          t->textCursor().removeSelectedText();
      }
    });
  }
  return menu;
}

void edtshort(QWidget* control, const QPoint& pos) {
  QMenu* menu = build_edtshort(control, control);
  // popup() returns at once, so the menu has to delete itself after it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(pos);
}

}  // namespace ism
