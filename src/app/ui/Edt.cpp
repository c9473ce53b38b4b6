/*
 * Keeps user edits apart from program fills: textChanged fires for both, so set_value raises
 * setting_ around setPlainText and waschanged_ stays as it was.
 */
#include "app/ui/Edt.h"

#include <QContextMenuEvent>

#include "app/ui/ShortcutMenu.h"

namespace ism {

Edt::Edt(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!setting_) waschanged_ = true;
  });
}

void Edt::set_value(const QString& text) {
  setting_ = true;
  setPlainText(text);
  setting_ = false;
}

void Edt::contextMenuEvent(QContextMenuEvent* event) { edtshort(this, event->globalPos()); }

}  // namespace ism
