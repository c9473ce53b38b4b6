/*
 * Prints each row as a page of its own, with a picture and its page number text beneath. The frame
 * starts from the default one, swaps the subtitle for the note and turns off the report's own
 * numbering.
 */
#include "reports/ReportPagesLayout.h"

#include <QImageReader>

namespace ism {

QString ReportPagesLayout::title(const ReportProperties& props) const {
  return props.print_zag.trimmed();
}

ReportFrame ReportPagesLayout::frame(const ReportProperties& props) const {
  ReportFrame f = ReportLayout::frame(props);
  // The default subtitle is `print_zag`, which is already the title here and would appear twice.
  f.subtitle.clear();
  if (!props.print_note.trimmed().isEmpty()) f.subtitle << props.print_note.trimmed();
  f.page_numbers = false;
  return f;
}

void ReportPagesLayout::compose(ReportComposer& out, const ReportSource& rows,
                                const ReportProperties&) const {
  const ReportFont number{9.0, false, false};
  constexpr double kNumberBand = 8.0;  // mm under the picture
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const ReportRow r = rows.row(i);
    if (i > 0) out.new_page();
    QImageReader reader(r.value(QStringLiteral("file")).trimmed());
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // With 250 mm remaining the picture gets 242 mm; the height never goes below 20 mm. An
    // unreadable file still takes its page, with a message, so later pages keep their place.
    if (!image.isNull())
      out.picture(image, std::max(out.remaining() - kNumberBand, 20.0));
    else
      out.paragraph(QStringLiteral("(страница не может быть показана)"), number, Qt::AlignHCenter);
    const QString pageno = r.value(QStringLiteral("pageno")).trimmed();
    if (!pageno.isEmpty()) out.paragraph(pageno, number, Qt::AlignHCenter);
  }
}

}  // namespace ism
