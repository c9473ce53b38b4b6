/*
 * Detects typing through textEdited, which setText() does not emit, and opens edtshort instead of
 * the standard context menu.
 */
#include "app/ui/Txt.h"

#include <QContextMenuEvent>

#include "app/ui/ShortcutMenu.h"

namespace ism {

Txt::Txt(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this] { waschanged_ = true; });
}

void Txt::contextMenuEvent(QContextMenuEvent* event) { edtshort(this, event->globalPos()); }

}  // namespace ism
