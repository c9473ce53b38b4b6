#include "app/ui/MarkedProgress.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace ism {

MarkedProgress::MarkedProgress(QWidget* parent) : QWidget(parent), bar_(new QProgressBar(this)) {
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(bar_, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("0 %"), this), 1, 0, Qt::AlignLeft);
  grid->addWidget(new QLabel(QStringLiteral("50 %"), this), 1, 1, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("100 %"), this), 1, 2, Qt::AlignRight);
}

void MarkedProgress::set_fraction(double fraction) {
  bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
}

double MarkedProgress::fraction() const { return bar_->value() / 1000.0; }

}  // namespace ism
