/*
 * Builds the factor form over the view's record buffer. The area number is a lookup field that
 * reads and writes its code in kod_typ, the area name is a disabled box, and the description is
 * kept in the page object instead of the buffer. After a lookup the stored handler tells the page
 * about the area and then reloads the name box. load() fills the widgets from the buffer and the
 * page.
 */
#include "references/ui/EdIsmRem.h"

#include <QFormLayout>
#include <QPlainTextEdit>

#include "references/IsmRemEditPage.h"
#include "references/ReferenceView.h"
#include "references/ui/RefCall.h"

namespace ism {

EdIsmRem::EdIsmRem(ReferenceView& view, QWidget* parent) : EdKls(view, parent) {
  setObjectName(QStringLiteral("ed_ismrem"));
  auto* form = new QFormLayout(this);
  area_ = new RefCall(view.env(), QStringLiteral("V_NISMTYP"), this);
  area_->setFixedWidth(80);
  LookupField& f = area_->field();
  f.len_code = 2;
  f.isuppername = false;
  f.IsCode_name = true;
  f.IsInEdForm = true;
  f.code_target.kind = LookupTarget::Variable;
  f.code_target.get = [this] { return view_.buffer().text(QStringLiteral("kod_typ")); };
  f.code_target.set = [this](const QString& v) {
    view_.buffer().set(QStringLiteral("kod_typ"), v);
  };
  f.host_changed = [this](bool changed) {
    if (changed) view_.box_changed();
    view_.check_save();
  };
  name_typ_ = new TxtEdKls(view, QStringLiteral("name_typ"), false, this);
  name_typ_->setEnabled(false);
  name_ism_ = new TxtEdKls(view, QStringLiteral("name_ism"), false, this);
  name_ism_->setFixedWidth(40);
  note_ = new QPlainTextEdit(this);
  note_->setObjectName(QStringLiteral("note_ism"));
  form->addRow(QString::fromUtf8("Номер области"), area_);
  form->addRow(QString::fromUtf8("Название области"), name_typ_);
  form->addRow(QString::fromUtf8("Номер фактора"), name_ism_);
  form->addRow(QString::fromUtf8("Описание фактора"), note_);
  // The ok flag is ignored, so a failed check refreshes the area too. The page comes first because
  // name_typ_ then rereads the buffer.
  connect(area_, &RefCall::stored, this, [this](const QString&, bool) {
    if (auto* page = dynamic_cast<IsmRemEditPage*>(view_.edit_page())) page->area_changed();
    name_typ_->load();
  });
  connect(note_, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires when code sets the text; without focus it is not taken as typing.
    if (!note_->hasFocus()) return;
    if (auto* page = dynamic_cast<IsmRemEditPage*>(view_.edit_page())) {
      // The page keeps CRLF line ends: "a\nb" in the box is stored as "a\r\nb", and load() turns
      // it back.
      page->description = note_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      view_.box_changed();
    }
  });
}

void EdIsmRem::load() {
  auto* page = dynamic_cast<IsmRemEditPage*>(view_.edit_page());
  area_->initname();
  name_typ_->load();
  name_ism_->load();
  // Keeps setPlainText from reaching the textChanged handler, which would mark the window changed
  // if the box has focus.
  const QSignalBlocker block(note_);
  note_->setPlainText(
      page ? QString(page->description).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
           : QString());
}

}  // namespace ism
