/*
 * Places one picture under the heading and notes, then the optional date and page lines. The space
 * for those lines is set aside before the picture is placed, because the picture is sized from the
 * height that remains.
 */
#include "reports/ReportPictureLayout.h"

#include <QImageReader>

namespace ism {

QString ReportPictureLayout::title(const ReportProperties& props) const {
  return props.print_zag.trimmed();
}

ReportFrame ReportPictureLayout::frame(const ReportProperties& props) const {
  ReportFrame f = ReportLayout::frame(props);
  // Drops the default subtitle, which would repeat `print_zag`, and lists the non-blank notes
  // instead.
  f.subtitle.clear();
  for (const QString& note : {props.print_note, props.print_note2})
    if (!note.trimmed().isEmpty()) f.subtitle << note.trimmed();
  return f;
}

void ReportPictureLayout::compose(ReportComposer& out, const ReportSource&,
                                  const ReportProperties& props) const {
  QImage image = props.print_image;
  // An image already loaded wins; the file is read only when there is none and a path is given.
  if (image.isNull() && !props.print_file.trimmed().isEmpty()) {
    QImageReader reader(props.print_file.trimmed());
    reader.setAutoTransform(true);
    image = reader.read();
  }
  const ReportFont small{9.0, false, false};
  const bool footer =
      !props.print_date.trimmed().isEmpty() || !props.print_pageno.trimmed().isEmpty();
  // Leave room under the picture for the date and page lines.
  const double reserve = footer ? 12.0 : 0.0;
  // With 250 mm remaining and a footer the picture gets 238 mm, and at least 20 mm in any case.
  // Without a picture the date and page lines are still printed.
  if (!image.isNull()) out.picture(image, std::max(out.remaining() - reserve, 20.0));
  if (!props.print_date.trimmed().isEmpty())
    out.paragraph(props.print_date.trimmed(), small, Qt::AlignLeft);
  if (!props.print_pageno.trimmed().isEmpty())
    out.paragraph(props.print_pageno.trimmed(), small, Qt::AlignHCenter);
}

}  // namespace ism
