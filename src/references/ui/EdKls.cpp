/*
 * Binds a line edit to one field of the view's record buffer and creates the page widget for a
 * given edit class name. Typing goes to the buffer at once and raises edited_, which focusOutEvent
 * turns into a single left_after_change. load() runs the other way, from buffer to box, and clears
 * the flag.
 */
#include "references/ui/EdKls.h"

#include "references/ReferenceView.h"
#include "references/ui/EdIsmRem.h"
#include "references/ui/EdIsmTyp.h"
#include "references/ui/EdPosit.h"
#include "references/ui/EdShip.h"
#include "references/ui/EdUser.h"

namespace ism {

TxtEdKls::TxtEdKls(ReferenceView& view, QString field, bool upper, QWidget* parent)
    : QLineEdit(parent), view_(view), field_(std::move(field)), upper_(upper) {
  setObjectName(field_);
  const int width = view_.buffer().width(field_);
  if (width > 0) setMaxLength(width);
  // textEdited fires for typing only, so the setText calls below and in load() do not come back
  // here.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (upper_ && text != text.toUpper()) {
      const int pos = cursorPosition();
      // setText puts the cursor at the end, so it is restored: typing x inside "AB|CD" gives
      // "ABX|CD".
      setText(text.toUpper());
      setCursorPosition(pos);
    }
    edited_ = true;
    view_.buffer().set(field_, this->text());
    view_.box_changed();
  });
}

void TxtEdKls::load() {
  setText(view_.buffer().text(field_).trimmed());
  edited_ = false;
}

void TxtEdKls::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (edited_) {
    edited_ = false;
    emit left_after_change();
  }
}

// Outer spaces and case do not matter: " ED_Ship " gives an EdShip.
EdKls* make_ed_kls(const QString& nam_edit, ReferenceView& view, QWidget* parent) {
  const QString name = nam_edit.trimmed().toLower();
  if (name == QLatin1String("ed_ship")) return new EdShip(view, parent);
  if (name == QLatin1String("ed_user")) return new EdUser(view, parent);
  if (name == QLatin1String("ed_ismtyp")) return new EdIsmTyp(view, parent);
  if (name == QLatin1String("ed_ismrem")) return new EdIsmRem(view, parent);
  if (name == QLatin1String("ed_posit")) return new EdPosit(view, parent);
  return nullptr;
}

}  // namespace ism
