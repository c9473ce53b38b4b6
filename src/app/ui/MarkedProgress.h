// The progress bar of the maintenance windows: a bar with the marks "0 %", "50 %" and "100 %"
// under it, set by a fraction 0..1 (clamped).
#pragma once

#include <QWidget>

class QProgressBar;

namespace ism {

class MarkedProgress final : public QWidget {
  Q_OBJECT
 public:
  explicit MarkedProgress(QWidget* parent = nullptr);
  void set_fraction(double fraction);
  double fraction() const;

 private:
  QProgressBar* bar_;
};

}  // namespace ism
