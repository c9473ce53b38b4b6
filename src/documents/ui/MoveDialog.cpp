/*
 * Moves or copies operative documents to a folder of a chosen vessel and year. The dialog starts
 * with the documents window's own vessel, branch and year as the target and keeps them in its own
 * members, so changing them leaves the window's choice alone. vessel_stored and confirm_year
 * change that target and refill the folder tree through fill_tree. run then joins the two halves
 * of the request: the source, read from the documents window at that moment, and the target held
 * here.
 */
#include "documents/ui/MoveDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "documents/DocumentMessages.h"
#include "documents/OperativeVessels.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/TreeImages.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "references/ui/RefCall.h"
#include "settings/Globals.h"

namespace ism {
namespace {

// fill_tree stores the node key under this role, apart from the visible caption, and run reads it
// back as the target folder.
constexpr int kKeyRole = Qt::UserRole + 1;

}  // namespace

// Does nothing without a branch or a current document. The constructor relies on these checks,
// since it reads the current node without testing the index.
void MoveDialog::open_for(IsmWindow& ism) {
  DataEnv& env = ism.env();
  OperativeSide& side = ism.operative();
  if (env.g.cur_year.trimmed().isEmpty() || side.current() < 0) return;
  const OperativeTree& tree = side.model().tree();
  if (tree.node(side.current()).folder) {
    env.prompter.message(docmsg::select_document(), Icon::Stop);
    return;
  }
  // On the heap: the window may be closed while the dialog's loop runs (at shutdown), and
  // takes the dialog with it.
  QPointer<MoveDialog> dialog = new MoveDialog(ism, &ism);
  dialog->exec();
  // If the window took the dialog with it, the guarded pointer is null and the delete has no
  // effect.
  delete dialog.data();
}

MoveDialog::MoveDialog(IsmWindow& ism, QWidget* parent) : QDialog(parent), ism_(&ism) {
  setObjectName(QStringLiteral("move_doc"));
  DataEnv& env = ism.env();
  OperativeSide& side = ism.operative();
  const OperativeTree& tree = side.model().tree();
  setWindowTitle(move_dialog_caption(side.mark_qty(), tree.node(side.current()).text));
  move_cur_year_ = env.g.cur_year.trimmed();
  move_cur_year_fixt_ = env.g.cur_year_fixt.trimmed();
  mVes_ = side.mves();

  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  vessel_ = new RefCall(env, QStringLiteral("V_NSHIP"), this);
  vessel_->setObjectName(QStringLiteral("Ref_callTYP"));
  LookupField& field = vessel_->field();
  field.len_code = 20;
  field.isuppername = false;
  field.match_any_case = true;
  // The lookup reads and writes mVes_ through these two functions, and vessel_stored takes the
  // vessel from there.
  field.code_target.kind = LookupTarget::Variable;
  field.code_target.get = [this] { return mVes_; };
  field.code_target.set = [this](const QString& v) { mVes_ = v; };
  vessel_->ref_name()->setMaxLength(20);
  vessel_->ref_name()->setText(mVes_);
  // On board the vessel cannot be changed, which leaves the year and the folder to choose.
  vessel_->setEnabled(!env.g.is_ship);
  connect(vessel_, &RefCall::stored, this, [this](const QString&, bool) { vessel_stored(); });
  row->addWidget(vessel_, 1);
  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("Spinner1"));
  // With today in 2024 the range is 1992 to 2029; setValue brings a year outside it to the nearest
  // limit.
  year_->setRange(1992, env.clock.today().year() + 5);
  year_->setValue(move_cur_year_fixt_.toInt());
  year_->setKeyboardTracking(false);
  // A double click on the digits reaches the inner line edit and not the spin box, so both are
  // watched.
  year_->installEventFilter(this);
  if (auto* edit = year_->findChild<QLineEdit*>()) edit->installEventFilter(this);
  row->addWidget(year_);
  layout->addLayout(row);

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("oleTree"));
  tree_->setHeaderHidden(true);
  tree_->setMinimumSize(420, 320);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { run(false); });
  layout->addWidget(tree_, 1);

  auto* buttons = new QHBoxLayout;
  auto* move = new QPushButton(QStringLiteral("ПЕРЕМЕСТИТЬ"), this);
  auto* copy = new QPushButton(QStringLiteral("КОПИРОВАТЬ"), this);
  auto* close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
  move->setObjectName(QStringLiteral("ComMove"));
  copy->setObjectName(QStringLiteral("ComCopy"));
  close->setObjectName(QStringLiteral("ComClose"));
  // Push buttons in a QDialog are auto-default, so without this Enter could start a move or a
  // copy.
  move->setAutoDefault(false);
  copy->setAutoDefault(false);
  connect(move, &QPushButton::clicked, this, [this] { run(false); });
  connect(copy, &QPushButton::clicked, this, [this] { run(true); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(move);
  buttons->addWidget(copy);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // 150 below and 20 right of the documents window's top left corner.
  const QWidget* top = ism.parentWidget() ? ism.parentWidget() : &ism;
  // Qualified because the local button named move hides the member function.
  QDialog::move(top->mapToGlobal(QPoint(20, 150)));
  // Comes last, as it needs tree_ and the target branch and year set above.
  fill_tree();
}

void MoveDialog::fill_tree() {
  tree_->clear();
  if (!ism_) return;
  target_ = move_target_tree(ism_->env(), move_cur_year_, move_cur_year_fixt_);
  // Loaded at the first fill and reused by later dialogs.
  static const QHash<QString, QIcon> images = operative_images();
  // Holds the item made for each node index. A parent has to come before its children: node 4 with
  // parent 1 is hung under items[1], which must already be filled.
  std::vector<QTreeWidgetItem*> items(static_cast<size_t>(target_.tree.size()), nullptr);
  for (int i = 0; i < target_.tree.size(); ++i) {
    const OperativeTree::Node& n = target_.tree.node(i);
    auto* item = n.parent < 0 ? new QTreeWidgetItem(tree_)
                              : new QTreeWidgetItem(items[static_cast<size_t>(n.parent)]);
    // A caption supplied for the key wins over the node's own text.
    item->setText(0, target_.captions.value(n.key, n.text));
    item->setData(0, kKeyRole, n.key);
    item->setIcon(0,
                  images.value(n.picture == QLatin1String("sysfolder") ? QStringLiteral("sysfolder")
                                                                       : QStringLiteral("folder")));
    items[static_cast<size_t>(i)] = item;
  }
  // Selecting the first folder gives run a target at once. An empty tree has no current item, and
  // run then asks for one.
  if (QTreeWidgetItem* first = tree_->topLevelItem(0); first && !first->isExpanded()) {
    tree_->setCurrentItem(first);
    first->setExpanded(true);
  }
}

void MoveDialog::vessel_stored() {
  if (!ism_) return;
  // A blank vessel gives an empty branch; the target year is kept either way.
  move_cur_year_ = mVes_.trimmed().isEmpty() ? QString() : vessel_branch(ism_->env(), mVes_);
  fill_tree();
}

// Turning the spin box alone does not change the target. The year counts once confirmed by Enter
// or a double click, so the request carries the year the tree was built for.
void MoveDialog::confirm_year() {
  move_cur_year_fixt_ = QString::number(year_->value());
  fill_tree();
}

bool MoveDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == year_ || watched == year_->findChild<QLineEdit*>()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      confirm_year();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        confirm_year();
        // Consumed here, so that Enter does not go on to the dialog and press its default button.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void MoveDialog::run(bool copy) {
  if (!ism_) return;
  DataEnv& env = ism_->env();
  QTreeWidgetItem* target = tree_->currentItem();
  if (!target) {
    env.prompter.message(docmsg::select_target(), Icon::Stop);
    return;
  }
  OperativeSide& side = ism_->operative();
  const OperativeTree& tree = side.model().tree();
  MoveRequest request;
  request.branch = env.g.cur_year.trimmed();
  request.year = env.g.cur_year_fixt.trimmed();
  // Marks win over the current document: with three marked, keys holds three entries and what
  // stays empty; with none marked, it is the current key and its text.
  if (side.mark_qty() > 0) {
    request.marked = true;
    for (int node : side.model().marked_nodes()) request.keys << tree.node(node).key;
  } else if (side.current() >= 0) {
    request.keys << side.current_key();
    request.what = tree.node(side.current()).text;
  }
  request.to_branch = move_cur_year_;
  request.to_year = move_cur_year_fixt_;
  request.to_vessel = vessel_->ref_name()->text();
  request.to_folder = target->data(0, kKeyRole).toString();
  request.copy = copy;
  const CommandResult r = move_documents(env, request);
  // The dialog stays open after a declined or refused request, so another target can be tried.
  // Other outcomes close it, but only a completed one refreshes the operative tree.
  if (r.outcome == Outcome::Declined || r.outcome == Outcome::Refused) return;
  if (r.done()) {
    // Marks are dropped before the refresh, while the tree they were set in is still the current
    // one.
    if (side.mark_qty() > 0) side.unmark();
    side.refresh_oleuser(r.key);
  }
  accept();
}

}  // namespace ism
