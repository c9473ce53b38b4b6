/*
 * Fills the default page frame from the properties; the title comes from the virtual title(), so
 * overriding that alone also changes the frame.
 */
#include "reports/ReportLayout.h"

namespace ism {

ReportFrame ReportLayout::frame(const ReportProperties& props) const {
  ReportFrame f;
  f.company = props.company.trimmed();
  if (props.printed_at.isValid())
    f.printed = props.printed_at.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
  f.title = title(props);
  if (!props.print_zag.trimmed().isEmpty()) f.subtitle << props.print_zag.trimmed();
  return f;
}

}  // namespace ism
