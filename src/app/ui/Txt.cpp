#include "app/ui/Txt.h"

#include "app/ui/ShortcutMenu.h"

#include <QContextMenuEvent>

namespace ism {

Txt::Txt(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this] { waschanged_ = true; });
}

void Txt::contextMenuEvent(QContextMenuEvent* event) {
  edtshort(this, event->globalPos());
}

}  // namespace ism
