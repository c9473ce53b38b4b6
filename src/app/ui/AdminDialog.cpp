/*
 * Builds the four-page settings form and carries values between its widgets and the shared
 * Globals. The constructor creates the widgets, lets the AdminForm prepare, and then fills the
 * pages through load_fields and rebuild_modules. Text settings travel by name through one table,
 * passwords through a separate list, and module guards stay in the AdminForm while they are
 * edited. Both closing buttons go through leave, which stores the fields first when saving, asks
 * the AdminForm whether the form may close, and shows the settings again.
 */
#include "app/ui/AdminDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ui/Application.h"
#include "exchange/PackageImport.h"
#include "exchange/ui/ExpImpDialog.h"
#include "data/UserJournal.h"
#include "platform/ProgramExit.h"

namespace ism {

namespace {

// What a password field holds while the password it stands for is unchanged.
const QString kPasswordMask = QString(10, QChar(0x25CF));

// Ties a setting's name to its place in Globals, so that loading and storing a field use the same
// row and cannot drift apart.
struct TextSetting {
  const char* name;
  QString Globals::*member;
};

// A name given to make_field needs a row here: without one, load_fields and store_fields pass over
// the field without a word.
constexpr TextSetting kTextSettings[] = {
    {"SPR_klas", &Globals::SPR_klas},   {"SPR_soft", &Globals::SPR_soft},
    {"SPR_user", &Globals::SPR_user},   {"SPR_back", &Globals::SPR_back},
    {"SPR_rar", &Globals::SPR_rar},     {"SPR_prog1", &Globals::SPR_prog1},
    {"SPR_prog2", &Globals::SPR_prog2}, {"SPR_prog3", &Globals::SPR_prog3},
    {"SPR_prog4", &Globals::SPR_prog4}, {"SPR_prog5", &Globals::SPR_prog5},
    {"SPR_prog6", &Globals::SPR_prog6}, {"SPR_rek", &Globals::SPR_rek},
    {"SPR_comp", &Globals::SPR_comp},   {"SPR_city", &Globals::SPR_city},
    {"SPR_vat", &Globals::SPR_vat},     {"SPR_acct", &Globals::SPR_acct},
    {"SPR_cur", &Globals::SPR_cur},
};

// The match is exact and case-sensitive. An unknown name gives a null member pointer, which
// callers test before using it.
QString Globals::*member_of(const QString& name) {
  for (const TextSetting& s : kTextSettings)
    if (name == QLatin1String(s.name)) return s.member;
  return nullptr;
}

// textEdited fires for the user's edits but not for setText, so the replacement below does not
// call itself again. setText moves the cursor to the end, hence the saved position: typing "b"
// between "A" and "C" leaves the cursor at 2, and it stays at 2 in "ABC" instead of jumping to 3.
void upper_case_input(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int pos = e->cursorPosition();
    e->setText(upper);
    e->setCursorPosition(pos);
  });
}

}  // namespace

AdminDialog::AdminDialog(Application& app, const QString& mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint),
      app_(app),
      mode_(mode),
      form_(app.globals(), app.prompter(), app.clock(), app.installation_root()) {
  setObjectName(QStringLiteral("admin"));
  setWindowTitle(QStringLiteral("Programm & Data Options"));
  setModal(true);
  setFixedSize(461, 380);
  const bool ship = app_.isShip();

  // Registers the new field in fields_, which makes it part of every load and store, hidden or
  // not. A max_length of 0 keeps the line edit's own limit.
  const auto make_field = [this](const char* setting, int max_length = 0) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(setting));
    if (max_length > 0) e->setMaxLength(max_length);
    fields_.append({QString::fromLatin1(setting), e});
    return e;
  };

  pages_ = new QTabWidget(this);

  // " PROGRAM": the directories (typed as they are: paths on this system are case-sensitive).
  auto* program = new QWidget;
  auto* pf = new QFormLayout(program);
  pf->setVerticalSpacing(3);
  auto* klas = make_field("SPR_klas");
  auto* klas_label = new QLabel(QStringLiteral("References"));
  pf->addRow(klas_label, klas);
  // On board the references directory is only hidden. The field stays in fields_, so its value is
  // loaded and written back unchanged.
  if (ship) {
    klas_label->hide();
    klas->hide();
    klas->setEnabled(false);
  }
  pf->addRow(QStringLiteral("Program Files"), make_field("SPR_soft"));
  pf->addRow(QStringLiteral("User's Documents"), make_field("SPR_user"));
  pf->addRow(QStringLiteral("Office-Vessel Mail"), make_field("SPR_back"));
  pf->addRow(QStringLiteral("WinRAR"), make_field("SPR_rar"));
  auto* companions = new QGridLayout;
  companions->setVerticalSpacing(3);
  // Two programs share a grid row, each taking a label column and a field column. For i = 3 the
  // row is 3 / 2 = 1, the label goes to column 2 and the field to column 3, under the name
  // SPR_prog4.
  for (int i = 0; i < 6; ++i) {
    const QByteArray name = "SPR_prog" + QByteArray::number(i + 1);
    auto* e = make_field(name.constData());
    e->setToolTip(QStringLiteral("Companion program %1").arg(i + 1));
    companions->addWidget(new QLabel(QString::number(i + 1)), i / 2, (i % 2) * 2);
    companions->addWidget(e, i / 2, (i % 2) * 2 + 1);
  }
  pf->addRow(QStringLiteral("Programs"), companions);
  pages_->addTab(program, QStringLiteral(" PROGRAM"));

  // "COMPANY"
  auto* company = new QWidget;
  auto* cf = new QFormLayout(company);
  auto* brief = make_field("SPR_rek", 4);
  upper_case_input(brief);
  brief->setFixedWidth(60);
  cf->addRow(QStringLiteral("Brief"), brief);
  cf->addRow(QStringLiteral("Full"), make_field("SPR_comp", 45));
  city_label_ = new QLabel(ship ? QStringLiteral("Ship's Name") : QStringLiteral("City"));
  auto* city = make_field("SPR_city", 20);
  cf->addRow(city_label_, city);
  auto* vat = make_field("SPR_vat", 16);
  vat->hide();
  vat->setEnabled(false);
  pages_->addTab(company, QStringLiteral("COMPANY"));

  // "GENERAL": the accounting settings are kept but not shown.
  auto* general = new QWidget;
  auto* gl = new QVBoxLayout(general);
  // These fields are children of the dialog but belong to no layout, so without hide() they would
  // appear over the pages when the dialog is shown.
  for (const char* hidden : {"SPR_acct", "SPR_cur"}) {
    auto* e = make_field(hidden, 3);
    e->hide();
    e->setEnabled(false);
  }
  outlook_ = new QCheckBox(QStringLiteral("USE Outlook Express in Mail module"));
  outlook_->setObjectName(QStringLiteral("SPR_outlook"));
  gl->addWidget(outlook_);
  journal_ = new QCheckBox(QStringLiteral("Record users' actions in the journal"));
  journal_->setObjectName(QStringLiteral("SPR_jour"));
  gl->addWidget(journal_);
  auto* packing = new QHBoxLayout;
  packing->addWidget(new QLabel(QStringLiteral("Threads packing archives (0: one a core)")));
  pack_threads_ = new QSpinBox;
  pack_threads_->setObjectName(QStringLiteral("SPR_zipthr"));
  pack_threads_->setRange(0, 256);
  packing->addWidget(pack_threads_);
  packing->addStretch();
  gl->addLayout(packing);
  // The workstation's own choice, kept with the user's configuration, not in the settings file.
  restore_windows_ = new QCheckBox(QStringLiteral("Open the windows of the last session"));
  restore_windows_->setObjectName(QStringLiteral("restore_windows"));
  // Without a session there is nowhere to keep this choice, and load_fields and store_fields then
  // leave the box alone.
  restore_windows_->setVisible(app_.session() != nullptr);
  gl->addWidget(restore_windows_);
  gl->addStretch();
  pages_->addTab(general, QStringLiteral("GENERAL"));

  // "ACCESS"
  auto* access = new QWidget;
  auto* al = new QVBoxLayout(access);
  auto* af = new QFormLayout;
  const struct {
    const char* label;
    const char* name;
    HashedPassword Globals::*member;
  } kPasswords[] = {
      {"Access ADMIN Password  ( A )", "SPR_passw", &Globals::SPR_passw},
      {"Access FUNCTION Password  ( F )", "SPR_analis", &Globals::SPR_analis},
      {"Access EXTENSION Password ( E )", "SPR_passwe", &Globals::SPR_passwe},
  };
  for (const auto& p : kPasswords) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(p.name));
    // The mask is also ten characters long, so it fits without being cut.
    e->setMaxLength(10);
    e->setEchoMode(QLineEdit::Password);
    e->setFixedWidth(120);
    upper_case_input(e);
    // Only the user's own edits set this mark, clearing the field included. The setText calls in
    // load_fields and upper_case_input do not emit textEdited.
    connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty("edited", true); });
    af->addRow(QString::fromLatin1(p.label), e);
    passwords_.append({e, p.member});
  }
  al->addLayout(af);
  al->addWidget(new QLabel(QStringLiteral("Programm Modules List")));
  auto* ml = new QHBoxLayout;
  // A table row, an entry of module_guards() and a guard in the AdminForm share one index, so the
  // rows must stay in this order.
  modules_ = new QTableWidget(static_cast<int>(module_guards().size()), 3, this);
  modules_->setObjectName(QStringLiteral("modules"));
  modules_->horizontalHeader()->hide();
  modules_->verticalHeader()->hide();
  modules_->setSelectionBehavior(QAbstractItemView::SelectRows);
  modules_->setSelectionMode(QAbstractItemView::SingleSelection);
  modules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modules_->setColumnWidth(0, 90);
  modules_->setColumnWidth(1, 24);
  modules_->setColumnWidth(2, 110);
  modules_->setFixedWidth(232);
  ml->addWidget(modules_);
  auto* side = new QVBoxLayout;
  module_name_ = new QLineEdit(this);
  module_name_->setObjectName(QStringLiteral("module_name"));
  module_name_->setReadOnly(true);
  side->addWidget(module_name_);
  auto* buttons = new QHBoxLayout;
  choice_ = new QButtonGroup(this);
  // The button id is the guard value itself: 1 is "F", 2 is "A", 3 is "No" and 4 is "E", hence the
  // v - 1 when the label is picked.
  const char* kChoices[] = {"F", "A", "No", "E"};
  for (int v = 1; v <= 4; ++v) {
    auto* r = new QRadioButton(QString::fromLatin1(kChoices[v - 1]));
    r->setObjectName(QStringLiteral("guard_%1").arg(v));
    choice_->addButton(r, v);
    buttons->addWidget(r);
  }
  choice_->button(3)->setChecked(true);
  side->addLayout(buttons);
  side->addStretch();
  ml->addLayout(side);
  al->addLayout(ml);
  pages_->addTab(access, QStringLiteral("ACCESS"));

  // Checking a button from code does not emit idClicked, so showing a row's guard does not write
  // it back. A value outside 1 to 4 has no button, hence the null test.
  connect(modules_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row < 0) return;
    module_name_->setText(module_guards()[row].module);
    if (QAbstractButton* b = choice_->button(form_.guard_value(row))) b->setChecked(true);
  });
  // The choice goes to the AdminForm at once, not to the widgets' store step. With no row selected
  // the click changes no guard. The letter's item exists because the constructor has already run
  // rebuild_modules.
  connect(choice_, &QButtonGroup::idClicked, this, [this](int value) {
    const int row = modules_->currentRow();
    if (row < 0) return;
    form_.set_guard_value(row, value);
    modules_->item(row, 1)->setText(QString(guard_letter(value)));
  });
  connect(pages_, &QTabWidget::currentChanged, this, [this, access](int) {
    if (pages_->currentWidget() == access) rebuild_modules();
  });

  auto* save = new QPushButton(QStringLiteral("SAVE"), this);
  save->setObjectName(QStringLiteral("save"));
  auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  init_ship_ = new QPushButton(QStringLiteral("Init Ship"), this);
  init_ship_->setObjectName(QStringLiteral("init_ship"));
  connect(save, &QPushButton::clicked, this, [this] { leave(true); });
  connect(cancel, &QPushButton::clicked, this, [this] { leave(false); });
  connect(init_ship_, &QPushButton::clicked, this, &AdminDialog::press_init_ship);
  // textChanged also fires when load_fields sets the text, so the button follows reloads as well
  // as typing. This makes it necessary to create init_ship_ before the first load.
  connect(city, &QLineEdit::textChanged, this, [this] { update_init_ship(); });
  auto* bl = new QHBoxLayout;
  bl->addWidget(init_ship_);
  bl->addStretch();
  bl->addWidget(save);
  bl->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(bl);

  // prepare_show runs before the widgets are filled, so they show the settings as it leaves them.
  form_.prepare_show();
  load_fields();
  rebuild_modules();
  if (!ship) {
    init_ship_->hide();
    init_ship_->setEnabled(false);
  }
  // Needed even after load_fields: a ship's name that is empty from the start causes no
  // textChanged, and the button would not be brought up to date.
  update_init_ship();
}

AdminDialog::~AdminDialog() = default;

// Searches the text fields first, then the passwords by object name. Settings shown as check boxes
// or a spin box are not found here and give null.
QLineEdit* AdminDialog::field(const QString& setting) const {
  for (const auto& [name, e] : fields_)
    if (name == setting) return e;
  for (const auto& [e, member] : passwords_)
    if (e->objectName() == setting) return e;
  return nullptr;
}

// Overwrites whatever is in the widgets, so text that was typed but not stored is lost. A negative
// thread count is shown as 0.
void AdminDialog::load_fields() {
  Globals& g = app_.globals();
  for (const auto& [name, e] : fields_)
    if (auto m = member_of(name)) e->setText(g.*m);
  outlook_->setChecked(g.SPR_outlook != 0);
  journal_->setChecked(journal_on(g));
  pack_threads_->setValue(std::max(0, g.SPR_zipthr));
  if (WindowSession* s = app_.session())
    restore_windows_->setChecked(s->restore_windows(g.user_name));
  for (const auto& [e, member] : passwords_) {
    e->setText((g.*member).is_empty() ? QString() : kPasswordMask);
    // The mark has to be cleared with the mask in place; if it stayed set after a save, the next
    // store would hash the mask as the new password.
    e->setProperty("edited", false);
  }
}

// Copies the widgets into Globals in memory without checking them; leave then hands over to
// ex_admin. The window-restoring choice goes to the session instead, under the current user's
// name.
void AdminDialog::store_fields() {
  Globals& g = app_.globals();
  for (const auto& [name, e] : fields_)
    if (auto m = member_of(name)) g.*m = e->text();
  g.SPR_outlook = outlook_->isChecked() ? 1 : 0;
  g.SPR_jour = journal_->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO");
  g.SPR_zipthr = pack_threads_->value();
  if (WindowSession* s = app_.session())
    s->set_restore_windows(g.user_name, restore_windows_->isChecked());
  // An untouched field holds the mask or nothing, not the password, so hashing it would replace
  // the real one.
  for (const auto& [e, member] : passwords_)
    if (e->property("edited").toBool()) g.*member = HashedPassword::from_plain(e->text());
}

// Reads the letters from the AdminForm, so guard choices not yet saved are shown too. It can run
// repeatedly because setItem takes ownership of the new item and deletes the one it replaces.
void AdminDialog::rebuild_modules() {
  const auto& rows = module_guards();
  for (int i = 0; i < rows.size(); ++i) {
    modules_->setItem(i, 0, new QTableWidgetItem(rows[i].module));
    modules_->setItem(i, 1, new QTableWidgetItem(QString(guard_letter(form_.guard_value(i)))));
    modules_->setItem(i, 2, new QTableWidgetItem(rows[i].setting));
    modules_->setRowHeight(i, 20);
  }
}

// Ashore the button stays disabled as the constructor left it. On board it is enabled only while
// the ship's name is blank, and a name of spaces counts as blank.
void AdminDialog::update_init_ship() {
  if (!app_.isShip()) return;
  const QLineEdit* city = field(QStringLiteral("SPR_city"));
  init_ship_->setEnabled(city && city->text().trimmed().isEmpty());
}

// The single way out for both buttons. The form closes only if ex_admin allows it; otherwise it
// stays open with the fields and guard letters read afresh, which after CANCEL drops the typed
// text.
void AdminDialog::leave(bool save) {
  // Must come before ex_admin, because the AdminForm works on Globals and does not see the
  // widgets.
  if (save) store_fields();
  bool may_close = false;
  try {
    may_close = form_.ex_admin(save);
  } catch (const ProgramExit& e) {
    // The status is set before done() ends the dialog's loop, so that whoever ran exec() can read
    // it.
    quit_status_ = e.status;
    done(QDialog::Rejected);
    // At start, in mode "STOR", the caller reads quit_status and throws ProgramExit itself. In
    // other modes nobody does that, so the program is ended from here.
    if (mode_ != QLatin1String("STOR")) app_.end_program(e.status);
    return;
  }
  load_fields();
  rebuild_modules();
  if (may_close) done(save ? QDialog::Accepted : QDialog::Rejected);
}

// Stores the fields first, so the import works with what has just been typed, even though SAVE was
// not pressed. The AdminForm receives the import and the name lookup as callbacks and decides when
// to run them. The reload afterwards shows any settings the import changed.
void AdminDialog::press_init_ship() {
  store_fields();
  Globals& g = app_.globals();
  // The first callback reads SPR_city when it runs, not when it is created. Both capture g by
  // reference, which is sound because Globals belongs to the application and outlives the call.
  form_.init_ship(
      [this, &g] {
        ExpImpDialog import(
            std::make_unique<ExchangeSite>(g, app_.prompter(), app_.clock(), g.SPR_city,
                                           QString::fromLatin1(kShipBranchDir)),
            QStringLiteral("IMPORT_INIT"), this);
        import.exec();
      },
      [&g] { return init_ship_name(g); });
  load_fields();
  update_init_ship();
}

// QDialog answers Escape with reject(), which would close the form without passing through leave
// and ex_admin.
void AdminDialog::keyPressEvent(QKeyEvent* event) {
  // The form is left only through "SAVE" or "CANCEL".
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

}  // namespace ism
