// The controls of the documents window and where they sit. The window is 304 pixels wide at
// the left edge of the work area and as high as it; the template tree and the operative tree
// share the height left by the controls (TreeSplit), and every control of the operative side
// keeps its distance below the template tree's bottom edge.
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include "documents/DocumentKeys.h"
#include "documents/TreeSplit.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "platform/Paths.h"
#include "references/ui/RefCall.h"

namespace ism {
namespace {

// The section list starts at 2 + 32 + 2 = 36 and is 24 high, so it ends at 60; two more pixels of
// gap give 62. Changing kButton, kMargin or the list's height means changing this too.
constexpr int kTreeTop = 62;  // below the base buttons and the section list
constexpr int kMargin = 2;
constexpr int kButton = 32;

// Gives the button its size but no position: the top row is placed once in build_controls, the
// operative side again and again in layout_trees.
QToolButton* tool_button(QWidget* parent, const QString& tooltip, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setToolTip(tooltip);
  b->setCheckable(checkable);
  b->setAutoRaise(false);
  b->setIconSize(QSize(24, 24));
  b->resize(kButton, kButton);
  return b;
}

// Uniform row heights spare the view from measuring each row, so the rows must really be equally
// high. Editing starts with the edit key or a click on a row already selected; a double click does
// not expand a node.
QTreeView* tree_view(QWidget* parent, const QString& name) {
  auto* t = new QTreeView(parent);
  t->setObjectName(name);
  t->setHeaderHidden(true);
  t->setUniformRowHeights(true);
  t->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  t->setExpandsOnDoubleClick(false);
  t->setIndentation(16);
  return t;
}

}  // namespace

// Builds the top row from left to right, with x as the running left edge: buttons sit at 2, 36, 70
// and so on, each 32 wide with a gap of 2. The template tree and its hidden command buttons
// follow. The tree gets its geometry later, in layout_trees.
void IsmWindow::build_controls() {
  OpCompany_ = new QButtonGroup(this);
  OpCompany_->setExclusive(true);
  int x = kMargin;
  for (int k = 1; k <= kBaseCount; ++k) {
    const BaseInfo& b = base_info(k);
    QToolButton* button = tool_button(this, QString::fromLatin1(b.tooltip), true);
    button->setObjectName(QStringLiteral("OpCompany%1").arg(k));
    const QString file = join_path(g_.SPR_pict.trimmed(), QString::fromLatin1(b.button_picture));
    const QIcon icon(resolve_path(file));
    // An icon made from a file name can be non-null although the file cannot be loaded, so the
    // available sizes are checked as well. Without a usable picture the button shows its base
    // number.
    if (icon.isNull() || icon.availableSizes().isEmpty())
      button->setText(QString::number(k));
    else
      button->setIcon(icon);
    button->move(x, kMargin);
    x += kButton + 2;
    // The button's id in the group is the base number, counted from 1, which idClicked hands to
    // choose_base.
    OpCompany_->addButton(button, k);
  }
  // Checking a button from code does not emit idClicked, so this marks base 1 without running
  // choose_base.
  OpCompany_->button(1)->setChecked(true);
  connect(OpCompany_, &QButtonGroup::idClicked, this, [this](int k) { choose_base(k); });

  x += 6;
  Check3_ = tool_button(this, QStringLiteral("Rus/Eng"), true);
  Check3_->setObjectName(QStringLiteral("Check3"));
  Check3_->move(x, kMargin);
  set_language_picture();
  connect(Check3_, &QToolButton::toggled, this, [this](bool on) { set_english(on); });
  x += kButton + 2;

  Check1_ = tool_button(this, QStringLiteral("VIEW Window"), true);
  Check1_->setObjectName(QStringLiteral("Check1"));
  Check1_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Check1_->move(x, kMargin);
  connect(Check1_, &QToolButton::toggled, this, [this](bool on) { set_pages_viewer(on); });
  x += kButton + 2;

  Spinner2_ = new QSpinBox(this);
  Spinner2_->setObjectName(QStringLiteral("Spinner2"));
  // The spin box serves as a pair of arrows, not as a stored value: it rests at 0, and the range
  // on both sides lets it step up or down from there.
  Spinner2_->setRange(-10000, 10000);
  Spinner2_->setSingleStep(10);
  Spinner2_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  Spinner2_->setToolTip(QStringLiteral("Splitter"));
  Spinner2_->setGeometry(x, kMargin, kWidth - x - 2 * kMargin - 8, kButton);
  // One press of the up arrow gives 10: the box is put back to 0 and the trees move by 10. The
  // blocker keeps the reset from emitting a second change, and its scope ends before move_splitter
  // so that the box signals normally again.
  connect(Spinner2_, &QSpinBox::valueChanged, this, [this](int v) {
    if (v == 0) return;
    {
      const QSignalBlocker block(Spinner2_);
      Spinner2_->setValue(0);
    }
    move_splitter(v);
  });

  ComboHead_ = new QComboBox(this);
  ComboHead_->setObjectName(QStringLiteral("ComboHead"));
  ComboHead_->setEditable(false);
  ComboHead_->move(kMargin, kMargin + kButton + 2);
  // The list counts from 0 and sections from 1, so the first entry is section 1. A list that loses
  // its current entry reports -1, which arrives as section 0.
  connect(ComboHead_, &QComboBox::currentIndexChanged, this,
          [this](int index) { choose_section(index + 1); });

  oleTree_ = tree_view(this, QStringLiteral("oleTree"));
  oleTree_->setModel(&template_model_);
  oleTree_->installEventFilter(this);
  connect(oleTree_, &QTreeView::clicked, this,
          [this](const QModelIndex& i) { click_template_node(template_model_.key_of(i)); });
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would stay with the old one. The key is padded before the comparison because mkod_fix_
  // is compared in padded form, and a node that is already the selected one is not selected again.
  connect(oleTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) {
            // Keyboard moves select as clicks do.
            if (i.isValid() && pad_key(template_model_.key_of(i)) != mkod_fix_)
              click_template_node(template_model_.key_of(i));
          });

  // Carriers of the template-tree commands that the main menu runs: hidden.
  ComGrTree_ = new QWidget(this);
  ComGrTree_->setObjectName(QStringLiteral("ComGrTree"));
  // The leading spaces are part of the button texts, and the tooltip test below compares with
  // them; only the command choice uses the trimmed name. The buttons start disabled, and a
  // disabled button ignores click(), so they must be enabled before a command can run through
  // them.
  for (const char* name : {"Delete", "  Edit", "  ADD", "AddFolder"}) {
    auto* b = new QToolButton(ComGrTree_);
    b->setText(QString::fromLatin1(name));
    if (QLatin1String(name) == QLatin1String("  ADD")) b->setToolTip(QStringLiteral("New Root"));
    b->setEnabled(false);
    const QString which = QString::fromLatin1(name).trimmed();
    connect(b, &QToolButton::clicked, this, [this, which] {
      if (which == QLatin1String("Delete"))
        delete_element();
      else if (which == QLatin1String("Edit"))
        edit_element(ElementMode::Edit);
      else if (which == QLatin1String("ADD"))
        edit_element(ElementMode::Add);
      else
        edit_element(ElementMode::AddNew);
    });
  }
  ComGrTree_->hide();
}

// Creates the controls of the operative side without placing them or connecting their signals
// here; layout_trees gives them their positions.
void IsmWindow::build_operative_controls() {
  frame_ = new QFrame(this);
  frame_->setFrameShape(QFrame::StyledPanel);
  frame_->setFrameShadow(QFrame::Sunken);

  Ref_callTYP_ = new RefCall(env_, QStringLiteral("V_NSHIP"), this);
  Ref_callTYP_->setObjectName(QStringLiteral("Ref_callTYP"));

  const int year = host_.clock().now().date().year();
  Spinner1_ = new QSpinBox(this);
  Spinner1_->setObjectName(QStringLiteral("Spinner1"));
  Spinner1_->setRange(1992, year + 5);
  // The range has to be set first, since a spin box clamps to its default maximum of 99. A blank
  // working year falls back to the clock's year, and one that is not a number converts to 0 and is
  // raised to 1992.
  Spinner1_->setValue(g_.cur_year_fixt.trimmed().isEmpty() ? year : g_.cur_year_fixt.toInt());

  Combo1_ = new QComboBox(this);
  Combo1_->setObjectName(QStringLiteral("Combo1"));
  Combo1_->addItem(QStringLiteral("ALL"));
  const QLocale locale;
  // ALL takes index 0, so each month's index equals its number: March is at 3.
  for (int m = 1; m <= 12; ++m)
    Combo1_->addItem(locale.standaloneMonthName(m, QLocale::LongFormat).left(3));

  Check5_ = tool_button(this, QStringLiteral("VIEW Window"), true);
  Check5_->setObjectName(QStringLiteral("Check5"));
  Check5_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Check2_ = tool_button(this, QStringLiteral("Window UP"), true);
  Check2_->setObjectName(QStringLiteral("Check2"));
  Check2_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  Check2_->setEnabled(false);

  // The two command rows of the operative side are filled by its commands.
  CommandMain1_ = new QWidget(this);
  CommandMain1_->setObjectName(QStringLiteral("CommandMain1"));
  CommandMain2_ = new QWidget(this);
  CommandMain2_->setObjectName(QStringLiteral("CommandMain2"));

  ComClearRed_ = tool_button(this, QStringLiteral("Unselect Docs"), false);
  ComClearRed_->setObjectName(QStringLiteral("ComClearRed"));
  ComClearRed_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  ComClearRed_->setEnabled(false);
  ComPrintMsg_ = tool_button(this, QStringLiteral("Journal"), false);
  ComPrintMsg_->setObjectName(QStringLiteral("ComPrintMsg"));
  ComPrintMsg_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

  OleTreeUser_ = tree_view(this, QStringLiteral("OleTreeUser"));
  OleTreeUser_->setModel(&operative_model_);

  // Starting heights only; showing or resizing the window calls move_splitter, which passes split_
  // the real height.
  split_.template_height = 200;
  split_.operative_height = 200;
}

void IsmWindow::set_command_states() {
  const bool branch = !mbranch_.trimmed().isEmpty();
  // The casts give the list one element type, which the loop needs to deduce it. Disabling the two
  // command rows also disables the buttons inside them. The vessel field stays out of the list, so
  // it remains usable while mbranch_ is blank.
  for (QWidget* w : {static_cast<QWidget*>(Spinner1_), static_cast<QWidget*>(Combo1_),
                     static_cast<QWidget*>(Check5_), static_cast<QWidget*>(ComPrintMsg_),
                     CommandMain1_, CommandMain2_})
    w->setEnabled(branch);
}

// A direction of 0 asks for no shift and is used when the window is shown or resized, so that the
// heights are worked out for the current height.
void IsmWindow::move_splitter(int direction) {
  split_.move(direction, height());
  layout_trees();
}

// Uses the controls without null checks, so both build methods must have run before the first show
// or resize event. At a width of 304, w is 300, and with a template tree 200 high b is 262.
void IsmWindow::layout_trees() {
  const int w = width() - 2 * kMargin;
  ComboHead_->resize(w, 24);
  oleTree_->setGeometry(kMargin, kTreeTop, w, split_.template_height);
  const int b = kTreeTop + split_.template_height;  // the template tree's bottom edge
  // Starts 3 below the template tree and, being 6 shorter than the offset, ends 3 above the
  // operative tree.
  frame_->setGeometry(kMargin, b + 3, w, TreeSplit::kOperativeTreeOffset - 6);
  Ref_callTYP_->setGeometry(kMargin + 4, b + 13, 138, 25);
  Spinner1_->setGeometry(kMargin + 146, b + 13, 58, 24);
  Combo1_->setGeometry(kMargin + 208, b + 12, 52, 26);
  Check5_->move(w - kButton - 2, b + 7);
  // With w at 300 this row runs from 6 to 260 and the button beside it starts at 266. The second
  // row gives up one more button width and ends at 226, before ComClearRed_ at 230.
  CommandMain1_->setGeometry(kMargin + 4, b + 41, w - kButton - 14, 36);
  Check2_->move(w - kButton - 2, b + 45);
  CommandMain2_->setGeometry(kMargin + 4, b + 84, w - 2 * kButton - 16, 36);
  ComClearRed_->move(w - 2 * kButton - 6, b + 86);
  ComPrintMsg_->move(w - kButton - 2, b + 86);
  OleTreeUser_->setGeometry(kMargin, b + TreeSplit::kOperativeTreeOffset, w,
                            split_.operative_height);
}

// Applies only inside an MDI area; with any other parent the window keeps its geometry.
void IsmWindow::place() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub || !sub->mdiArea()) return;
  const int available = sub->mdiArea()->viewport()->height();
  sub->setGeometry(0, 0, kWidth, available);
}

// The window is placed on its first showing only, so a later show keeps the position and size it
// has by then. The trees are laid out on every show.
void IsmWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!placed_) {
    placed_ = true;
    place();
  }
  move_splitter(0);
}

void IsmWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  move_splitter(0);
}

}  // namespace ism
