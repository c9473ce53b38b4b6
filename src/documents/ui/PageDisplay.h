// The page display shared by the pages viewer and the operative document viewer: a scrolling
// area that shows one picture at its shown size, a placeholder picture, or a text while the
// renderer works ("Rendering ...") or when a page cannot be shown.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QString>

class QLabel;

namespace ism {

class PageDisplay final : public QScrollArea {
  Q_OBJECT
 public:
  explicit PageDisplay(QWidget* parent = nullptr);

  void show_image(const QImage& image, QSize shown = {});
  void show_text(const QString& text);
  void clear_display();

  bool has_image() const { return has_image_; }
  QSize shown_size() const { return shown_; }
  QLabel* label() const { return label_; }

 private:
  QLabel* label_ = nullptr;
  bool has_image_ = false;
  QSize shown_;
};

}  // namespace ism
