/*
 * Shows the journal as a table filtered by user, year and period, and prints it. The view object
 * holds the filter and the rows; each control passes its change to the view, after which show_rows
 * refills the table from it. show_period copies the view's period back into the controls when the
 * year or the period switch changes. The first fill comes before the year and period signals are
 * connected, so it does not trigger their handlers.
 */
#include "app/ui/JourWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "references/ui/RefCall.h"
#include "reports/ui/PrintCom.h"

namespace ism {

namespace {
constexpr int kWidth = 446;
}

JourWindow::JourWindow(Application& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      env_{app.globals(), ws_, app.prompter(), app.clock(), pause_, nullptr},
      view_(std::make_unique<JournalView>(env_)) {
  setWindowTitle(QStringLiteral("Журнал"));
  setModal(true);
  // With a parent 700 pixels high the dialog gets 670 and the table below 670 - 110 = 560;
  // starting at 83, the table ends 27 pixels above the bottom edge.
  const int height = parent ? parent->height() - 30 : 600;
  setFixedSize(kWidth, height);
  // At the top left corner of the main window.
  if (parent) move(parent->mapToGlobal(QPoint(0, 0)));
  setProperty("placed", true);

  auto* user_label = new QLabel(QStringLiteral("Пользователь"), this);
  user_label->setGeometry(4, 6, 90, 22);
  // The user of the filter: a code of the users reference; an empty field is every user.
  user_ = new RefCall(env_, QStringLiteral("V_NJUR"), this);
  user_->setGeometry(96, 6, 150, 22);
  LookupField& f = user_->field();
  f.cl_parent = QStringLiteral("FORM");
  f.len_code = 4;
  f.code_target.kind = LookupTarget::Variable;
  // The lookup field keeps no code of its own here: it reads and writes the view's filter, and a
  // newly set code refills the table at once.
  f.code_target.get = [this] { return view_->user_code(); };
  f.code_target.set = [this](const QString& code) {
    view_->set_user(code);
    show_rows();
  };
  year_ = new QSpinBox(this);
  year_->setGeometry(252, 6, 64, 22);
  year_->setRange(kJournalFirstYear, view_->year_maximum());
  year_->setObjectName(QStringLiteral("year"));
  print_ = new PrintCom(this);
  // The bar starts at 446 - 124 = 322 and is 120 wide, so it ends at 442, leaving the same 4 pixel
  // margin as the table.
  print_->setGeometry(kWidth - 124, 2, 120, 30);
  print_->filrep = QStringLiteral("Journal");
  print_->set_prompter(&app.prompter());

  period_ = new QCheckBox(this);
  period_->setGeometry(4, 44, 20, 22);
  auto* from_label = new QLabel(QStringLiteral("ОТ"), this);
  from_label->setGeometry(28, 44, 24, 22);
  from_ = new QDateEdit(this);
  from_->setGeometry(54, 44, 110, 22);
  from_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  auto* to_label = new QLabel(QStringLiteral("ДО"), this);
  to_label->setGeometry(176, 44, 24, 22);
  to_ = new QDateEdit(this);
  to_->setGeometry(202, 44, 110, 22);
  to_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));

  grid_ = new QTableWidget(this);
  grid_->setGeometry(4, 83, kWidth - 8, height - 110);
  grid_->setColumnCount(3);
  grid_->setHorizontalHeaderLabels({QStringLiteral("Дата     Время"),
                                    QStringLiteral("Пользователь"), QStringLiteral("Действия")});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The text column takes what the fixed ones leave: 438 - 150 - 90 = 198 pixels, less the frame
  // and any scroll bar.
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setColumnWidth(0, 150);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->setWordWrap(false);
  grid_->setColumnWidth(1, 90);

  view_->open();
  // The users of the list, by name; the current user is chosen.
  user_->initname();
  year_->setValue(view_->year());
  show_period();
  show_rows();

  // Enter loads the typed year; leaving the field otherwise puts the shown year back.
  connect(year_, &QSpinBox::editingFinished, this, [this] {
    // When the view refuses the year, the box returns to the one still loaded. setValue does not
    // emit editingFinished, so the handler does not call itself. The period is shown again because
    // it is read from the view, which has just been asked to load.
    if (!view_->load_year(year_->value())) year_->setValue(view_->year());
    show_period();
    show_rows();
  });
  connect(period_, &QCheckBox::toggled, this, [this](bool on) {
    view_->set_period(on);
    show_period();
    show_rows();
  });
  connect(from_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    view_->set_from(d);
    show_rows();
  });
  connect(to_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    view_->set_to(d);
    show_rows();
  });
  print_->prepare = [this](const QString&) {
    // The print bar receives a pointer to the rows, so they are kept in a member that outlives
    // this call. Rows and properties are fetched together and so describe the same filter.
    report_rows_ = view_->report_rows();
    print_->set_source(&report_rows_);
    print_->properties() = view_->report_properties();
    return true;
  };
}

JourWindow::~JourWindow() = default;

bool JourWindow::print(const QString& what_do) { return print_->do_rep(what_do); }

void JourWindow::show_period() {
  // Without the blockers, setChecked and setDate would run the handlers above, which write to the
  // view and refill the table while the controls are only partly updated. The signals are released
  // when the function returns.
  const QSignalBlocker b1(period_), b2(from_), b3(to_);
  period_->setChecked(view_->period());
  from_->setDate(view_->from());
  to_->setDate(view_->to());
  from_->setEnabled(view_->period());
  to_->setEnabled(view_->period());
}

void JourWindow::show_rows() {
  const auto& rows = view_->rows();
  // Shrinking the count removes leftover rows from a longer list; for the rows that stay, setItem
  // deletes the old item and takes ownership of the new one.
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const JournalRow& r = rows[size_t(i)];
    const QString name = view_->user_name(r.user_code);
    grid_->setItem(i, 0,
                   new QTableWidgetItem(r.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
    // A code for which the view gives no name is shown itself, without its padding blanks, so the
    // entry still tells who made it.
    grid_->setItem(i, 1, new QTableWidgetItem(name.isEmpty() ? r.user_code.trimmed() : name));
    grid_->setItem(i, 2, new QTableWidgetItem(r.text));
  }
  // The last entries are in view.
  if (!rows.empty()) grid_->scrollToBottom();
}

}  // namespace ism
