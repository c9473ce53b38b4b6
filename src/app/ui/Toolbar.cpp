/*
 * Creates its controls disabled and leaves it to the owner to fill and enable them. The window
 * buttons come from one table: a click only emits command_requested with the row's command and
 * arguments, and update_buttons() asks a predicate about the same pair. Document codes are kept
 * beside the head list and matched to it by row.
 */
#include "app/ui/Toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "app/ui/MenuPictures.h"

namespace ism {

// Each row gives name, tip, picture, command and arguments, in toolbar order. Names must differ
// because window_button() searches by them; the two library rows share a command and first
// argument and differ only in the second.
QList<Toolbar::Button> Toolbar::window_buttons() {
  const auto s = [](const char* t) { return QString::fromUtf8(t); };
  return {
      {s("mail"),
       s("ПОЧТА (Входящие / Отправленные / Архив)"),
       s("mail_16.bmp"),
       s("DoSinglForm"),
       {s("mail")}},
      {s("analys"), s("Analysis"), s("analys16.bmp"), s("DoSinglForm"), {s("analys")}},
      {s("jour"), s("Журнал действий пользователей"), s("jour_16.bmp"), s("jour"), {}},
      {s("ref_list"), s("References List"), s("refs_16.bmp"), s("ref_list"), {}},
      {s("findList_FIND"),
       s("Поиск по ключевым словам"),
       s("fkey_16.bmp"),
       s("DoSinglForm"),
       {s("findList"), s("FIND")}},
      {s("PdfList_FIND"),
       s("Библиотека: поиск"),
       s("fpdf_16.bmp"),
       s("DoSinglForm"),
       {s("PdfList"), s("FIND")}},
      {s("PdfList_FIND_AB"),
       s("Библиотека: поиск по всем"),
       s("fpdfab16.bmp"),
       s("DoSinglForm"),
       {s("PdfList"), s("FIND_AB")}},
      {s("ed_seek"), s("Ключевые слова для поиска"), s("seek_16.bmp"), s("ed_seek"), {}},
  };
}

Toolbar::Toolbar(const QString& pict_dir, QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("otoolbar"));
  setWindowTitle(QStringLiteral("otoolbar"));
  setMovable(false);
  setIconSize(QSize(16, 16));

  olehead_ = new QComboBox(this);
  olehead_->setObjectName(QStringLiteral("olehead"));
  olehead_->setMinimumContentsLength(28);
  // The width follows the minimum length set above, so long document heads do not stretch the
  // toolbar.
  olehead_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  olehead_->setEnabled(false);
  addWidget(olehead_);

  combohead_ = new QComboBox(this);
  combohead_->setObjectName(QStringLiteral("combohead"));
  combohead_->setMinimumContentsLength(20);
  combohead_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combohead_->setEnabled(false);
  addWidget(combohead_);

  comformoper_ = new QToolButton(this);
  comformoper_->setObjectName(QStringLiteral("comformoper"));
  comformoper_->setIcon(menu_picture(QStringLiteral("edit_16.bmp"), pict_dir));
  comformoper_->setToolTip(QStringLiteral("Операции с документами"));
  comformoper_->setEnabled(false);
  addWidget(comformoper_);

  check1_ = new QCheckBox(QStringLiteral("Страницы"), this);
  check1_->setObjectName(QStringLiteral("check1"));
  check1_->setEnabled(false);
  addWidget(check1_);

  addSeparator();
  for (const Button& def : window_buttons()) {
    auto* b = new QToolButton(this);
    b->setObjectName(def.name);
    b->setToolTip(def.tip);
    b->setIcon(menu_picture(def.picture, pict_dir));
    // Kept on the button so that update_buttons() can query the target without the table.
    b->setProperty("command", def.command);
    b->setProperty("args", def.args);
    b->setEnabled(false);
    // def is captured by copy because the list being looped over is gone once the constructor
    // ends.
    connect(b, &QToolButton::clicked, this,
            [this, def] { emit command_requested(def.command, def.args); });
    addWidget(b);
    window_buttons_ << b;
  }
}

// Replaces heads and codes together; after a refill the first head is current. The lengths are not
// compared, and a head without a code reads as an empty code.
void Toolbar::set_heads(const QStringList& texts, const QStringList& codes) {
  olehead_->clear();
  olehead_->addItems(texts);
  akodes_ = codes;
  olehead_->setEnabled(!texts.isEmpty());
}

int Toolbar::olehead_listindex() const { return olehead_->currentIndex(); }
QString Toolbar::olehead_text() const { return olehead_->currentText(); }
// value() returns an empty string for an index outside the list, including the -1 of an empty
// combo box.
QString Toolbar::olehead_code() const { return akodes_.value(olehead_->currentIndex()); }

void Toolbar::set_sections(const QStringList& names) {
  combohead_->clear();
  combohead_->addItems(names);
  combohead_->setEnabled(!names.isEmpty());
}

// Turns the 0-based row into a section number: the third section, row 2, gives 3, and no selection
// gives 0.
int Toolbar::combohead_listindex() const {
  return combohead_->currentIndex() < 0 ? 0 : combohead_->currentIndex() + 1;
}

void Toolbar::reset_documents_controls() {
  comformoper_->setEnabled(true);
  // setChecked() emits toggled but not clicked, so whoever reacts to this reset must listen to
  // toggled.
  if (check1_->isChecked()) check1_->setChecked(false);
}

// Availability is read only at this call, so it must be repeated after the set of registered
// targets changes.
void Toolbar::update_buttons(
    const std::function<bool(const QString& command, const QStringList& args)>& available) {
  for (QToolButton* b : window_buttons_)
    b->setEnabled(available(b->property("command").toString(), b->property("args").toStringList()));
}

// The name must match exactly, including case; an unknown name gives nullptr.
QToolButton* Toolbar::window_button(const QString& name) const {
  for (QToolButton* b : window_buttons_)
    if (b->objectName() == name) return b;
  return nullptr;
}

}  // namespace ism
