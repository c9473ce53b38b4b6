/*
 * Shows one reference book and turns clicks and keys into calls on ReferenceView, which holds the
 * state. After such a call after_action either ends the dialog or reloads the grid, and sync
 * copies the view's controls back into the widgets. syncing_ is set while code moves the tabs or
 * the selection, so that the handlers do not take this for user input. The view must be opened
 * before build, which needs its configuration and its rows.
 */
#include "references/ui/ViewKls.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/Paths.h"
#include "references/RefGridModel.h"
#include "references/ReferenceCodes.h"
#include "references/ShipEditPage.h"
#include "references/ui/EdKls.h"
#include "references/ui/ShipPageHooks.h"
#include "settings/AppHost.h"
#include "widgets/DoubleLabel.h"
#include "widgets/ScreenArea.h"

namespace ism {

ViewKls::ViewKls(Globals& g, Prompter& prompter, const Clock& clock, const QVariant& code, int top,
                 int left, const QString& start_name, bool must_choose, AppHost* app,
                 QWidget* parent)
    : QDialog(parent), g_(g), env_{g, ws_, prompter, clock, pause_, nullptr}, app_(app) {
  setObjectName(QStringLiteral("view_kls"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  setModal(true);
  // A picker opened from a dialog that already holds the main window open leaves it so.
  if (app_ && app_->can_close()) {
    // closing_guard_ records that this window made the call, so that the destructor undoes its own
    // change and not one made by an outer dialog.
    app_->prev_close(false);
    closing_guard_ = true;
  }
  view_ = std::make_unique<ReferenceView>(
      env_, ReferenceUser{g.user_rht, g.nUsr_manager, g.nUsr_admin, g.is_ship});
  opened_ = view_->open(code, start_name, must_choose);
  if (auto* ship = dynamic_cast<ShipEditPage*>(view_->edit_page()); ship && app_) {
    // The lambda holds a copy of the QPointer, which turns null if the host is destroyed, and the
    // cast gives nullptr when the form is of another type.
    hook_documents_window(*ship, ws_, [app = app_]() -> ShipPageDocuments* {
      return app ? dynamic_cast<ShipPageDocuments*>(app->form(QStringLiteral("ism"))) : nullptr;
    });
  }
  setWindowTitle(view_->config().caption);
  build();
  place(top, left);
  sync();
}

// edit_ was built on *view_, so it has to go first. Left to its parent widget it would be deleted
// in the base class destructor, after view_ is gone.
ViewKls::~ViewKls() {
  delete edit_;
  edit_ = nullptr;
  view_.reset();  // releases the record buffer and the table
  if (closing_guard_ && app_) app_->prev_close(true);
}

// The result is read from the view while the dialog object still exists. If the book did not open,
// no modal loop is run and the view's result is returned as it stands.
QVariant ViewKls::choose(Globals& g, Prompter& prompter, const Clock& clock, const QVariant& code,
                         int top, int left, const QString& start_name, bool must_choose,
                         QWidget* parent, AppHost* app) {
  ViewKls w(g, prompter, clock, code, top, left, start_name, must_choose, app, parent);
  if (!w.opened()) return w.view().ret_ot();
  w.exec();
  return w.view().ret_ot();
}

// A picture that is not found gives an empty icon, so the button then shows its caption alone.
QIcon ViewKls::picture(const QString& file) const {
  const std::optional<QString> path = find_path(join_path(g_.SPR_pict.trimmed(), file));
  return path ? QIcon(*path) : QIcon();
}

void ViewKls::build() {
  const ReferenceConfig& c = view_->config();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("pageframe"));
  // The order of the tabs must match the numeric values of RefPage: a clicked index is cast to
  // RefPage, and sync casts the page back to an index.
  for (RefPage p : {RefPage::List, RefPage::Edit, RefPage::Add, RefPage::Delete})
    tabs_->addTab(ref_page_caption(p));
  layout->addWidget(tabs_);

  stack_ = new QStackedWidget(this);
  auto* list = new QWidget(stack_);
  auto* list_layout = new QVBoxLayout(list);
  list_layout->setContentsMargins(0, 0, 0, 0);
  auto* search_row = new QHBoxLayout;
  search_row->addWidget(new DoubleLabel(QString::fromUtf8("ПОИСК"), list));
  ref_find_ = new QLineEdit(list);
  ref_find_->setObjectName(QStringLiteral("ref_find"));
  ref_find_->setReadOnly(true);
  // The box takes no input itself. Typed keys stay with the grid, pass through eventFilter to the
  // view, and come back here as search_text in sync.
  ref_find_->setFocusPolicy(Qt::NoFocus);
  search_row->addWidget(ref_find_, 1);
  list_layout->addLayout(search_row);
  grid_ = new QTableView(list);
  grid_->setObjectName(QStringLiteral("grid_kls1"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->verticalHeader()->setFixedWidth(12);
  grid_->setMinimumHeight(200);
  grid_->installEventFilter(this);
  // Without an opened book model_ stays null, which select_current and after_action check for.
  if (opened_) {
    model_ = new RefGridModel(*view_, this);
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->resizeColumnsToContents();
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
              // A row chosen by the user moves the view's record; a row selected by select_current
              // already is that record, so it is skipped.
              if (!syncing_ && current.isValid()) view_->go(model_->recno_at(current.row()));
            });
  }
  connect(grid_, &QTableView::doubleClicked, this, [this] {
    view_->double_click();
    after_action();
  });
  list_layout->addWidget(grid_, 1);
  stack_->addWidget(list);

  auto* edit_holder = new QWidget(stack_);
  auto* edit_layout = new QVBoxLayout(edit_holder);
  // The margin is what top_edit exceeds 43 by: 60 gives 17, while 43 or less gives 0.
  edit_layout->setContentsMargins(0, c.top_edit > 43 ? c.top_edit - 43 : 0, 0, 0);
  if (opened_) edit_ = make_ed_kls(c.nam_edit, *view_, edit_holder);
  if (edit_) {
    edit_->setObjectName(QStringLiteral("ref_edit1"));
    edit_layout->addWidget(edit_);
  }
  edit_layout->addStretch(1);
  stack_->addWidget(edit_holder);
  layout->addWidget(stack_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(this);
  ok_->setObjectName(QStringLiteral("cmdOk"));
  cancel_ = new QPushButton(QString::fromUtf8(kCancelCaption), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton* b : {ok_, cancel_}) {
    // QDialog would otherwise let Enter press one of these buttons when another widget has the
    // focus.
    b->setAutoDefault(false);
    b->setMinimumWidth(120);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    // The index is -1 when the click hits no tab.
    if (syncing_ || index < 0) return;
    // The edit form is loaded only after the page change succeeded and the new page is an editing
    // one; sync follows in either case.
    if (view_->show_page(static_cast<RefPage>(index)) && edit_ && view_->pages().editing())
      edit_->load();
    sync();
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    view_->press_ok();
    after_action();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    view_->press_cancel();
    after_action();
  });

  setFixedWidth(c.width);
  setMinimumHeight(c.height);
  resize(c.width, c.height);
}

void ViewKls::place(int top, int left) {
  // The computed place is relative to the screen area, so the area's corner is added; on a second
  // screen the window would otherwise land on the wrong one.
  const QRect area = screen_area(parentWidget());
  move(area.topLeft() + reference_window_place(view_->only_show(), top, left, area.size(), size()));
}

void ViewKls::select_current() {
  if (!model_) return;
  const int row = model_->row_of(view_->recno());
  // Setting the current index emits currentRowChanged, whose handler would call go on the view
  // again.
  syncing_ = true;
  if (row >= 0) {
    grid_->selectRow(row);
    grid_->setCurrentIndex(model_->index(row, 0));
  } else {
    grid_->clearSelection();
  }
  syncing_ = false;
}

// A book that did not open leaves the tabs and the OK button disabled, while Cancel follows the
// view so that the window can still be left. select_current clears syncing_ at its end, so it is
// called after the guarded block and not inside it.
void ViewKls::sync() {
  const RefPageControls& c = view_->controls();
  syncing_ = true;
  for (int i = 0; i < 4; ++i) tabs_->setTabEnabled(i, opened_ && c.page_enabled[size_t(i)]);
  tabs_->setCurrentIndex(static_cast<int>(c.page));
  syncing_ = false;
  stack_->setCurrentIndex(c.list_mode ? 0 : 1);
  ok_->setText(c.ok_caption);
  ok_->setIcon(picture(c.ok_picture));
  ok_->setEnabled(opened_ && c.ok_enabled);
  cancel_->setIcon(picture(c.cancel_picture));
  cancel_->setEnabled(c.cancel_enabled);
  ref_find_->setText(view_->search_text());
  if (c.list_mode) {
    select_current();
    // The focus chain runs on beyond the form, so the next widget is used only if it lies inside
    // edit_.
    grid_->setFocus();
  } else if (edit_) {
    // The first box of the page.
    if (QWidget* first = edit_->nextInFocusChain(); first && edit_->isAncestorOf(first))
      first->setFocus();
    else
      edit_->setFocus();
  }
}

// Both OK and Cancel end in Accepted; the outcome is in the view's result, not in the dialog code.
// The model is reloaded before sync because select_current looks up the current record's row in
// it.
void ViewKls::after_action() {
  if (view_->closed()) {
    done(QDialog::Accepted);
    return;
  }
  if (model_ && view_->controls().list_mode) model_->reload();
  sync();
}

void ViewKls::reject() {
  // Esc is the Cancel button.
  if (!cancel_->isEnabled()) return;
  view_->press_cancel();
  after_action();
}

void ViewKls::closeEvent(QCloseEvent* event) {
  if (view_->closed())
    event->accept();
  else
    event->ignore();  // left through the buttons only
}

void ViewKls::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The grid gets the height less 156 pixels, but at least 100: a window 500 high gives 344, one
  // 200 high gives 100.
  if (grid_) grid_->setMinimumHeight(std::max(100, height() - 76 - 80));
}

// Returning false lets the grid handle the key itself, true keeps it from the grid. PageUp and
// PageDown as navigation go on to the grid, whose row change then moves the view's record; sync is
// not run on that path, so the search box is cleared by hand.
bool ViewKls::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const TypingAction a = view_->key(key->key(), key->modifiers(), key->text());
    if (a == TypingAction::Default) return false;
    if (a == TypingAction::Navigate &&
        (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
      ref_find_->clear();
      return false;  // the grid moves by its page
    }
    after_action();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ism
