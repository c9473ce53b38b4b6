// Reports "IMAGE", "IMAGEHOR", "DOCUMENT" and "DOCUMHOR": one picture or the first page of a
// document, scaled to an A4 page in book (portrait) or album (landscape) orientation, under the
// heading `print_zag` and the notes `print_note`, `print_note2`; `print_date` and
// `print_pageno` stand under the picture. The picture is `print_image`, or else the picture
// file `print_file`.
#pragma once

#include "reports/ReportLayout.h"

namespace ism {

class ReportPictureLayout final : public ReportLayout {
 public:
  explicit ReportPictureLayout(QPageLayout::Orientation orientation) : orientation_(orientation) {}

  QPageLayout::Orientation orientation() const override { return orientation_; }
  QString title(const ReportProperties& props) const override;
  ReportFrame frame(const ReportProperties& props) const override;
  void compose(ReportComposer& out, const ReportSource& rows,
               const ReportProperties& props) const override;

 private:
  QPageLayout::Orientation orientation_;
};

}  // namespace ism
