/*
 * Switches one label inside a scroll area between a picture and a text, and keeps has_image_ and
 * shown_ in step with it.
 */
#include "documents/ui/PageDisplay.h"

#include <QLabel>
#include <QPixmap>

namespace ism {

PageDisplay::PageDisplay(QWidget* parent) : QScrollArea(parent) {
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  setWidget(label_);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  // The label keeps the size it is given, so a picture larger than the viewport scrolls.
  setWidgetResizable(false);
}

void PageDisplay::show_image(const QImage& image, QSize shown) {
  // Without a usable size the picture appears at its own size.
  if (!shown.isValid() || shown.isEmpty()) shown = image.size();
  QPixmap pixmap = QPixmap::fromImage(image);
  if (shown != image.size())
    pixmap = pixmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  label_->setPixmap(pixmap);
  label_->resize(shown);
  has_image_ = true;
  shown_ = shown;
}

void PageDisplay::show_text(const QString& text) {
  label_->setPixmap(QPixmap());
  label_->setText(text);
  label_->resize(viewport()->size());
  has_image_ = false;
  shown_ = {};
}

void PageDisplay::clear_display() { show_text(QString()); }

}  // namespace ism
