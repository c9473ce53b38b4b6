/*
 * Builds the form for one tree element from the opening's buffer and hands an edited copy to the
 * editor on save. The widgets hold the edits until buffer() gathers them; the factor codes live in
 * list_ instead, which the lookup field extends and the Delete key shortens, the tree below being
 * only its display. Cancelling leaves without calling the editor. Save is enabled by a check that
 * reads all the input widgets, so it is first run when the constructor has made them.
 */
#include "documents/ui/ElementDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "references/ui/RefCall.h"
#include "settings/Globals.h"

namespace ism {
namespace {

// The chosen value counts from 1 and the combo index from 0: a stored 2 selects row 1, and a
// stored 0 selects nothing.
QComboBox* list_of(const QStringList& rows, int chosen, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems(rows);
  // A stored value beyond the list leaves it without a choice.
  box->setCurrentIndex(chosen >= 1 && chosen <= rows.size() ? chosen - 1 : -1);
  return box;
}

// The button group keeps the choice exclusive within this pair, so the orientation and object type
// pairs do not clear each other. The returned widget owns the group and takes over both buttons
// through its layout.
QWidget* pair_of(QRadioButton* a, QRadioButton* b, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(w);
  group->addButton(a);
  group->addButton(b);
  row->addWidget(a);
  row->addWidget(b);
  row->addStretch(1);
  return w;
}

// "Важность": the arrows go from -5 to 10, typing accepts -9 .. 20.
class ImportanceSpinner final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // A step is applied only if the clamped target lies in the direction of the step. From a typed
  // 15, down gives clamp(14) = 10, while up also gives 10 and is ignored instead of lowering the
  // value. From -8, up jumps to -5.
  void stepBy(int steps) override {
    const int target = std::clamp(value() + steps * singleStep(), -5, 10);
    if ((steps > 0 && target > value()) || (steps < 0 && target < value())) setValue(target);
  }

 protected:
  // Follows the limits of the arrows rather than the wider spin box range: at 15 only down is
  // enabled, at -8 only up.
  StepEnabled stepEnabled() const override {
    StepEnabled e = StepNone;
    if (value() < 10) e |= StepUpEnabled;
    if (value() > -5) e |= StepDownEnabled;
    return e;
  }
};

}  // namespace

// The opening is moved into opening_, so list_ is copied from the member and not from the emptied
// parameter. This needs opening_ to be declared before list_ in the class, as members are
// initialised in declaration order.
ElementDialog::ElementDialog(DataEnv& env, ElementEditor& editor, ElementMode mode,
                             ElementOpening opening, QWidget* parent)
    : QDialog(parent),
      env_(env),
      editor_(editor),
      mode_(mode),
      opening_(std::move(opening)),
      list_(opening_.buffer.ListIsmRem) {
  setObjectName(QStringLiteral("ED_PROJ"));
  const QString mode_name = mode == ElementMode::Edit  ? QStringLiteral("EDIT")
                            : mode == ElementMode::Add ? QStringLiteral("ADD")
                                                       : QStringLiteral("ADDNEW");
  setWindowTitle(QStringLiteral(" << ") + mode_name + QStringLiteral(" >> Document Detail"));
  const ElementBuffer& b = opening_.buffer;
  const Globals& g = env_.g;

  auto* layout = new QVBoxLayout(this);
  auto* group =
      new QLabel((mode == ElementMode::Edit ? QStringLiteral("Вы редактируете элемент в группе")
                                            : QStringLiteral("Вы добавляете элемент в группу")) +
                     QStringLiteral("\n<< ") + opening_.group + QStringLiteral(" >> ..."),
                 this);
  group->setObjectName(QStringLiteral("txtGroup"));
  layout->addWidget(group);

  auto* form = new QFormLayout;
  name_ = new QLineEdit(b.name, this);
  name_->setMaxLength(100);
  name_lat_ = new QLineEdit(b.name_lat, this);
  name_lat_->setMaxLength(100);
  numb_ = new QLineEdit(QString::number(b.prj_numb), this);
  // The validator restricts typing, but the field can still be left empty; buffer() then reads it
  // as 0.
  numb_->setValidator(new QIntValidator(0, 9999, numb_));
  numb_->setMaxLength(4);
  pages_ = new QLineEdit(QString::number(b.pages), this);
  pages_->setValidator(new QIntValidator(0, 999, pages_));
  pages_->setMaxLength(3);
  form->addRow(QStringLiteral("Русское Название"), name_);
  form->addRow(QStringLiteral("Английское Название"), name_lat_);
  form->addRow(QStringLiteral("Позиция в Дереве"), numb_);
  form->addRow(QStringLiteral("Количество Страниц"), pages_);
  book_ = new QRadioButton(QStringLiteral("Book"), this);
  album_ = new QRadioButton(QStringLiteral("Album"), this);
  (b.vert_hor == 2 ? album_ : book_)->setChecked(true);
  form->addRow(QStringLiteral("Ориентация Страницы"), pair_of(book_, album_, this));
  document_ = new QRadioButton(QStringLiteral("Document"), this);
  image_ = new QRadioButton(QStringLiteral("Image"), this);
  (b.isred ? image_ : document_)->setChecked(true);
  form->addRow(QStringLiteral("Тип Объекта"), pair_of(document_, image_, this));
  folder_ = new QCheckBox(QStringLiteral("Folder"), this);
  folder_->setChecked(b.isfold);
  form->addRow(QString(), folder_);

  auto* need = new QLabel(QStringLiteral("Необходимость Заполнения"), this);
  form->addRow(need);
  QStringList when;
  for (const Periodicity& p : g.aTempl_when) when << p.shown;
  // These four lists are stored as row numbers from 1, so inserting or reordering rows changes the
  // meaning of values already stored.
  when_ = list_of(when, b.n5, this);
  who_ = list_of(g.aTempl_who, b.n4, this);
  where_ = list_of({QStringLiteral("Офис/Судно"), QStringLiteral("Офис"), QStringLiteral("Судно")},
                   b.n3, this);
  how_long_ = list_of({QStringLiteral("Постоянно"), QStringLiteral("До следующего заполнения")},
                      b.n2, this);
  form->addRow(QStringLiteral("Когда Заполняется Шаблон"), when_);
  form->addRow(QStringLiteral("Кем Заполняется Шаблон"), who_);
  form->addRow(QStringLiteral("Где Хранится Шаблон"), where_);
  form->addRow(QStringLiteral("Сколько Хранится Шаблон"), how_long_);
  min_ = new QSpinBox(this);
  max_ = new QSpinBox(this);
  // The range has to come before the values: a spin box starts with 0 to 99 and would cut a stored
  // 150 down to 99.
  for (QSpinBox* s : {min_, max_}) s->setRange(0, 9999);
  min_->setValue(b.inyear_min);
  max_->setValue(b.inyear_max);
  auto* years = new QWidget(this);
  auto* years_row = new QHBoxLayout(years);
  years_row->setContentsMargins(0, 0, 0, 0);
  years_row->addWidget(min_);
  years_row->addWidget(max_);
  years_row->addStretch(1);
  form->addRow(QStringLiteral("Min/Max кол-во в году"), years);
  importance_ = new ImportanceSpinner(this);
  // Set before the value for the same reason, since the default minimum of 0 would turn a stored
  // -3 into 0.
  importance_->setRange(-9, 20);
  importance_->setValue(b.importance);
  form->addRow(QStringLiteral("Важность (-5-0) или (0-10)"), importance_);
  // Picking a periodicity with a norm fills and locks the year spinners; opening does not.
  connect(when_, &QComboBox::activated, this, [this](int row) {
    // The row counts from 0 and the periodicity from 1. One that does not lock leaves the numbers
    // as they are and only makes the spinners editable again.
    const YearSpinners s = year_spinners_for(env_.g, row + 1);
    if (s.locked) {
      min_->setValue(s.value);
      max_->setValue(s.value);
    }
    min_->setEnabled(!s.locked);
    max_->setEnabled(!s.locked);
  });

  factor_field_ = new RefCall(env_, QStringLiteral("V_NISMREM"), this);
  LookupField& field = factor_field_->field();
  field.len_code = kFactorCodeWidth;
  field.isuppername = false;
  field.IsCode_name = true;
  // The lookup reads and writes its code through kod_ismrem_, which is where factor_stored() picks
  // it up after the stored signal.
  field.code_target.kind = LookupTarget::Variable;
  field.code_target.get = [this] { return kod_ismrem_; };
  field.code_target.set = [this](const QString& v) { kod_ismrem_ = v; };
  connect(factor_field_, &RefCall::stored, this,
          [this](const QString&, bool ok) { factor_stored(ok); });
  form->addRow(QStringLiteral("Факторы ключевых обл-й"), factor_field_);
  layout->addLayout(form);
  factors_ = new QTreeWidget(this);
  factors_->setObjectName(QStringLiteral("ListIsmRem"));
  factors_->setColumnCount(5);
  factors_->setHeaderHidden(true);
  factors_->setRootIsDecorated(false);
  // Column 0 is hidden but must keep the factor code: the Delete handling rebuilds list_ from it.
  factors_->setColumnHidden(0, true);
  factors_->setColumnHidden(2, true);
  factors_->setColumnWidth(1, 30);
  factors_->setColumnWidth(3, 30);
  factors_->setMinimumHeight(110);
  // Lets eventFilter() see the Delete key before the tree does.
  factors_->installEventFilter(this);
  layout->addWidget(factors_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  save_ = buttons->button(QDialogButtonBox::Save);
  connect(buttons, &QDialogButtonBox::accepted, this, &ElementDialog::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Connected after the name is filled in, so no check runs while later widgets are still missing;
  // the call at the end sets the initial state of the button.
  connect(name_, &QLineEdit::textChanged, this, &ElementDialog::check_save);
  fill_factors();
  check_save();
}

// Starts from a copy of the opening's buffer, so values that have no widget here pass through
// unchanged.
ElementBuffer ElementDialog::buffer() const {
  ElementBuffer b = opening_.buffer;
  b.name = name_->text();
  b.name_lat = name_lat_->text();
  b.prj_numb = numb_->text().toInt();
  b.pages = pages_->text().toInt();
  b.vert_hor = album_->isChecked() ? 2 : 1;
  b.isred = image_->isChecked();
  b.isfold = folder_->isChecked();
  // Reverses list_of(): index 0 becomes 1, and a list without a choice (-1) becomes 0.
  b.n5 = when_->currentIndex() + 1;
  b.n4 = who_->currentIndex() + 1;
  b.n3 = where_->currentIndex() + 1;
  b.n2 = how_long_->currentIndex() + 1;
  b.inyear_min = min_->value();
  b.inyear_max = max_->value();
  b.importance = importance_->value();
  b.ListIsmRem = list_;
  return b;
}

void ElementDialog::save() {
  // Repeats the condition of the button, so a call that arrives by another way cannot save what
  // check_save() has ruled out.
  if (!save_->isEnabled()) return;
  saved_key_ = editor_.save(opening_, mode_, buffer());
  // An empty key means nothing was saved: the dialog stays open with the entries intact for
  // another try.
  if (!saved_key_.isEmpty()) accept();
}

void ElementDialog::check_save() { save_->setEnabled(buffer().can_save()); }

void ElementDialog::fill_factors() {
  // The rows are rebuilt from list_ each time, so list_ has to be updated before this is called.
  // Clearing also deletes the old items, and pointers to them become invalid.
  factors_->clear();
  for (const FactorRow& r : factor_rows(env_, list_))
    new QTreeWidgetItem(factors_, {r.code, r.key_area, r.key_area_name, r.short_name, r.note});
}

void ElementDialog::factor_stored(bool ok) {
  const QString code = kod_ismrem_;
  // A failed or blank lookup leaves the field as it is and the list untouched.
  if (!ok || code.trimmed().isEmpty()) return;
  if (add_factor(env_.prompter, list_, code) == FactorAdd::Added) fill_factors();
  // The field is emptied even if the factor was not added, ready for the next entry; the code goes
  // too, so that it cannot be taken again.
  kod_ismrem_.clear();
  factor_field_->ref_name()->clear();
}

bool ElementDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == factors_ && key->key() == Qt::Key_Delete) {
      if (QTreeWidgetItem* item = factors_->currentItem()) {
        // Deleting the item also takes it out of the tree, so this must precede the loop: with A,
        // B and C listed and B current, the loop collects A and C.
        delete item;
        std::vector<FactorRow> rows;
        for (int i = 0; i < factors_->topLevelItemCount(); ++i)
          rows.push_back({factors_->topLevelItem(i)->text(0), {}, {}, {}, {}});
        // Only the codes are filled in these rows. The tree already shows the result and needs no
        // refill, and the change reaches the editor only on save.
        list_ = factor_list(rows);
      }
      // Delete is consumed even when no row is current, so the tree does not handle it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ism
