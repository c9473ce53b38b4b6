/*
 * Turns report fonts and widths in millimetres into Qt text measurements and back. The height,
 * width and line breaking functions share one QFont builder and one in-memory image as the
 * measuring device, so their results agree with each other whatever screen or printer is present.
 * Font family and device are created on first use and kept for the rest of the run.
 */
#include "reports/ReportFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <cmath>

namespace ism {

namespace {

constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerInch = 25.4;

// Takes the first installed candidate in list order, else the system's general font. The choice is
// made once, so fonts added later are not noticed.
const QString& family() {
  static const QString name = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* candidate : {"Liberation Sans", "DejaVu Sans", "Arial"})
      if (families.contains(QString::fromLatin1(candidate))) return QString::fromLatin1(candidate);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return name;
}

const QImage& measure_device() {
  static const QImage image = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    // QImage takes its resolution in dots per metre: 1200 / 0.0254 rounds to 47244.
    const int dots_per_metre = static_cast<int>(std::lround(kMeasureDpi / 0.0254));
    i.setDotsPerMeterX(dots_per_metre);
    i.setDotsPerMeterY(dots_per_metre);
    return i;
  }();
  return image;
}

double to_mm(double device_units) { return device_units * kMmPerInch / kMeasureDpi; }
double to_device(double mm) { return mm * kMeasureDpi / kMmPerInch; }

}  // namespace

QFont report_qfont(const ReportFont& font) {
  QFont f(family());
  f.setPointSizeF(font.size_pt);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  // Hinting and kerning would make advances depend on size and device, and the stored line breaks
  // would no longer fit when painted.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

double report_line_height(const ReportFont& font) {
  return to_mm(QFontMetricsF(report_qfont(font), &measure_device()).lineSpacing());
}

double report_text_width(const QString& text, const ReportFont& font) {
  return to_mm(QFontMetricsF(report_qfont(font), &measure_device()).horizontalAdvance(text));
}

QStringList report_break_lines(const QString& text, const ReportFont& font, double width) {
  QString normalised = text;
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QFont qfont = report_qfont(font);
  // A zero or negative width becomes one device unit, so the layout still gets a positive line
  // width.
  const double line_width = std::max(to_device(width), 1.0);

  QStringList lines;
  // For example "a\r\n\r\nb\r\n" splits into a, empty, b, empty; the blank line in the middle
  // stays and the trailing one is dropped below, leaving three lines.
  for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
    // Despite its name this holds the paragraph untrimmed unless it is blank, so leading spaces
    // count in the wrapping although each finished line is trimmed.
    const QString trimmed = paragraph.trimmed().isEmpty() ? QString() : paragraph;
    if (trimmed.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(trimmed, qfont, &measure_device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(line_width);
      lines << trimmed.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  while (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) lines << QString();
  return lines;
}

}  // namespace ism
