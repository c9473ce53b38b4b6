// Test helpers: read the text of a PDF back with poppler's pdftotext, count its pages.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ism::test {

// The text of pages first..last (0: to the end) of a PDF, as pdftotext reads it.
inline QString pdf_text(const QString& path, int first = 1, int last = 0) {
  QStringList args{QStringLiteral("-f"), QString::number(first)};
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << path << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdf_pages(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {path});
  p.waitForFinished(30000);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

}  // namespace ism::test
