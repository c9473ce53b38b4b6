// Page pictures: a drawn page of an "Image" element (a scheme, a plan, a poster) with the
// element's title, a frame, its page number and either a flow scheme of boxes or ruled
// lines, saved as JPEG bytes for a page table's doc_m.
//
// REQUIRES: a QGuiApplication exists (text is drawn with the platform's fonts); the program
// and ism-admin have one. The menu pictures of an installation (MenuPictures) need none.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "xbase/Result.h"

namespace ism {

class PagePicture {
 public:
  explicit PagePicture(QString title) : title_(std::move(title)) {}

  void set_subtitle(const QString& text) { subtitle_ = text; }
  void set_page(int page, int pages) {
    page_ = page;
    pages_ = pages;
  }
  // Album (landscape) orientation; book (portrait) by default.
  void set_landscape(bool landscape) { landscape_ = landscape; }
  // Steps of a flow scheme, drawn as boxes joined by arrows; without steps the page shows
  // ruled lines.
  void set_steps(const QStringList& steps) { steps_ = steps; }

  QImage render() const;
  // JPEG bytes of render(); an error when no JPEG writer is available.
  xbase::Result<QByteArray> to_jpeg(int quality = 80) const;

  // Pixel size of a rendered page: A4 at 60 dots per inch.
  static constexpr int kShortSide = 496;
  static constexpr int kLongSide = 702;

 private:
  QString title_;
  QString subtitle_;
  QStringList steps_;
  int page_ = 1;
  int pages_ = 1;
  bool landscape_ = false;
};

}  // namespace ism
