/*
 * Lays out the three text boxes of a position record, which write their own buffer fields. The
 * level box has one more step: when it is left after an edit, its text goes through the page's
 * level_left and the answer replaces what was typed.
 */
#include "references/ui/EdPosit.h"

#include <QFormLayout>

#include "references/PositEditPage.h"
#include "references/ReferenceView.h"

namespace ism {

EdPosit::EdPosit(ReferenceView& view, QWidget* parent) : EdKls(view, parent) {
  setObjectName(QStringLiteral("ed_posit"));
  auto* form = new QFormLayout(this);
  name_ = new TxtEdKls(view, QStringLiteral("name"), false, this);
  namer_ = new TxtEdKls(view, QStringLiteral("namer"), false, this);
  numb_ = new TxtEdKls(view, QStringLiteral("numb"), false, this);
  numb_->setFixedWidth(50);
  form->addRow(QStringLiteral("Position Name"), name_);
  form->addRow(QString::fromUtf8("Должность"), namer_);
  form->addRow(QStringLiteral("Level"), numb_);
  // setText does not emit textEdited, so the replaced text does not count as a new edit when the
  // box is left again.
  connect(numb_, &TxtEdKls::left_after_change, this, [this] {
    if (auto* page = dynamic_cast<PositEditPage*>(view_.edit_page()))
      numb_->setText(page->level_left(numb_->text()));
  });
}

void EdPosit::load() {
  name_->load();
  namer_->load();
  numb_->load();
}

}  // namespace ism
