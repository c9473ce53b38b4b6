/*
 * Builds the operative side's widgets, hands them to an OperativeBinding together with the
 * OperativeSide, and places them by fixed coordinates. The constructor creates the side first,
 * then the controls, then the binding, and the first layout comes last because it reads the
 * controls from the binding. Each resize repeats the layout with the new width and height.
 */
#include "documents/ui/OperativePanel.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include "documents/ui/TreeImages.h"
#include "references/ui/RefCall.h"

namespace ism {
namespace {

// Width and height of the square buttons; the right-hand columns are computed from it.
constexpr int kButton = 32;
constexpr int kTreeTop = 124;  // the operative tree's distance below the panel's top

// Makes a square button with a standard icon, owned by parent. With checkable false it acts as a
// plain push button.
QToolButton* toggle(QWidget* parent, QStyle::StandardPixmap icon, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setCheckable(checkable);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(24, 24));
  b->resize(kButton, kButton);
  return b;
}

}  // namespace

OperativePanel::OperativePanel(DataEnv& env, OperativeHooks hooks, QWidget* parent)
    : QWidget(parent), side_(std::make_unique<OperativeSide>(env, std::move(hooks))) {
  setObjectName(QStringLiteral("OperativePanel"));
  // The frame is created first, so the controls made after it are stacked above it and stay
  // visible.
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("frame"));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);

  OperativeControls c;
  c.Ref_callTYP = new RefCall(env, QStringLiteral("V_NSHIP"), this);
  c.Ref_callTYP->setObjectName(QStringLiteral("Ref_callTYP"));
  c.Spinner1 = new QSpinBox(this);
  c.Spinner1->setObjectName(QStringLiteral("Spinner1"));
  c.Combo1 = new QComboBox(this);
  c.Combo1->setObjectName(QStringLiteral("Combo1"));
  c.Check5 = toggle(this, QStyle::SP_FileDialogContentsView, true);
  c.Check5->setObjectName(QStringLiteral("Check5"));
  c.Check2 = toggle(this, QStyle::SP_ArrowUp, true);
  c.Check2->setObjectName(QStringLiteral("Check2"));
  c.CommandMain1 = new QWidget(this);
  c.CommandMain1->setObjectName(QStringLiteral("CommandMain1"));
  c.CommandMain2 = new QWidget(this);
  c.CommandMain2->setObjectName(QStringLiteral("CommandMain2"));
  c.ComClearRed = toggle(this, QStyle::SP_DialogResetButton, false);
  c.ComClearRed->setObjectName(QStringLiteral("ComClearRed"));
  c.ComPrintMsg = toggle(this, QStyle::SP_FileDialogDetailedView, false);
  c.ComPrintMsg->setObjectName(QStringLiteral("ComPrintMsg"));
  c.OleTreeUser = new QTreeView(this);
  c.OleTreeUser->setObjectName(QStringLiteral("OleTreeUser"));
  c.OleTreeUser->setUniformRowHeights(true);
  // A double click leaves the branch as it is; the expand marks and the binding still open
  // branches.
  c.OleTreeUser->setExpandsOnDoubleClick(false);
  c.OleTreeUser->setIndentation(16);
  c.OleTreeUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
  side_->model().set_images(operative_images());

  // The binding gets no parent, since the unique_ptr owns it and a parent would be a second owner.
  binding_ = std::make_unique<OperativeBinding>(env.g, c, *side_);
  layout_controls();
}

OperativePanel::~OperativePanel() = default;

void OperativePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_controls();
}

// Controls at the right edge follow the width. At width 300, Check5 stands at 266 and the first
// row spans 4 to 262; the second row ends at 228, followed by buttons at 232 and 266. Seven
// buttons with gaps need 236 pixels and six need 202, so both rows fit from width 278 up.
void OperativePanel::layout_controls() {
  const OperativeControls& c = binding_->controls();
  const int w = width();
  if (auto* frame = findChild<QFrame*>(QStringLiteral("frame")))
    frame->setGeometry(0, 0, w, kTreeTop - 3);
  // Distances below the template tree's edge, less the panel's own 3 pixels above the frame.
  c.Ref_callTYP->setGeometry(4, 10, 128, 25);
  c.Spinner1->setGeometry(136, 10, 62, 24);
  c.Combo1->setGeometry(202, 9, 52, 26);
  c.Check5->move(w - kButton - 2, 4);
  c.CommandMain1->setGeometry(4, 38, w - kButton - 10, 36);
  c.Check2->move(w - kButton - 2, 42);
  c.CommandMain2->setGeometry(4, 81, w - 2 * kButton - 12, 36);
  c.ComClearRed->move(w - 2 * kButton - 4, 83);
  c.ComPrintMsg->move(w - kButton - 2, 83);
  // The tree gets the remaining height but at least 40 pixels, so a low panel cuts it off at the
  // bottom.
  c.OleTreeUser->setGeometry(0, kTreeTop, w, std::max(40, height() - kTreeTop));
}

}  // namespace ism
