/*
 * Paints the small tree icons at run time and returns them in hashes keyed by picture name. Both
 * public functions choose a shape and a colour for each key and leave the painting to draw. The
 * template keys come from template_picture, so they follow its naming, while the operative keys
 * are written out here and must match the names its tree asks for.
 */
#include "documents/ui/TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "documents/DocumentBases.h"

namespace ism {
namespace {

// Edge in pixels. The coordinates in draw are plain numbers meant for this square, so a new size
// alone would not scale the shapes.
constexpr int kSize = 16;

// Letters without a case of their own, "b" among them, get the dark blue.
QColor base_colour(QChar letter) {
  switch (letter.unicode()) {
    case 'l':
      return QColor(0x4F, 0xA3, 0xE0);
    case 'y':
      return QColor(0xE0, 0xB0, 0x20);
    case 'g':
      return QColor(0x3F, 0xA3, 0x4F);
    case 'o':
      return QColor(0xE0, 0x70, 0x20);
    default:
      return QColor(0x2F, 0x4F, 0xB0);
  }
}

enum class Shape { Folder, Form, Page, Picture, Pdf, Current };

QIcon draw(Shape shape, const QColor& c) {
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(c.darker(150), 1));
  switch (shape) {
    case Shape::Folder: {
      p.setBrush(c.lighter(115));
      QPainterPath tab;
      tab.addRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
      p.drawPath(tab);
      p.drawRoundedRect(QRectF(1.5, 5.5, 13, 8.5), 1, 1);
      break;
    }
    case Shape::Form:
    case Shape::Page: {
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      p.setPen(QPen(c, 1));
      // Three text lines, at y = 5, 8 and 11.
      for (int y = 5; y <= 11; y += 3) p.drawLine(QPointF(5, y), QPointF(11, y));
      if (shape == Shape::Form) {
        // A form with its fill-in template: a coloured corner.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(3.5, 1.5, 9, 2.5));
      }
      break;
    }
    case Shape::Picture:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 3.5, 13, 10));
      p.setBrush(c);
      p.drawPolygon(QPolygonF({QPointF(2.5, 12.5), QPointF(7, 7), QPointF(10, 10),
                               QPointF(13.5, 6.5), QPointF(13.5, 12.5)}));
      break;
    case Shape::Pdf:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      // The band is red whatever colour is passed; c shows only in the outline.
      p.setBrush(QColor(0xC0, 0x30, 0x30));
      p.setPen(Qt::NoPen);
      p.drawRect(QRectF(4, 8, 8, 4));
      break;
    case Shape::Current: {
      // Pen and brush are both replaced here, so the arrow looks the same for any colour passed.
      p.setBrush(QColor(0xFF, 0xD0, 0x20));
      p.setPen(QPen(QColor(0xA0, 0x60, 0x00), 1));
      p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(9, 4), QPointF(9, 1.5), QPointF(14.5, 8),
                               QPointF(9, 14.5), QPointF(9, 12), QPointF(2, 12)}));
      break;
    }
  }
  return QIcon(pm);
}

}  // namespace

QHash<QString, QIcon> template_images() {
  QHash<QString, QIcon> images;
  // Bases are numbered from 1. The key depends on the colour letter, so bases sharing a letter
  // would share one set of three icons, the later insert replacing the earlier.
  for (int b = 1; b <= kBaseCount; ++b) {
    const QChar c = base_info(b).colour;
    const QColor colour = base_colour(c);
    images.insert(template_picture(c, true, false), draw(Shape::Folder, colour));
    images.insert(template_picture(c, false, true), draw(Shape::Form, colour));
    images.insert(template_picture(c, false, false), draw(Shape::Page, colour));
  }
  images.insert(QString::fromLatin1(kCurrentPicture), draw(Shape::Current, Qt::yellow));
  return images;
}

QHash<QString, QIcon> operative_images() {
  QHash<QString, QIcon> images;
  const QColor blue(0x2F, 0x4F, 0xB0);
  // "vessel1" and "vessel" share the page shape and differ by colour alone, red against blue.
  images.insert(QStringLiteral("vessel1"), draw(Shape::Page, QColor(0xC0, 0x30, 0x30)));
  images.insert(QStringLiteral("image"), draw(Shape::Picture, QColor(0x3F, 0xA3, 0x4F)));
  images.insert(QStringLiteral("image2"), draw(Shape::Pdf, blue));
  images.insert(QStringLiteral("vessel"), draw(Shape::Page, blue));
  images.insert(QStringLiteral("sysfolder"), draw(Shape::Folder, QColor(0xE0, 0x70, 0x20)));
  images.insert(QStringLiteral("folder"), draw(Shape::Folder, QColor(0xE0, 0xB0, 0x20)));
  images.insert(QString::fromLatin1(kCurrentPicture), draw(Shape::Current, Qt::yellow));
  return images;
}

}  // namespace ism
