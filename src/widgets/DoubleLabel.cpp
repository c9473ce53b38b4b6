/*
 * Paints one caption twice, shifted by kShadeOffset, and reserves room for that shift in both the
 * size hint and the drawing rectangle.
 */
#include "widgets/DoubleLabel.h"

#include <QPainter>

namespace ism {

namespace {
constexpr int kShadeOffset = 2;
}

DoubleLabel::DoubleLabel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  setObjectName(QStringLiteral("double_label"));
}

void DoubleLabel::set_caption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

void DoubleLabel::set_colours(const QColor& orig, const QColor& shade) {
  orig_ = orig;
  shade_ = shade;
  update();
}

QSize DoubleLabel::sizeHint() const {
  const QFontMetrics fm(font());
  // A caption 100 wide and 20 high asks for 104 x 22.
  return {fm.horizontalAdvance(caption_) + kShadeOffset + 2, fm.height() + kShadeOffset};
}

void DoubleLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  // Shrunk by the offset so that the shifted shadow still ends inside the widget.
  const QRect r = rect().adjusted(0, 0, -kShadeOffset, -kShadeOffset);
  p.setPen(shade_);
  p.drawText(r.translated(kShadeOffset, kShadeOffset), Qt::AlignCenter, caption_);
  p.setPen(orig_);
  p.drawText(r, Qt::AlignCenter, caption_);
}

}  // namespace ism
