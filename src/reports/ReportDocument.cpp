/*
 * Reads a composed page back as plain text, one newline after each non-empty text item; a page
 * index out of range gives an empty string.
 */
#include "reports/ReportDocument.h"

namespace ism {

QString ReportDocument::page_text(size_t page) const {
  QString out;
  if (page >= pages.size()) return out;
  for (const ReportItem& item : pages[page].items) {
    if (const auto* t = std::get_if<ReportText>(&item)) {
      if (t->text.isEmpty()) continue;
      out += t->text;
      out += QLatin1Char('\n');
    }
  }
  return out;
}

}  // namespace ism
