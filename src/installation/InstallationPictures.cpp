/*
 * Draws the program's small pictures in code instead of shipping image files. One table pairs each
 * file name with a shape, a colour and a size; each row is painted by a shared glyph routine and
 * saved as a BMP. The placeholder GIF takes another path: its pixels are computed, then encoded by
 * hand into the bytes of a complete file. Nothing is kept between calls, so running it again
 * writes the same pictures over the old ones.
 */
#include "installation/InstallationPictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace ism {

namespace {

// Shapes are shared between pictures, and colour tells them apart: Plus in green and Plus in blue
// are two files. A new value needs a case in draw_glyph, or its picture stays blank.
enum class Glyph {
  Plus,
  Cross,
  Pencil,
  Printer,
  Lens,
  ArrowOut,
  ArrowIn,
  Door,
  Folder,
  Page,
  Book,
  Album,
  Gear,
  People,
  Ship,
  House,
  Globe,
  Shield,
  Clock,
  Disk,
  Tick,
  Help,
  Flag
};

// size is the side of a square in pixels; glyphs are scaled to it from one common grid.
struct Picture {
  const char* name;
  Glyph glyph;
  QRgb colour;
  int size;
};

// Colours of the five bases, by their colour letters l, y, g, o, b.
constexpr QRgb kLight = 0xFF4FA3E0, kYellow = 0xFFE0B020, kGreen = 0xFF3FA34F, kOrange = 0xFFE07020,
               kBlue = 0xFF2F4FB0;
constexpr QRgb kRed = 0xFFC03030, kGrey = 0xFF707070, kDark = 0xFF203060;

// Each row becomes one file in PICT, and picture_names() reads the same rows, so the list and the
// files stay in step.
constexpr Picture kPictures[] = {
    // Menu pads and toolbar.
    {"init_16.bmp", Glyph::Folder, kYellow, 16},
    {"add1_16.bmp", Glyph::Plus, kGreen, 16},
    {"addm_16.bmp", Glyph::Plus, kBlue, 16},
    {"edit.bmp", Glyph::Pencil, kOrange, 16},
    {"del_16.bmp", Glyph::Cross, kRed, 16},
    {"uimage16.bmp", Glyph::Album, kLight, 16},
    {"udocum16.bmp", Glyph::Page, kLight, 16},
    {"reviz16.bmp", Glyph::Tick, kGreen, 16},
    {"full16.bmp", Glyph::Printer, kBlue, 16},
    {"print_16.bmp", Glyph::Printer, kGrey, 16},
    {"new_16.bmp", Glyph::Folder, kGreen, 16},
    {"newim_16.bmp", Glyph::Album, kGreen, 16},
    {"add2_16.bmp", Glyph::Page, kGreen, 16},
    {"image_16.bmp", Glyph::Album, kOrange, 16},
    {"edit_16.bmp", Glyph::Pencil, kBlue, 16},
    {"find_16.bmp", Glyph::Lens, kBlue, 16},
    {"ren16.bmp", Glyph::Pencil, kGreen, 16},
    {"move16.bmp", Glyph::ArrowOut, kOrange, 16},
    {"delete16.bmp", Glyph::Cross, kRed, 16},
    {"del_m16.bmp", Glyph::Cross, kOrange, 16},
    {"imp_16.bmp", Glyph::ArrowIn, kGreen, 16},
    {"exp_16.bmp", Glyph::ArrowOut, kBlue, 16},
    {"time_116.bmp", Glyph::Clock, kOrange, 16},
    {"exit_s16.bmp", Glyph::Door, kRed, 16},
    {"option16.bmp", Glyph::Gear, kGrey, 16},
    {"users16.bmp", Glyph::People, kBlue, 16},
    {"ves_l16.bmp", Glyph::Ship, kBlue, 16},
    {"lupa_16.bmp", Glyph::Lens, kGreen, 16},
    {"doc_l16.bmp", Glyph::Book, kRed, 16},
    {"reind_16.bmp", Glyph::Gear, kGreen, 16},
    {"rep_16.bmp", Glyph::Gear, kOrange, 16},
    {"ism_rar.bmp", Glyph::Disk, kOrange, 16},
    {"backup16.bmp", Glyph::Disk, kBlue, 16},
    {"help.bmp", Glyph::Help, kBlue, 16},
    // Section pictures of the five bases.
    {"book_cl.bmp", Glyph::Book, kLight, 16},
    {"book_cy.bmp", Glyph::Book, kYellow, 16},
    {"book_cg.bmp", Glyph::Book, kGreen, 16},
    {"book_co.bmp", Glyph::Book, kOrange, 16},
    {"book_cb.bmp", Glyph::Book, kBlue, 16},
    // Base buttons of the documents window.
    {"comp.bmp", Glyph::House, kLight, 32},
    {"imo.bmp", Glyph::Globe, kYellow, 32},
    {"shema.bmp", Glyph::Shield, kGreen, 32},
    {"home.bmp", Glyph::People, kOrange, 32},
    {"ves.bmp", Glyph::Ship, kBlue, 32},
    // Language switch, orientation, dialog buttons, the emergency folder's logo.
    {"rus.bmp", Glyph::Flag, kRed, 32},
    {"lat.bmp", Glyph::Flag, kBlue, 32},
    {"book.bmp", Glyph::Page, kDark, 32},
    {"album.bmp", Glyph::Album, kDark, 32},
    {"save.bmp", Glyph::Disk, kGreen, 32},
    {"cancel.bmp", Glyph::Cross, kRed, 32},
    {"OK_but.bmp", Glyph::Tick, kGreen, 16},
    {"CANC_but.bmp", Glyph::Cross, kRed, 16},
    {"save_but.bmp", Glyph::Disk, kGreen, 16},
    {"svnt_but.bmp", Glyph::Disk, kGrey, 16},
    {"DEL_but.bmp", Glyph::Cross, kRed, 16},
    {"DLNT_but.bmp", Glyph::Cross, kGrey, 16},
    {"abandon.bmp", Glyph::Shield, kOrange, 32},
};

// Paints one glyph in grid units with an outline darker than the fill. Later shapes cover earlier
// ones, so the order of the calls within a case matters. The name is used by Flag alone.
void draw_glyph(QPainter& p, Glyph glyph, const QColor& c, int s, const QString& name) {
  const double u = s / 16.0;  // drawn on a 16-unit grid
  // A 32-pixel picture gives u = 2, so a point at 8 lands on pixel 16. Pen widths scale as well:
  // 1.2 units become 2.4 pixels.
  p.scale(u, u);
  const QPen pen(c.darker(140), 1.2);
  p.setPen(pen);
  p.setBrush(c);
  switch (glyph) {
    case Glyph::Plus:
      p.drawRect(QRectF(6.5, 2, 3, 12));
      p.drawRect(QRectF(2, 6.5, 12, 3));
      break;
    case Glyph::Cross: {
      QPen thick(c, 3, Qt::SolidLine, Qt::RoundCap);
      p.setPen(thick);
      p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
      p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
      break;
    }
    case Glyph::Pencil: {
      QPainterPath path;
      path.moveTo(3, 13);
      path.lineTo(4, 10);
      path.lineTo(11, 3);
      path.lineTo(13, 5);
      path.lineTo(6, 12);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case Glyph::Printer:
      // Three layers: the paper going in, the body over its lower edge, and the printed sheet over
      // the body.
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.setBrush(c);
      p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      break;
    case Glyph::Lens:
      p.setBrush(QColor(230, 240, 255));
      p.drawEllipse(QRectF(2, 2, 8, 8));
      // The handle is drawn with a wider pen after the glass, so that it stays visible at 16
      // pixels.
      p.setPen(QPen(c.darker(140), 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
      break;
    case Glyph::ArrowOut:
    case Glyph::ArrowIn: {
      QPainterPath path;
      path.moveTo(2, 6);
      path.lineTo(9, 6);
      path.lineTo(9, 2.5);
      path.lineTo(14.5, 8);
      path.lineTo(9, 13.5);
      path.lineTo(9, 10);
      path.lineTo(2, 10);
      path.closeSubpath();
      // The inward arrow is the same path mirrored: x becomes 16 - x, so the tip at 14.5 moves to
      // 1.5. The translation comes first because the flip alone would put the arrow left of the
      // picture.
      if (glyph == Glyph::ArrowIn) {
        p.translate(16, 0);
        p.scale(-1, 1);
      }
      p.drawPath(path);
      break;
    }
    case Glyph::Door:
      p.setBrush(QColor(200, 170, 120));
      p.drawRect(QRectF(2.5, 1.5, 8, 13));
      p.setBrush(c);
      p.drawEllipse(QRectF(8, 8, 1.6, 1.6));
      p.drawLine(QPointF(11, 8), QPointF(15, 8));
      break;
    case Glyph::Folder: {
      QPainterPath path;
      path.moveTo(1.5, 4);
      path.lineTo(6, 4);
      path.lineTo(7.5, 5.5);
      path.lineTo(14.5, 5.5);
      path.lineTo(14.5, 13.5);
      path.lineTo(1.5, 13.5);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case Glyph::Page:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      p.setPen(QPen(c, 1));
      // Gives five text lines, at 4.5, 6.5, 8.5, 10.5 and 12.5, all inside the sheet that ends at
      // 14.5.
      for (double y = 4.5; y < 13; y += 2) p.drawLine(QPointF(5, y), QPointF(11, y));
      break;
    case Glyph::Album:
      p.setBrush(Qt::white);
      // A sheet 13 wide and 9 high, the Page glyph's size turned on its side.
      p.drawRect(QRectF(1.5, 3.5, 13, 9));
      p.setBrush(c);
      p.drawEllipse(QRectF(3.5, 5.5, 3, 3));
      p.drawPolygon(QPolygonF({QPointF(5, 12), QPointF(9, 7), QPointF(13, 12)}));
      break;
    case Glyph::Book:
      p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1, 1);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5, 3.5, 6, 3));
      break;
    case Glyph::Gear:
      // Eight teeth, 45 degrees apart. save and restore undo each rotation; without them the
      // angles would add up and the origin would move on by 8 each time.
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 45);
        p.drawRect(QRectF(-1.2, -7, 2.4, 3));
        p.restore();
      }
      // The disc has radius 5 and the teeth reach from 4 to 7, so it covers their inner ends and
      // leaves 2 units showing.
      p.drawEllipse(QRectF(3, 3, 10, 10));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6, 6, 4, 4));
      break;
    case Glyph::People:
      p.drawEllipse(QRectF(2, 2, 5, 5));
      p.drawEllipse(QRectF(9, 2, 5, 5));
      // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
      // The shoulders end at y = 13, although the rectangle reaches down to 18.
      p.drawChord(QRectF(0.5, 8, 8, 10), 0, 180 * 16);
      p.drawChord(QRectF(7.5, 8, 8, 10), 0, 180 * 16);
      break;
    case Glyph::Ship: {
      QPainterPath hull;
      hull.moveTo(1, 9);
      hull.lineTo(15, 9);
      hull.lineTo(12.5, 13.5);
      hull.lineTo(3.5, 13.5);
      hull.closeSubpath();
      p.drawPath(hull);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 4.5, 5, 4.5));
      // The funnel is red whatever colour the table gives the ship.
      p.setBrush(QColor::fromRgb(kRed));
      p.drawRect(QRectF(7, 2, 2, 2.5));
      break;
    }
    case Glyph::House:
      p.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(8, 1.5), QPointF(14.5, 8)}));
      p.drawRect(QRectF(3.5, 8, 9, 6.5));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 10.5, 2.5, 4));
      break;
    case Glyph::Globe:
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      // With the fill switched off, the inner ellipse and the line appear as white meridians and
      // equator instead of covering the disc.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::white, 1));
      p.drawEllipse(QRectF(5, 1.5, 6, 13));
      p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
      break;
    case Glyph::Shield: {
      QPainterPath path;
      path.moveTo(8, 1.5);
      path.lineTo(14, 3.5);
      // The two curves mirror each other about x = 8: control points 14 and 11 on the right answer
      // to 2 and 5 on the left. Change them together to keep the shield even.
      path.cubicTo(14, 10, 11, 13, 8, 14.5);
      path.cubicTo(5, 13, 2, 10, 2, 3.5);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case Glyph::Clock:
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(QPen(c, 1.5));
      p.drawLine(QPointF(8, 8), QPointF(8, 4));
      p.drawLine(QPointF(8, 8), QPointF(11, 10));
      break;
    case Glyph::Disk:
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 1.5, 8, 5));
      p.drawRect(QRectF(3.5, 9, 9, 5.5));
      break;
    case Glyph::Tick: {
      QPen thick(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(thick);
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
      break;
    }
    case Glyph::Help:
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      // Starts at the bottom of the ellipse and runs 270 degrees counter-clockwise, over the right
      // side and the top, to the left. The open lower left makes the hook of a question mark, and
      // the round-capped point below is its dot.
      p.drawArc(QRectF(5, 3.5, 6, 5), -90 * 16, 270 * 16);
      p.drawPoint(QPointF(8, 12));
      break;
    case Glyph::Flag:
      // rus.bmp: white, blue and red bands; lat.bmp: a blue field with a white cross.
      p.setPen(Qt::NoPen);
      // Any name that does not begin with "rus" gets the other flag. The table's colour has no
      // effect on either, since the bands use fixed colours.
      if (name.startsWith(QLatin1String("rus"))) {
        // The heights 3.4, 3.3 and 3.3 add up to 10, so the bands fill the frame from 3 to 13
        // without a gap.
        p.fillRect(QRectF(1, 3, 14, 3.4), Qt::white);
        p.fillRect(QRectF(1, 6.4, 14, 3.3), QColor(0, 57, 166));
        p.fillRect(QRectF(1, 9.7, 14, 3.3), QColor(213, 43, 30));
      } else {
        p.fillRect(QRectF(1, 3, 14, 10), QColor(1, 33, 105));
        p.fillRect(QRectF(6.5, 3, 3, 10), Qt::white);
        p.fillRect(QRectF(1, 6.5, 14, 3), Qt::white);
        // The red bars are 1.6 wide inside white bars of 3, which leaves a white edge of 0.7 on
        // each side.
        p.fillRect(QRectF(7.2, 3, 1.6, 10), QColor(200, 16, 46));
        p.fillRect(QRectF(1, 7.2, 14, 1.6), QColor(200, 16, 46));
      }
      p.setPen(QPen(Qt::gray, 0.5));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(1, 3, 14, 10));
      break;
  }
}

QImage draw_picture(const Picture& pic) {
  // The format has no alpha channel, so the background colour alone has to mark transparency. A
  // new glyph must leave the lower-left pixel unpainted.
  QImage img(pic.size, pic.size, QImage::Format_RGB32);
  // The tree and menu controls use the lower-left pixel's colour as transparent, as the
  // platform's bitmap lists do: a light grey that no glyph uses.
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw_glyph(p, pic.glyph, QColor::fromRgb(pic.colour), pic.size, QString::fromLatin1(pic.name));
  // The painter is ended before the image is handed back, so nothing is still drawing on it.
  p.end();
  return img;
}

// LZW-coded image data of a GIF with a two-colour table, coded so that the code table
// never grows past the minimum code width: a clear code before every pair of pixels. The
// result is larger than an optimal coding, which does not matter for a 32 x 32 placeholder.
QByteArray gif_image_data(const std::vector<uint8_t>& pixels) {
  // The values depend on each other: clear is 1 << 2, end is the code after it, and codes are one
  // bit wider than the minimum size. Pixels must be below 4; a larger value would be read as a
  // control code.
  constexpr int kMinCodeSize = 2, kClear = 4, kEnd = 5, kWidth = 3;
  QByteArray packed;
  uint32_t bits = 0;
  int nbits = 0;
  auto put_code = [&](int code) {
    // Codes are packed from the low bit up. Clear, 1, 1 gives 4 + (1 << 3) + (1 << 6) = 76, so the
    // first byte is 0x4C and one bit waits for the next code.
    bits |= static_cast<uint32_t>(code) << nbits;
    nbits += kWidth;
    while (nbits >= 8) {
      packed.append(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      nbits -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % 2 == 0) put_code(kClear);
    put_code(pixels[i]);
  }
  put_code(kEnd);
  // The bits left over after the end code go out in a last byte, with zeros above them.
  if (nbits > 0) packed.append(static_cast<char>(bits & 0xFF));

  QByteArray out;
  out.append(static_cast<char>(kMinCodeSize));
  // A block's length is stored in one byte, so 255 is its limit. The 32 x 32 placeholder has 1537
  // codes of 3 bits, or 577 bytes: blocks of 255, 255 and 67.
  for (qsizetype at = 0; at < packed.size(); at += 255) {
    const QByteArray block = packed.mid(at, 255);
    out.append(static_cast<char>(block.size()));
    out.append(block);
  }
  // A block of length zero ends the image data; a reader would otherwise take the trailer for
  // another length.
  out.append('\0');
  return out;
}

}  // namespace

QStringList InstallationPictures::picture_names() {
  QStringList names;
  for (const Picture& pic : kPictures) names << QString::fromLatin1(pic.name);
  return names;
}

// The directory must exist already, since saving does not create it; make_layout makes PICT first.
// The first failure stops the loop and leaves the earlier pictures in place.
xbase::Status InstallationPictures::write_pictures(const QString& pict_dir) {
  for (const Picture& pic : kPictures) {
    const QString path = QDir(pict_dir).filePath(QString::fromLatin1(pic.name));
    if (!draw_picture(pic).save(path, "BMP"))
      return xbase::make_error(xbase::ErrorKind::Io, "cannot write " + path.toStdString());
  }
  return {};
}

QByteArray InstallationPictures::placeholder_gif() {
  // A grey frame with a diagonal cross: "no picture".
  constexpr int kSize = 32;
  // Index 0 is the background. The loop sets index 1 on the border and on both diagonals, where x
  // == y or x == 31 - y.
  std::vector<uint8_t> pixels(kSize * kSize, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1 || x == y || x == kSize - 1 - y)
        pixels[static_cast<size_t>(y * kSize + x)] = 1;

  QByteArray gif("GIF87a");
  // GIF stores 16-bit numbers low byte first, so 32 becomes the bytes 32 and 0.
  auto le16 = [&](int v) {
    gif.append(static_cast<char>(v & 0xFF));
    gif.append(static_cast<char>((v >> 8) & 0xFF));
  };
  le16(kSize);
  le16(kSize);
  gif.append(static_cast<char>(0x80));  // global colour table of 2 entries, 1 bit
  gif.append('\0');                     // background colour index
  gif.append('\0');                     // aspect ratio
  // Two entries of three bytes, in the order of the pixel indexes. The size in the 0x80 flags and
  // the length 6 must change together if a colour is added.
  gif.append("\xF0\xF0\xF0\x90\x90\x90", 6);
  gif.append(',');  // image descriptor
  // The image starts at the top left corner and has the same size as the screen declared above, so
  // it covers it completely.
  le16(0);
  le16(0);
  le16(kSize);
  le16(kSize);
  gif.append('\0');  // no local colour table, not interlaced
  gif.append(gif_image_data(pixels));
  gif.append(';');  // trailer
  return gif;
}

}  // namespace ism
