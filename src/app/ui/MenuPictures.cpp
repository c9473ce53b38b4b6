#include "app/ui/MenuPictures.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace ism {

namespace {

enum class Glyph {
  List,
  Plus,
  PlusFolder,
  Pencil,
  Cross,
  Picture,
  Document,
  Check,
  Printer,
  Folder,
  Lens,
  Rename,
  Arrow,
  Import,
  Export,
  Clock,
  Exit,
  Gear,
  Person,
  Ship,
  Books,
  Cycle,
  Wrench,
  Box,
  Disk,
  Question,
  Page
};

struct Picture {
  const char* name;
  Glyph glyph;
  QRgb colour;
};

// Names come from the menu table and the toolbar; the colour tells related commands apart.
constexpr Picture kPictures[] = {
    {"init_16.bmp", Glyph::List, 0xff2050a0},
    {"add1_16.bmp", Glyph::Plus, 0xff208020},
    {"addm_16.bmp", Glyph::PlusFolder, 0xff208020},
    {"edit.bmp", Glyph::Pencil, 0xffc07000},
    {"del_16.bmp", Glyph::Cross, 0xffc02020},
    {"uimage16.bmp", Glyph::Picture, 0xff2080c0},
    {"udocum16.bmp", Glyph::Document, 0xff2050a0},
    {"reviz16.bmp", Glyph::Check, 0xff208020},
    {"full16.bmp", Glyph::Page, 0xff404040},
    {"print_16.bmp", Glyph::Printer, 0xff404040},
    {"new_16.bmp", Glyph::Folder, 0xffd0a020},
    {"newim_16.bmp", Glyph::Picture, 0xffd0a020},
    {"add2_16.bmp", Glyph::Plus, 0xff2050a0},
    {"image_16.bmp", Glyph::Picture, 0xff208040},
    {"edit_16.bmp", Glyph::Pencil, 0xff2050a0},
    {"find_16.bmp", Glyph::Lens, 0xff2050a0},
    {"ren16.bmp", Glyph::Rename, 0xff2050a0},
    {"move16.bmp", Glyph::Arrow, 0xff2050a0},
    {"delete16.bmp", Glyph::Cross, 0xffa01010},
    {"del_m16.bmp", Glyph::Cross, 0xffd06000},
    {"imp_16.bmp", Glyph::Import, 0xff208020},
    {"exp_16.bmp", Glyph::Export, 0xffc05000},
    {"time_116.bmp", Glyph::Clock, 0xff2050a0},
    {"exit_s16.bmp", Glyph::Exit, 0xffc02020},
    {"option16.bmp", Glyph::Gear, 0xff606060},
    {"users16.bmp", Glyph::Person, 0xff2050a0},
    {"ves_l16.bmp", Glyph::Ship, 0xff2050a0},
    {"lupa_16.bmp", Glyph::Lens, 0xff208020},
    {"doc_l16.bmp", Glyph::Books, 0xffa03030},
    {"reind_16.bmp", Glyph::Cycle, 0xff208020},
    {"rep_16.bmp", Glyph::Wrench, 0xff606060},
    {"ism_rar.bmp", Glyph::Box, 0xff8040a0},
    {"backup16.bmp", Glyph::Disk, 0xff2050a0},
    {"help.bmp", Glyph::Question, 0xff2050a0},
    // toolbar
    {"mail_16.bmp", Glyph::Import, 0xff2080c0},
    {"analys16.bmp", Glyph::Check, 0xffa03030},
    {"jour_16.bmp", Glyph::List, 0xff606060},
    {"refs_16.bmp", Glyph::Books, 0xff2050a0},
    {"fkey_16.bmp", Glyph::Lens, 0xffc05000},
    {"fpdf_16.bmp", Glyph::Lens, 0xffa03030},
    {"fpdfab16.bmp", Glyph::Books, 0xffc05000},
    {"seek_16.bmp", Glyph::Rename, 0xff208020},
};

const Picture* find_picture(const QString& file) {
  for (const Picture& p : kPictures)
    if (file.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

void draw_sheet(QPainter& p, const QColor& edge) {
  p.setPen(edge);
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 10, 13);
}

void draw_glyph(QPainter& p, Glyph g, const QColor& c) {
  const QPen thin(c, 1);
  const QPen thick(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (g) {
    case Glyph::List:
      draw_sheet(p, Qt::darkGray);
      p.setPen(thin);
      for (int y = 4; y <= 11; y += 2) p.drawLine(5, y, 11, y);
      break;
    case Glyph::Page:
    case Glyph::Document:
      draw_sheet(p, c);
      p.setPen(QPen(c.lighter(140), 1));
      for (int y = 4; y <= 11; y += 2) p.drawLine(5, y, g == Glyph::Page ? 11 : 9, y);
      break;
    case Glyph::Plus:
      draw_sheet(p, Qt::darkGray);
      p.setPen(QPen(c, 3));
      p.drawLine(8, 4, 8, 12);
      p.drawLine(4, 8, 12, 8);
      break;
    case Glyph::PlusFolder:
    case Glyph::Folder:
      p.setPen(QColor(0x80, 0x60, 0x10));
      p.setBrush(QColor(0xf0, 0xc8, 0x40));
      p.drawRect(1, 4, 13, 9);
      p.drawRect(1, 2, 5, 2);
      if (g == Glyph::PlusFolder) {
        p.setPen(QPen(c, 3));
        p.drawLine(8, 5, 8, 12);
        p.drawLine(4, 8, 12, 8);
      }
      break;
    case Glyph::Pencil:
      p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(3, 13, 12, 4);
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(2, 14, 4, 12);
      break;
    case Glyph::Cross:
      p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(4, 4, 12, 12);
      p.drawLine(12, 4, 4, 12);
      break;
    case Glyph::Picture: {
      p.setPen(Qt::darkGray);
      p.setBrush(QColor(0xd8, 0xf0, 0xff));
      p.drawRect(1, 2, 14, 11);
      QPainterPath hill;
      hill.moveTo(2, 12);
      hill.lineTo(6, 6);
      hill.lineTo(9, 10);
      hill.lineTo(11, 8);
      hill.lineTo(14, 12);
      hill.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawPath(hill);
      p.setBrush(QColor(0xf0, 0xd0, 0x20));
      p.drawEllipse(10, 3, 3, 3);
      break;
    }
    case Glyph::Check:
      p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygon({{2, 8}, {6, 12}, {14, 3}}));
      break;
    case Glyph::Printer:
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 8, 5);
      p.setBrush(c);
      p.drawRect(1, 6, 14, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 10, 8, 5);
      break;
    case Glyph::Lens:
      p.setPen(QPen(c, 2));
      p.setBrush(QColor(0xe0, 0xf0, 0xff));
      p.drawEllipse(2, 2, 8, 8);
      p.setPen(QPen(c.darker(130), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(10, 10, 14, 14);
      break;
    case Glyph::Rename:
      p.setPen(Qt::darkGray);
      p.setBrush(Qt::white);
      p.drawRect(1, 4, 14, 8);
      p.setPen(QPen(c, 1));
      p.drawLine(3, 10, 5, 6);
      p.drawLine(5, 6, 7, 10);
      p.drawLine(4, 8, 6, 8);
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(11, 3, 11, 13);
      break;
    case Glyph::Arrow:
    case Glyph::Import:
    case Glyph::Export: {
      if (g != Glyph::Arrow) {
        p.setPen(Qt::darkGray);
        p.setBrush(QColor(0xf0, 0xf0, 0xe0));
        p.drawRect(g == Glyph::Import ? 8 : 1, 3, 6, 10);
      }
      p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const int from = g == Glyph::Import ? 1 : 3;
      const int to = g == Glyph::Import ? 11 : 14;
      p.drawLine(from, 8, to, 8);
      p.drawPolyline(QPolygon({{to - 4, 4}, {to, 8}, {to - 4, 12}}));
      break;
    }
    case Glyph::Clock:
      p.setPen(QPen(c, 1.5));
      p.setBrush(Qt::white);
      p.drawEllipse(1, 1, 13, 13);
      p.setPen(QPen(Qt::black, 1.5));
      p.drawLine(8, 8, 8, 4);
      p.drawLine(8, 8, 11, 9);
      break;
    case Glyph::Exit:
      p.setPen(Qt::black);
      p.setBrush(QColor(0x90, 0x60, 0x30));
      p.drawRect(2, 1, 7, 14);
      p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(7, 8, 15, 8);
      p.drawPolyline(QPolygon({{12, 5}, {15, 8}, {12, 11}}));
      break;
    case Glyph::Gear:
      p.setPen(QPen(c, 3));
      for (int a = 0; a < 180; a += 45) {
        p.save();
        p.translate(8, 8);
        p.rotate(a);
        p.drawLine(-7, 0, 7, 0);
        p.restore();
      }
      p.setPen(QPen(c, 1));
      p.setBrush(c.lighter(150));
      p.drawEllipse(3, 3, 10, 10);
      p.setBrush(Qt::white);
      p.drawEllipse(6, 6, 4, 4);
      break;
    case Glyph::Person:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xf0, 0xc0, 0x90));
      p.drawEllipse(5, 1, 6, 6);
      p.setBrush(c);
      p.drawRoundedRect(2, 8, 12, 8, 3, 3);
      break;
    case Glyph::Ship: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x60, 0xa0, 0xe0));
      p.drawRect(0, 12, 16, 4);
      QPainterPath hull;
      hull.moveTo(1, 9);
      hull.lineTo(15, 9);
      hull.lineTo(12, 13);
      hull.lineTo(3, 13);
      hull.closeSubpath();
      p.setBrush(c);
      p.drawPath(hull);
      p.setBrush(Qt::white);
      p.drawRect(5, 5, 6, 4);
      p.setBrush(QColor(0xc0, 0x30, 0x30));
      p.drawRect(8, 2, 2, 3);
      break;
    }
    case Glyph::Books:
      p.setPen(Qt::black);
      p.setBrush(c);
      p.drawRect(1, 3, 4, 12);
      p.setBrush(c.lighter(140));
      p.drawRect(6, 2, 4, 13);
      p.setBrush(QColor(0x30, 0x70, 0x30));
      p.drawRect(11, 4, 4, 11);
      break;
    case Glyph::Cycle:
      p.setPen(QPen(c, 2));
      p.setBrush(Qt::NoBrush);
      p.drawArc(2, 2, 12, 12, 30 * 16, 270 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawPolygon(QPolygon({{10, 0}, {15, 4}, {9, 6}}));
      break;
    case Glyph::Wrench:
      p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(3, 13, 10, 6);
      p.setPen(QPen(c, 2));
      p.setBrush(Qt::NoBrush);
      p.drawArc(8, 1, 7, 7, -45 * 16, 270 * 16);
      break;
    case Glyph::Box:
      p.setPen(Qt::black);
      p.setBrush(c);
      p.drawRect(2, 2, 12, 4);
      p.setBrush(c.lighter(130));
      p.drawRect(2, 6, 12, 4);
      p.setBrush(c.lighter(160));
      p.drawRect(2, 10, 12, 4);
      p.setPen(QPen(Qt::darkGray, 2));
      p.drawLine(8, 1, 8, 15);
      break;
    case Glyph::Disk:
      p.setPen(Qt::black);
      p.setBrush(c);
      p.drawRect(1, 1, 14, 14);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 8, 5);
      p.setBrush(QColor(0xd0, 0xd0, 0xd0));
      p.drawRect(3, 9, 10, 6);
      break;
    case Glyph::Question: {
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(0, 0, 16, 16);
      QFont f = p.font();
      f.setPixelSize(13);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
  }
}

}  // namespace

QImage draw_menu_picture(const QString& file) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const Picture* pic = find_picture(file);
  draw_glyph(p, pic ? pic->glyph : Glyph::Document, pic ? QColor(pic->colour) : QColor(Qt::gray));
  return img;
}

QStringList menu_picture_names() {
  QStringList names;
  for (const Picture& p : kPictures) names << QString::fromLatin1(p.name);
  return names;
}

QIcon menu_picture(const QString& file, const QString& pict_dir) {
  if (!pict_dir.trimmed().isEmpty()) {
    const QDir dir(pict_dir.trimmed());
    const QStringList hits = dir.entryList({file}, QDir::Files | QDir::Readable);
    for (const QString& hit : hits) {
      const QImage img(dir.filePath(hit));
      if (!img.isNull()) return QIcon(QPixmap::fromImage(img));
    }
  }
  return QIcon(QPixmap::fromImage(draw_menu_picture(file)));
}

QIcon program_icon() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(108, 108, 174));
  p.drawRoundedRect(0, 0, 32, 32, 6, 6);
  QFont f = p.font();
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("ISM"));
  p.end();
  return QIcon(QPixmap::fromImage(img));
}

}  // namespace ism
