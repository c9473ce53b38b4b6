// `double_label`: a caption with a shadow, drawn as the caption `LabOrig` over its offset copy
// `labshade`. Windows use it for the big headings of their forms ("ПОИСК", "ВЕРСИЯ").
#pragma once

#include <QColor>
#include <QWidget>

namespace ism {

class DoubleLabel final : public QWidget {
  Q_OBJECT
 public:
  explicit DoubleLabel(const QString& caption, QWidget* parent = nullptr);

  void set_caption(const QString& caption);
  QString caption() const { return caption_; }
  void set_colours(const QColor& orig, const QColor& shade);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor orig_ = QColor(0, 0, 160);       // LabOrig
  QColor shade_ = QColor(160, 160, 160);  // labshade
};

}  // namespace ism
