/*
 * Shows one of two register lists and keeps it in step with the shared vessel and year.
 * refresh_exp is the centre: it reads the rows, overwrites or rebuilds the tree items, and leaves
 * rows_ parallel to them, so a row number of the list indexes rows_ directly. Changes of mode or
 * language, saved edits, deletions and a new vessel or year in the documents window all lead to
 * it. Printing works from print_rows_, a separate buffer filled from rows_ when a print is
 * prepared.
 */
#include "quality/ui/NonConfWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "documents/ui/IsmWindow.h"
#include "quality/ui/EdConf.h"
#include "quality/ui/EdOffic.h"
#include "reports/PrintBufferFile.h"
#include "reports/ui/PrintCom.h"
#include "settings/AppHost.h"

namespace ism {

// env_ is built from ws_ and pause_, so both must stay declared before it in the class; members
// are initialised in the order of declaration.
NonConfWindow::NonConfWindow(AppHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_} {
  setObjectName(QStringLiteral("non_conf"));
  // Without a buffer from print_bas an empty one takes its place, so print_rows_ is never null
  // when the print control and the callback below use it.
  auto buffer = print_bas(env_.g, env_.clock);
  print_rows_ =
      buffer ? std::make_unique<PrintBuffer>(std::move(*buffer)) : std::make_unique<PrintBuffer>();

  auto button = [this](const QString& text, const QString& name) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  nonconf_ = button(QStringLiteral("NON-CONFORMITIES"), QStringLiteral("nonconf"));
  crew_ = button(QStringLiteral("VESSEL'S CREW"), QStringLiteral("crew"));
  nonconf_->setCheckable(true);
  crew_->setCheckable(true);
  nonconf_->setChecked(true);
  language_ = button(QStringLiteral("Рус"), QStringLiteral("language"));
  language_->setCheckable(true);
  language_->setToolTip(QStringLiteral("Rus/Eng"));
  auto* add = new QPushButton(QStringLiteral("Добавить Замечание"), this);
  auto* edit = new QPushButton(QStringLiteral("Редактировать Замечание"), this);
  print_ = new PrintCom(this);
  print_->set_prompter(&host.prompter());
  print_->set_source(print_rows_.get());
  // Reads the rows, mode, title and year at the time of the call, so a list or language switched
  // after construction is the one printed.
  print_->prepare = [this](const QString&) {
    fill_register_print_list(rows_, *print_rows_);
    print_->filrep = register_report_name(mode_);
    ReportProperties& p = print_->properties();
    p.company = env_.g.SPR_comp.trimmed();
    p.printed_at = host_.clock().now();
    p.print_zag = windowTitle() + QStringLiteral(", ") + env_.g.cur_year_fixt;
    return true;
  };

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("list"));
  list_->setColumnCount(8);
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->installEventFilter(this);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setMaximumHeight(70);

  auto* top = new QHBoxLayout;
  top->addWidget(nonconf_);
  top->addWidget(crew_);
  top->addWidget(language_);
  top->addStretch();
  top->addWidget(add);
  top->addWidget(edit);
  top->addWidget(print_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_);
  layout->addWidget(text_);

  // clicked, unlike toggled, does not fire for setChecked, so set_mode can set both buttons
  // without calling itself again.
  connect(nonconf_, &QToolButton::clicked, this, [this] { set_mode(RegisterMode::Nonconf); });
  connect(crew_, &QToolButton::clicked, this, [this] { set_mode(RegisterMode::Crew); });
  connect(language_, &QToolButton::toggled, this, &NonConfWindow::set_english);
  connect(add, &QPushButton::clicked, this, &NonConfWindow::add_entry);
  connect(edit, &QPushButton::clicked, this, &NonConfWindow::edit_entry);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { show_selected(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { edit_entry(); });
  follow_documents_window();
  apply_language();
  refresh_exp();
  resize(760, 420);
}

NonConfWindow::~NonConfWindow() = default;

// The link is made only if the documents window exists when this window is built. Comparing with
// the values of the last refill spares a reread when a state change left vessel and year as they
// were.
void NonConfWindow::follow_documents_window() {
  auto* ism = qobject_cast<IsmWindow*>(host_.form(QStringLiteral("ism")));
  if (!ism) return;
  // The documents window's vessel and year live in the shared cur_year and cur_year_fixt.
  connect(ism, &IsmWindow::state_changed, this, [this] {
    if (env_.g.cur_year != shown_branch_ || env_.g.cur_year_fixt != shown_year_) refresh_exp();
  });
}

// The documents window's "mves" property comes first; when that window is absent or the property
// is blank, the name comes from SPR_city.
QString NonConfWindow::vessel_name() const {
  if (QWidget* ism = host_.form(QStringLiteral("ism"))) {
    const QString v = ism->property("mves").toString().trimmed();
    if (!v.isEmpty()) return v;
  }
  return env_.g.SPR_city.trimmed();
}

int NonConfWindow::selected_row() const {
  QTreeWidgetItem* item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(item) : -1;
}

void NonConfWindow::select_row(int row) {
  if (row >= 0 && row < list_->topLevelItemCount()) list_->setCurrentItem(list_->topLevelItem(row));
  // Called directly because currentItemChanged does not fire when the same item stays current,
  // although a refill may have changed its text.
  show_selected();
}

void NonConfWindow::show_selected() {
  const int row = selected_row();
  // Column 7 holds the long text shown under the list. The range check covers an empty list and
  // the moments when tree and rows_ differ in length.
  text_->setPlainText(row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].columns.value(7)
                                                          : QString());
}

void NonConfWindow::refresh_exp(bool in_place) {
  shown_branch_ = env_.g.cur_year;
  shown_year_ = env_.g.cur_year_fixt;
  setWindowTitle(register_caption(vessel_name(), mode_, english_));
  auto now = register_rows(env_, mode_, english_);
  // A failed read is treated as an empty list.
  if (!now) now.emplace();
  // Must run before clear(): it needs the old rows_ and the current item, which clear() would
  // remove.
  const Refill plan = plan_refill(rows_, selected_row(), *now);
  // Overwriting in place is only right while the rows are the same entries; an entry another
  // workstation added or deleted makes the list rebuilt.
  if (!(in_place && plan.in_place)) {
    list_->clear();
    for (size_t i = 0; i < now->size(); ++i) new QTreeWidgetItem(list_);
  }
  for (size_t i = 0; i < now->size(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(int(i));
    // simplified() folds line breaks and runs of spaces, so a cell stays on one line; rows_ keeps
    // the full text for the box below.
    for (int c = 0; c < 8; ++c) item->setText(c, (*now)[i].columns.value(c).simplified());
  }
  // rows_ has to be replaced before select_row, which shows the text from it.
  rows_ = std::move(*now);
  select_row(plan.selected);
}

// Both buttons are set explicitly, since a click on the one already checked would uncheck it.
// rows_ is emptied so that the new list is not compared with entries of the other register.
void NonConfWindow::set_mode(RegisterMode mode) {
  mode_ = mode;
  nonconf_->setChecked(mode == RegisterMode::Nonconf);
  crew_->setChecked(mode == RegisterMode::Crew);
  rows_.clear();
  refresh_exp();
  apply_language();
}

// When code calls this, setChecked fires toggled and the function is entered a second time; by
// then english_ and the button agree, so it goes no deeper. The refill is in place because the
// entries stay the same and only their wording changes.
void NonConfWindow::set_english(bool english) {
  english_ = english;
  if (language_->isChecked() != english) language_->setChecked(english);
  apply_language();
  refresh_exp(true);
}

void NonConfWindow::apply_language() {
  language_->setText(english_ ? QStringLiteral("Eng") : QStringLiteral("Рус"));
  list_->setHeaderLabels(register_headings(mode_, english_));
  const QList<int> widths = register_widths(mode_);
  // A width of 0, or none given, hides the column; a width of 100 becomes 130. Column 6 of the
  // crew list is the exception: it stays visible even at 0 and gets a fixed 200 below.
  for (int c = 0; c < 8; ++c) {
    const int w = c < widths.size() ? widths.at(c) : 0;
    list_->setColumnHidden(c, w == 0 && !(mode_ == RegisterMode::Crew && c == 6));
    // The widths were set for a smaller font than the lists have today.
    if (w > 0) list_->setColumnWidth(c, w * 13 / 10);
  }
  if (mode_ == RegisterMode::Crew) list_->setColumnWidth(6, 200);
  setWindowTitle(register_caption(vessel_name(), mode_, english_));
  // The next session reopens the same list in the same language.
  QStringList words;
  // These are the words the window's registration looks for: the crew in English gives "M ENG",
  // the nonconformities in Russian an empty string.
  if (mode_ == RegisterMode::Crew) words << QStringLiteral("M");
  if (english_) words << QStringLiteral("ENG");
  setProperty("session_mode", words.join(u' '));
}

void NonConfWindow::add_entry() {
  const auto key = mode_ == RegisterMode::Nonconf ? run_ed_conf(env_, host_, {}, this)
                                                  : run_ed_offic(env_, host_, {}, this);
  if (!key) return;
  refresh_exp();
  // Moves the selection to the new entry by its key; if the refilled list does not contain it, the
  // selection made by refresh_exp stays.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].key == *key) select_row(int(i));
}

void NonConfWindow::edit_entry() {
  const int row = selected_row();
  if (row < 0 || row >= int(rows_.size())) return;
  // The key is copied because the modal editor runs its own event loop, in which a refill may
  // replace rows_.
  const QByteArray key = rows_[size_t(row)].key;
  const auto saved = mode_ == RegisterMode::Nonconf ? run_ed_conf(env_, host_, key, this)
                                                    : run_ed_offic(env_, host_, key, this);
  if (saved) refresh_exp(true);
}

void NonConfWindow::delete_entry_selected() {
  const int row = selected_row();
  if (row < 0 || row >= int(rows_.size())) return;
  // A copy of the row, so the question and the deletion concern the same entry even if rows_ is
  // refilled while the question is open.
  const RegisterRow r = rows_[size_t(row)];
  if (host_.prompter().question(delete_question(mode_, r), Buttons::YesNo, Button::No,
                                Icon::Question) != Button::Yes)
    return;
  delete_entry(env_, mode_, r.key);
  rows_.clear();
  refresh_exp();
}

// Sees the list's key presses before the list does. Returning true keeps the tree from handling
// Enter or Delete as well; other keys pass through.
bool NonConfWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      edit_entry();
      return true;
    }
    if (key == Qt::Key_Delete) {
      delete_entry_selected();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ism
