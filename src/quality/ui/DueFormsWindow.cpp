/*
 * Lists the forms due for one vessel or several as a coloured tree and as a print list. refresh()
 * reads the controls, has the forms computed into forms_, fills the print buffer and has
 * fill_table() rebuild the tree. Tree rows do not hold the forms but their position in forms_, so
 * forms_ and the tree must be replaced together; form_of() turns a row back into its form for the
 * filter, the buttons and the double click. Filtering hides rows without computing anything again.
 */
#include "quality/ui/DueFormsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <set>

#include "documents/OperativeSide.h"
#include "documents/OperativeVessels.h"
#include "documents/ui/IsmWindow.h"
#include "quality/DueFormsPrintList.h"
#include "references/ui/RefCall.h"
#include "reports/PrintBufferFile.h"
#include "reports/ui/PrintCom.h"
#include "settings/AppHost.h"

namespace ism {
namespace {

// The order matches kCaptions, and kColumns is the number of columns, so it has to stay last.
enum Column { kName, kPeriod, kLast, kNext, kOverdue, kCount, kPlan, kState, kColumns };
const char* const kCaptions[] = {"Форма",           "Периодичность", "Последний", "Следующий",
                                 "Просрочено, дн.", "В году",        "План",      "Состояние"};
// On a group, column 0 holds its running number under this role. On a form row the date, number
// and state columns hold a number here, while name and periodicity have none and sort by text.
constexpr int kSortRole = Qt::UserRole;
constexpr int kFormRole = Qt::UserRole + 1;  // index into forms_ + 1; 0 for a group

QColor state_colour(DueState s) {
  switch (s) {
    case DueState::Overdue:
      return QColor(255, 200, 200);
    case DueState::Due:
      return QColor(255, 236, 170);
    case DueState::Ahead:
      return QColor(208, 240, 208);
    case DueState::Event:
      return QColor(228, 228, 228);
  }
  return {};
}

// Rows sort by their sort value (dates as days, numbers as numbers); groups keep their order
// whatever the column.
class Item final : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Qt sorts siblings among themselves, so groups meet groups and forms meet forms. For a
  // descending sort Qt swaps the operands, and the swapped answer for groups cancels that: with
  // groups 1 and 2 it asks whether 2 < 1, gets true, and group 1 stays first.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const bool group = data(0, kFormRole).toInt() == 0;
    if (group || other.data(0, kFormRole).toInt() == 0) {
      // The view reverses a descending sort; groups stay in their order either way.
      const bool descending =
          treeWidget() && treeWidget()->header()->sortIndicatorOrder() == Qt::DescendingOrder;
      const qint64 a = data(0, kSortRole).toLongLong(), b = other.data(0, kSortRole).toLongLong();
      return descending ? b < a : a < b;
    }
    // Numbers are compared when both cells have one; otherwise the visible text is compared by the
    // rules of the locale.
    const QVariant a = data(column, kSortRole), b = other.data(column, kSortRole);
    if (a.isValid() && b.isValid()) return a.toLongLong() < b.toLongLong();
    return text(column).localeAwareCompare(other.text(column)) < 0;
  }
};

QString date_text(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

}  // namespace

DueFormsWindow::DueFormsWindow(AppHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_} {
  setObjectName(QStringLiteral("due_forms"));
  setWindowTitle(QStringLiteral("Чек-Листы, требующие оперативного заполнения"));
  auto buffer = print_bas(env_.g, env_.clock);
  rows_ =
      buffer ? std::make_unique<PrintBuffer>(std::move(*buffer)) : std::make_unique<PrintBuffer>();

  vessel_ = new RefCall(env_, QStringLiteral("V_NSHIP"), this);
  vessel_->setObjectName(QStringLiteral("vessel"));
  vessel_->setMinimumWidth(200);
  all_ = new QCheckBox(QStringLiteral("Все суда"), this);
  all_->setObjectName(QStringLiteral("all"));
  if (host.isShip()) {
    vessel_->ref_name()->setText(env_.g.SPR_city.trimmed());
    vessel_->setEnabled(false);
    all_->hide();
  } else {
    // Ticked before the toggled signal is connected, as its handler calls refresh(), which needs
    // the table and print control created further down.
    all_->setChecked(true);
  }
  day_ = new QDateEdit(host.clock().today(), this);
  day_->setObjectName(QStringLiteral("day"));
  day_->setCalendarPopup(true);
  day_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  horizon_ = new QSpinBox(this);
  horizon_->setObjectName(QStringLiteral("horizon"));
  horizon_->setRange(0, 365);
  horizon_->setValue(kDueHorizonDays);
  horizon_->setSuffix(QStringLiteral(" дн."));
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("state_filter"));
  filter_->addItem(QStringLiteral("Все"));
  // These entries carry the state's number as item data. "Все" has none, which apply_filter()
  // reads as no restriction.
  for (DueState s : {DueState::Overdue, DueState::Due, DueState::Ahead, DueState::Event})
    filter_->addItem(due_state_caption(s), static_cast<int>(s));
  // Must stay the last entry: it has no data either, and set_filter() and apply_filter() know it
  // by its position.
  filter_->addItem(QStringLiteral("Ниже плана"));

  table_ = new QTreeWidget(this);
  table_->setObjectName(QStringLiteral("forms"));
  table_->setColumnCount(kColumns);
  QStringList captions;
  for (const char* c : kCaptions) captions << QString::fromUtf8(c);
  table_->setHeaderLabels(captions);
  table_->setRootIsDecorated(true);
  table_->setUniformRowHeights(true);
  table_->setAlternatingRowColors(false);
  table_->setSortingEnabled(true);
  // Column -1 means no sorting, so the rows stand in the order fill_table() adds them until a
  // header is clicked.
  table_->sortByColumn(-1, Qt::AscendingOrder);
  table_->header()->setStretchLastSection(true);
  table_->setMinimumSize(640, 380);
  // Seven widths for the first seven of the eight columns; the last one stretches. A new column
  // needs a width here.
  const int widths[] = {310, 120, 82, 82, 112, 52, 44};
  for (int c = 0; c < kColumns - 1; ++c) table_->setColumnWidth(c, widths[c]);

  auto* refresh_button = new QPushButton(QStringLiteral("Обновить"), this);
  refresh_button->setObjectName(QStringLiteral("refresh"));
  new_doc_ = new QPushButton(QStringLiteral("Новый документ"), this);
  new_doc_->setObjectName(QStringLiteral("new_document"));
  new_doc_->setToolTip(QStringLiteral("New SM Form"));
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  print_ = new PrintComPg(this);
  print_->set_prompter(&host.prompter());
  print_->set_source(rows_.get());
  print_->filrep = QStringLiteral("DUEFORMS");
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("СУДНО"), this));
  top->addWidget(vessel_, 2);
  top->addWidget(all_);
  top->addSpacing(12);
  top->addWidget(new QLabel(QStringLiteral("НА ДАТУ"), this));
  top->addWidget(day_);
  top->addWidget(new QLabel(QStringLiteral("ГОРИЗОНТ"), this));
  top->addWidget(horizon_);
  top->addWidget(new QLabel(QStringLiteral("ПОКАЗАТЬ"), this));
  top->addWidget(filter_, 1);
  top->addWidget(refresh_button);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new_doc_);
  bottom->addWidget(print_);
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addWidget(summary_);
  layout->addLayout(bottom);

  // The day and horizon fields have no connection of their own, so a change in them takes effect
  // at the next refresh().
  connect(refresh_button, &QPushButton::clicked, this, [this] { refresh(); });
  connect(all_, &QCheckBox::toggled, this, [this](bool on) {
    vessel_->setEnabled(!on && !host_.isShip());
    refresh();
  });
  connect(vessel_, &RefCall::stored, this, [this](const QString&, bool ok) {
    if (ok) refresh();
  });
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
  connect(table_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { go_to_element(item); });
  connect(table_, &QTreeWidget::currentItemChanged, this, [this] { update_buttons(); });
  connect(new_doc_, &QPushButton::clicked, this, [this] { new_document(); });
  connect(close, &QPushButton::clicked, this, [this] { host_.DoSinglForm(objectName(), true); });
  // Right for both starts: on board the vessel is fixed, and in the office "Все суда" is ticked at
  // first.
  vessel_->setEnabled(false);
  resize(960, 540);
  // Comes last because it reads the controls and fills the table, summary and print list.
  refresh();
}

DueFormsWindow::~DueFormsWindow() = default;

// On an error it returns before forms_ is touched, so the tree, the print list and looked_at_
// still belong together and show the previous result.
bool DueFormsWindow::refresh() {
  DueRequest request;
  request.day = day_->date();
  request.horizon = horizon_->value();
  if (host_.isShip() || all_->isChecked()) {
    request.vessels = due_vessels(env_);
  } else {
    const QString name = vessel_->ref_name()->text().trimmed();
    const QString branch = vessel_branch(env_, name);
    // A name for which no branch is found leaves the vessel list empty, and the request is still
    // made with it.
    if (!branch.isEmpty()) request.vessels.push_back({name, branch});
  }
  const DueResult result = collect_due_forms(env_, request);
  if (!result.error.isEmpty()) {
    host_.prompter().message(result.error, Icon::Stop);
    return false;
  }
  forms_ = result.forms;
  // Kept apart from day_, which the user may change without refreshing; new_document() must use
  // the day the visible list was computed for.
  looked_at_ = request.day;
  fill_due_forms_print_list(forms_, *rows_);
  ReportProperties& p = print_->properties();
  p.company = env_.g.SPR_comp.trimmed();
  p.printed_at = host_.clock().now();
  p.print_zag = due_forms_heading(request.day, request.horizon);
  print_->set_all_pages(true);
  fill_table();
  return true;
}

void DueFormsWindow::fill_table() {
  // With sorting on, the view could move rows while their cells are being filled. It is switched
  // back on once the tree is complete.
  table_->setSortingEnabled(false);
  table_->clear();
  std::set<QString> vessels;
  for (const DueForm& f : forms_) vessels.insert(f.vessel);
  // The vessel level appears when the forms come from more than one vessel, however many were
  // asked for. Otherwise the sections are top-level items.
  const bool by_vessel = vessels.size() > 1;
  qint64 order = 0;
  auto group = [&](QTreeWidgetItem* parent, const QString& text) {
    auto* g = parent ? new Item(parent) : new Item(table_);
    g->setText(kName, text);
    // One counter runs through the whole tree, so a group made later has a higher number and sorts
    // after its earlier siblings.
    g->setData(0, kSortRole, ++order);
    g->setData(0, kFormRole, 0);
    QFont bold = g->font(kName);
    bold.setBold(true);
    g->setFont(kName, bold);
    g->setFirstColumnSpanned(true);
    g->setExpanded(true);
    return g;
  };
  int overdue = 0, due = 0, flagged = 0;
  auto add_row = [&](QTreeWidgetItem* parent, size_t i) {
    const DueForm& f = forms_[i];
    const DueVerdict& v = f.verdict;
    auto* row = new Item(parent);
    // Stored plus one, so that 0 can mark a group: forms_[0] is stored as 1.
    row->setData(0, kFormRole, static_cast<int>(i) + 1);
    row->setText(kName, f.name);
    row->setText(kPeriod, f.periodicity_name);
    row->setText(kLast, date_text(v.last));
    // Dates sort as Julian days, 01.01.2024 being 2460311. A missing date counts as 0 and so comes
    // first in ascending order.
    row->setData(kLast, kSortRole, v.last.isValid() ? v.last.toJulianDay() : 0);
    row->setText(kNext, date_text(v.next));
    row->setData(kNext, kSortRole, v.next.isValid() ? v.next.toJulianDay() : 0);
    // Zero or less shows an empty cell, but the number itself is still stored for sorting.
    row->setText(kOverdue, v.days_overdue > 0 ? QString::number(v.days_overdue) : QString());
    row->setData(kOverdue, kSortRole, v.days_overdue);
    row->setText(kCount, QString::number(f.count));
    row->setData(kCount, kSortRole, f.count);
    row->setText(kPlan, QString::number(v.plan_min));
    row->setData(kPlan, kSortRole, v.plan_min);
    row->setText(kState,
                 due_state_caption(v.state) + (v.flagged ? QStringLiteral(" !") : QString()));
    row->setData(kState, kSortRole, static_cast<int>(v.state));
    for (int c : {kLast, kNext, kOverdue, kCount, kPlan}) row->setTextAlignment(c, Qt::AlignCenter);
    const QColor colour = state_colour(v.state);
    for (int c = 0; c < kColumns; ++c) row->setBackground(c, colour);
    if (v.flagged) {
      row->setForeground(kPlan, QColor(176, 0, 0));
      row->setToolTip(kPlan, QStringLiteral("Заполнено меньше плана"));
    }
    row->setToolTip(kName, f.full_key.trimmed());
    // A comparison adds 1 or 0. The flag is counted apart from the state, so an overdue form below
    // its plan raises two of the totals.
    overdue += v.state == DueState::Overdue;
    due += v.state == DueState::Due;
    flagged += v.flagged;
  };
  // Per vessel: its sections in order, then its forms by event apart.
  size_t i = 0;
  // Takes one run of neighbouring forms with the same vessel at a time: for vessels A, A, B the
  // runs are 0 to 1 and then 2. The forms of a vessel have to stand together in forms_, or it
  // would get a second group.
  while (i < forms_.size()) {
    size_t end = i;
    while (end < forms_.size() && forms_[end].vessel == forms_[i].vessel) ++end;
    QTreeWidgetItem* vessel_item =
        by_vessel ? group(nullptr, QStringLiteral("Судно: ") + forms_[i].vessel) : nullptr;
    QTreeWidgetItem* section_item = nullptr;
    int base = 0, section = 0;
    for (size_t k = i; k < end; ++k) {
      const DueForm& f = forms_[k];
      if (f.verdict.state == DueState::Event) continue;
      // The null test opens the first group even when base and section are both 0. After that a
      // change of either one starts a new group, so equal sections also have to be neighbours.
      if (!section_item || f.base != base || f.section != section) {
        base = f.base;
        section = f.section;
        section_item = group(vessel_item, f.section_title);
      }
      add_row(section_item, k);
    }
    // Created at the first such form, so a vessel without any gets no empty group. Coming after
    // the sections, it has a higher number and stays below them.
    QTreeWidgetItem* event_item = nullptr;
    for (size_t k = i; k < end; ++k) {
      if (forms_[k].verdict.state != DueState::Event) continue;
      if (!event_item) event_item = group(vessel_item, QStringLiteral("Формы по событию"));
      add_row(event_item, k);
    }
    i = end;
  }
  table_->expandAll();
  // Sorts at once by the column the header still shows, so the user's choice of order survives a
  // refresh.
  table_->setSortingEnabled(true);
  summary_->setText(QStringLiteral("Просрочено: %1   Подходит срок: %2   Ниже плана: %3")
                        .arg(overdue)
                        .arg(due)
                        .arg(flagged));
  // New rows start out visible, so the chosen filter has to be applied to them again. The totals
  // above cover all forms, whatever the filter hides.
  apply_filter();
  update_buttons();
}

// flagged_only wins over state. Changing the index already filters through the signal; the call at
// the end covers an index that was set before and so sends none.
void DueFormsWindow::set_filter(std::optional<DueState> state, bool flagged_only) {
  if (flagged_only) {
    filter_->setCurrentIndex(filter_->count() - 1);
  } else if (!state) {
    filter_->setCurrentIndex(0);
  } else {
    filter_->setCurrentIndex(filter_->findData(static_cast<int>(*state)));
  }
  apply_filter();
}

void DueFormsWindow::apply_filter() {
  const int index = filter_->currentIndex();
  const bool flagged_only = index == filter_->count() - 1;
  const QVariant wanted = filter_->currentData();
  // Rows first, then every group that is left without a visible row is hidden too.
  std::function<bool(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) -> bool {
    if (const DueForm* f = form_of(item)) {
      // The plan entry is tested first: it has no data, so the next test would take it for "Все"
      // and show everything.
      const bool shown = flagged_only       ? f->verdict.flagged
                         : wanted.isValid() ? static_cast<int>(f->verdict.state) == wanted.toInt()
                                            : true;
      item->setHidden(!shown);
      return shown;
    }
    bool any = false;
    // The |= form visits all children; a short-circuiting || would stop at the first visible row
    // and leave the later ones with their old state.
    for (int i = 0; i < item->childCount(); ++i) any |= walk(item->child(i));
    item->setHidden(!any);
    return any;
  };
  for (int i = 0; i < table_->topLevelItemCount(); ++i) walk(table_->topLevelItem(i));
}

// The pointer reaches into forms_ and is good until refresh() assigns a new list. An index outside
// the list gives nullptr, as a group does.
const DueForm* DueFormsWindow::form_of(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  const int index = item->data(0, kFormRole).toInt();
  if (index <= 0 || index > static_cast<int>(forms_.size())) return nullptr;
  return &forms_[static_cast<size_t>(index - 1)];
}

void DueFormsWindow::update_buttons() { new_doc_->setEnabled(form_of(table_->currentItem())); }

bool DueFormsWindow::go_to_element(QTreeWidgetItem* item) {
  const DueForm* f = form_of(item);
  if (!f) return false;
  auto* docs = qobject_cast<IsmWindow*>(host_.DoSinglForm(QStringLiteral("ism")));
  if (!docs) return false;
  // Goes from the wide choice to the narrow one: base, section, then template. A base that cannot
  // be chosen ends it, whereas the result of the section step is not looked at.
  if (!docs->choose_base(f->base)) return false;
  docs->choose_section(f->section);
  return docs->select_template_key(f->key);
}

bool DueFormsWindow::new_document() {
  const DueForm* f = form_of(table_->currentItem());
  if (!f) return false;
  // A copy, so that it does not depend on forms_, which refresh() replaces.
  const DueForm form = *f;
  const CommandResult r = new_due_document(env_, form, looked_at_);
  if (!r.done()) return false;
  // The documents window showing this vessel and year shows the new document too.
  if (auto* docs = qobject_cast<IsmWindow*>(host_.form(QStringLiteral("ism"))))
    if (docs->mbranch() == form.branch &&
        env_.g.cur_year_fixt == QString::number(looked_at_.year()))
      docs->operative().refresh_oleuser(r.key);
  // Computes the list again with the new document in it. Its result is ignored, because the
  // document has been made even if the list cannot be read.
  refresh();
  return true;
}

}  // namespace ism
