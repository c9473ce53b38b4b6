// The first page of a page document (PDF) as a picture for the page reports ("DOCUMENT",
// "DOCUMHOR"); word-processor documents are converted to PDF before they get here.
#pragma once

#include <QImage>
#include <QString>

namespace ism {

// The first page rendered at `dpi`; a null image when the file is not a readable PDF.
QImage pdf_first_page(const QString& path, double dpi = 150.0);

}  // namespace ism
