/*
 * Builds one image by grabbing the main widget and painting each visible dialog over it. Dialogs
 * are collected, sorted from bottom to top, moved to coordinates relative to the main widget and
 * clamped into the picture before their captions are drawn. window_picture() needs a non-null
 * widget; save_window_picture() checks that and returns false for null.
 */
#include "app/ui/Screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace ism {

namespace {
constexpr int kCaptionHeight = 22;

// The bar is painted above frame, so the caller must leave kCaptionHeight pixels free there.
void draw_caption(QPainter& p, const QRect& frame, const QString& title) {
  const QRect bar(frame.left(), frame.top() - kCaptionHeight, frame.width(), kCaptionHeight);
  p.fillRect(bar, QColor(0, 0, 128));
  p.setPen(Qt::white);
  QFont f = QApplication::font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
  p.setPen(QColor(64, 64, 64));
  // A one-pixel outline extends one pixel past the rectangle's width and height, hence the
  // reduction.
  p.drawRect(bar.united(frame).adjusted(0, 0, -1, -1));
}
}  // namespace

QImage window_picture(QWidget* main) {
  QApplication::processEvents();
  QImage img = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QPainter p(&img);
  const QPoint origin = main->mapToGlobal(QPoint(0, 0));
  // Dialogs in their stacking order: one opened from another stands above it, and the modal
  // dialog the user works in above all.
  QList<QDialog*> dialogs;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible() && w != main) dialogs << dialog;
  }
  const QWidget* active = QApplication::activeModalWidget();
  // Counts the dialogs among the parents: one opened from the main window gets 0, one opened from
  // that gets 1. The active modal dialog gets 1000 to sort last.
  auto depth = [active](const QDialog* d) {
    if (d == active) return 1000;
    int n = 0;
    for (const QWidget* p = d->parentWidget(); p; p = p->parentWidget())
      if (qobject_cast<const QDialog*>(p)) ++n;
    return n;
  };
  std::stable_sort(dialogs.begin(), dialogs.end(),
                   [&](const QDialog* a, const QDialog* b) { return depth(a) < depth(b); });
  for (QDialog* dialog : dialogs) {
    const QImage shot = dialog->grab().toImage();
    QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - origin;
    // Keep the dialog and its caption inside the picture.
    at.setX(std::clamp(at.x(), 0, std::max(0, img.width() - shot.width())));
    // With a picture 600 high and a dialog 72 high, y stays within 22..528. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow; a dialog
    // that is too tall is cut at the bottom.
    at.setY(
        std::clamp(at.y(), kCaptionHeight, std::max(kCaptionHeight, img.height() - shot.height())));
    p.drawImage(at, shot);
    draw_caption(p, QRect(at, shot.size()), dialog->windowTitle());
  }
  return img;
}

bool save_window_picture(QWidget* main, const QString& file) {
  if (!main) return false;
  return window_picture(main).save(file, "PNG");
}

}  // namespace ism
