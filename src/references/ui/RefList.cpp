/*
 * Shows the reference books as a list of captions and opens the chosen one in a reference window.
 * The constructor fills the rows and keeps each book's code in a hidden second column. The VIEW
 * button, a double click and Enter in the list all lead to view_chosen(), which gets the code from
 * chosen_code() and hands it to ViewKls. The list stays open behind that window, which has it as
 * parent.
 */
#include "references/ui/RefList.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "references/ReferenceConfig.h"
#include "references/ui/ViewKls.h"
#include "settings/AppHost.h"
#include "widgets/ScreenArea.h"

namespace ism {

RefList::RefList(Globals& g, Prompter& prompter, const Clock& clock, AppHost* app, QWidget* parent)
    : QDialog(parent), g_(g), prompter_(prompter), clock_(clock), app_(app) {
  setObjectName(QStringLiteral("ref_list"));
  setWindowTitle(QStringLiteral("References List"));
  auto* layout = new QVBoxLayout(this);
  const QList<ReferenceListRow> rows = reference_list_rows();
  list_ = new QTableWidget(static_cast<int>(rows.size()), 2, this);
  list_->setObjectName(QStringLiteral("list"));
  for (int i = 0; i < rows.size(); ++i) {
    list_->setItem(i, 0, new QTableWidgetItem(rows[i].caption));
    list_->setItem(i, 1, new QTableWidgetItem(rows[i].code));
  }
  // Hidden, but its items remain readable; chosen_code() takes the code from here.
  list_->setColumnHidden(1, true);
  list_->horizontalHeader()->hide();
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Makes Enter and VIEW work at once on the first book. With no rows there is no current cell and
  // chosen_code() returns an empty string.
  list_->setCurrentCell(0, 0);
  list_->installEventFilter(this);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  auto* view = new QPushButton(QStringLiteral("VIEW"), this);
  view->setObjectName(QStringLiteral("view"));
  auto* close = new QPushButton(QStringLiteral("CLOSE"), this);
  close->setObjectName(QStringLiteral("close"));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one of
  // them.
  view->setAutoDefault(false);
  close->setAutoDefault(false);
  buttons->addWidget(view);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(view, &QPushButton::clicked, this, &RefList::view_chosen);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QTableWidget::cellDoubleClicked, this, &RefList::view_chosen);
  // The size is fixed before the move because centring uses width(): in an area 1920 wide starting
  // at 0, the left edge is (1920 - 320) / 2 = 800.
  setFixedSize(320, 230);
  const QRect a = screen_area(parentWidget());
  move(a.left() + (a.width() - width()) / 2, a.top());
}

QString RefList::chosen_code() const {
  const int row = list_->currentRow();
  if (row < 0) return {};
  // The marker is appended to the plain code from the list, so ViewKls receives both in one
  // string.
  return list_->item(row, 1)->text() + QString::fromLatin1(kShowMarker);
}

void RefList::view_chosen() {
  const QString code = chosen_code();
  if (code.isEmpty()) return;
  // The numbers are top 50 and left 150, in the order RefCall passes y and x. There is no start
  // name, a choice is not required, and the result is dropped.
  ViewKls::choose(g_, prompter_, clock_, code, 50, 150, QString(), false, this, app_);
}

bool RefList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      view_chosen();
      // Consumes the key, so neither the table nor the dialog acts on the same Enter.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ism
