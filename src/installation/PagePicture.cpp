/*
 * Draws a page from top to bottom on a white image: frame, title band, optional subtitle, then
 * step boxes or ruled lines, and the page number in a footer. A running y marks where the next
 * part may start, and the footer line bounds the body. The JPEG form renders afresh and encodes
 * the image in memory.
 */
#include "installation/PagePicture.h"

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace ism {

namespace {

void draw_arrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  // The line is already drawn; stopping here avoids dividing by a length of zero.
  if (len < 1) return;
  // u points along the arrow and n across it, giving a head 8 long and 8 wide. From (248,100) to
  // (248,117) the back corners are (244,109) and (252,109).
  const QPointF u = d / len;
  const QPointF n(-u.y(), u.x());
  QPainterPath head;
  head.moveTo(to);
  head.lineTo(to - u * 8 + n * 4);
  head.lineTo(to - u * 8 - n * 4);
  head.closeSubpath();
  p.fillPath(head, p.pen().color());
}

}  // namespace

QImage PagePicture::render() const {
  const int w = landscape_ ? kLongSide : kShortSide;
  const int h = landscape_ ? kShortSide : kLongSide;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const QColor ink(30, 40, 90);
  const int m = 24;
  p.setPen(QPen(ink, 2));
  p.drawRect(m, m, w - 2 * m, h - 2 * m);

  // Title band.
  const QRect band(m, m, w - 2 * m, 70);
  p.fillRect(band.adjusted(1, 1, 0, 0), QColor(220, 228, 245));
  p.drawLine(band.bottomLeft(), band.bottomRight());
  QFont title_font(QStringLiteral("DejaVu Sans"));
  title_font.setPixelSize(17);
  title_font.setBold(true);
  p.setFont(title_font);
  p.drawText(band.adjusted(10, 4, -10, -4), Qt::AlignCenter | Qt::TextWordWrap, title_);

  QFont body_font(QStringLiteral("DejaVu Sans"));
  body_font.setPixelSize(12);
  p.setFont(body_font);
  // The band covers rows 24 to 93, so the body starts at 105, or at 149 when a subtitle takes its
  // 44 pixels.
  int y = band.bottom() + 12;
  if (!subtitle_.isEmpty()) {
    p.drawText(QRect(m + 10, y, w - 2 * m - 20, 40), Qt::AlignHCenter | Qt::TextWordWrap,
               subtitle_);
    y += 44;
  }

  const int footer = h - m - 28;
  if (!steps_.isEmpty()) {
    const int n = static_cast<int>(steps_.size());
    const int gap = 18;
    // Boxes shrink to share the height left above the footer, one gap counted per box. In portrait
    // without a subtitle, 5 steps would get 91 and are capped at 56, while 10 steps get (650 - 105
    // - 180) / 10 = 36.
    const int box_h = std::min(56, (footer - y - gap * n) / n);
    const int box_w = w - 2 * m - 120;
    const int x = (w - box_w) / 2;
    for (int i = 0; i < n; ++i) {
      const QRect box(x, y + i * (box_h + gap), box_w, box_h);
      p.setPen(QPen(ink, 1.5));
      p.setBrush(i == 0 || i == n - 1 ? QColor(255, 240, 200) : QColor(235, 245, 235));
      p.drawRoundedRect(box, 8, 8);
      p.drawText(box.adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextWordWrap, steps_[i]);
      // QRect::bottom() is the last row inside the box, so the arrow starts just below it and ends
      // one pixel above the next: a box ending at 160 has its arrow from 161 to 178, and the next
      // starts at 179.
      if (i + 1 < n)
        draw_arrow(p, QPointF(w / 2.0, box.bottom() + 1), QPointF(w / 2.0, box.bottom() + gap));
    }
    p.setBrush(Qt::NoBrush);
  } else {
    p.setPen(QPen(QColor(170, 170, 200), 1));
    for (int ly = y + 20; ly < footer - 10; ly += 22) p.drawLine(m + 20, ly, w - m - 20, ly);
  }

  p.setPen(QPen(ink, 1));
  p.drawLine(m, footer, w - m, footer);
  p.drawText(QRect(m + 10, footer, w - 2 * m - 20, 28), Qt::AlignVCenter | Qt::AlignRight,
             QStringLiteral("Лист %1 из %2").arg(page_).arg(pages_));
  // Painting ends before the image is handed over, so no painter is still active on it.
  p.end();
  return img;
}

xbase::Result<QByteArray> PagePicture::to_jpeg(int quality) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  // The buffer writes straight into bytes. If encoding fails, whatever was written is dropped and
  // the writer's message is returned.
  if (!writer.write(render()))
    return xbase::make_error(xbase::ErrorKind::Unsupported,
                             "JPEG writer: " + writer.errorString().toStdString());
  return bytes;
}

}  // namespace ism
