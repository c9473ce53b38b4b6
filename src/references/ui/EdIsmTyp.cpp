/*
 * Lays out two text boxes bound to the buffer fields kod_typ and name_typ; the boxes write the
 * user's edits themselves, and load() copies the buffer back into them.
 */
#include "references/ui/EdIsmTyp.h"

#include <QFormLayout>

namespace ism {

EdIsmTyp::EdIsmTyp(ReferenceView& view, QWidget* parent) : EdKls(view, parent) {
  setObjectName(QStringLiteral("ed_ismtyp"));
  auto* form = new QFormLayout(this);
  kod_typ_ = new TxtEdKls(view, QStringLiteral("kod_typ"), false, this);
  kod_typ_->setFixedWidth(40);
  name_typ_ = new TxtEdKls(view, QStringLiteral("name_typ"), false, this);
  form->addRow(QString::fromUtf8("Номер области"), kod_typ_);
  form->addRow(QString::fromUtf8("Название области"), name_typ_);
}

void EdIsmTyp::load() {
  kod_typ_->load();
  name_typ_->load();
}

}  // namespace ism
