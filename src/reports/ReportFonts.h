// Fonts and text measurement of the reports. Reports are measured once, on a fixed 1200 dpi
// device with hinting off, and drawn the same on every device. The family is one that carries
// Cyrillic (Liberation Sans, else DejaVu Sans). REQUIRES: a QGuiApplication exists.
#pragma once

#include <QFont>
#include <QStringList>

#include "reports/ReportDocument.h"

namespace ism {

QFont report_qfont(const ReportFont& font);

// Height of one line of the font, in millimetres.
double report_line_height(const ReportFont& font);
double report_text_width(const QString& text, const ReportFont& font);

// Breaks the text into lines no wider than `width` millimetres: at its line breaks (CR LF, LF)
// and between words; a word wider than the line is broken inside. An empty text gives one
// empty line.
QStringList report_break_lines(const QString& text, const ReportFont& font, double width);

}  // namespace ism
