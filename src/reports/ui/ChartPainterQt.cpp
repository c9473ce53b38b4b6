/*
 * Builds a Qt Charts bar chart in a temporary graphics scene and renders it into the target
 * rectangle of a report page. paint() first picks upright or horizontal bars from the number and
 * length of the categories, then fills the bar sets, gives them a category axis from axis_labels()
 * and a value axis from value_range(), and finally lays the chart out at screen size and scales
 * it. Nothing is kept between calls.
 */
#include "reports/ui/ChartPainterQt.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "reports/ReportFonts.h"

namespace ism {

namespace {

constexpr double kSceneDpi = 96.0;  // the chart is laid out at screen size, then scaled
constexpr int kVerticalMaxCategories = 8;
constexpr int kVerticalMaxLabel = 14;
constexpr int kHorizontalMaxLabel = 40;

const QColor kSeriesColours[] = {QColor(46, 84, 150), QColor(222, 125, 44), QColor(92, 150, 70),
                                 QColor(150, 60, 60)};

QFont chart_font(double size, bool bold = false) {
  return report_qfont(ReportFont{size, bold, false});
}

// A round step of the value axis and the axis ends that hold every value and its label.
void value_range(const ChartData& data, double* lo, double* hi, int* ticks) {
  double min = std::min(0.0, data.min_value());
  double max = std::max(0.0, data.max_value());
  // With all values zero the range would be empty and log10 would get 0; here the axis is built as
  // for 0 to 1.
  if (max - min < 1e-9) max = min + 1.0;
  const double raw = (max - min) / 5.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = m * magnitude;
    if (step >= raw) break;
  }
  // Room beyond the longest bar for its value label.
  *lo = min < 0 ? std::floor((min - step * 0.3) / step) * step : 0.0;
  *hi = max > 0 ? std::ceil((max + step * 0.3) / step) * step : 0.0;
  *ticks = static_cast<int>(std::lround((*hi - *lo) / step)) + 1;
}

}  // namespace

QStringList ChartPainterQt::axis_labels(const QStringList& categories, int max_length) {
  QStringList labels;
  for (qsizetype i = 0; i < categories.size(); ++i) {
    QString label = categories.at(i).simplified();
    // The ellipsis takes the last place, so a cut label is no longer than max_length.
    if (label.size() > max_length) label = label.left(max_length - 1).trimmed() + QChar(0x2026);
    if (label.isEmpty()) label = QString::number(i + 1);
    // The category axis merges equal labels: number the repeats.
    QString unique = label;
    // Cutting can make different names equal, so this check comes after it. Three categories "A"
    // become "A", "A (2)" and "A (3)"; the suffix may exceed max_length.
    for (int n = 2; labels.contains(unique); ++n)
      unique = QStringLiteral("%1 (%2)").arg(label).arg(n);
    labels << unique;
  }
  return labels;
}

void ChartPainterQt::paint(QPainter& painter, const QRectF& target, double dpi,
                           const ChartData& data, const QString& title) const {
  // The cast also gives null for a QGuiApplication, which cannot host graphics widgets.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    TableChartPainter().paint(painter, target, dpi, data, title);
    return;
  }
  const bool horizontal =
      data.categories.size() > kVerticalMaxCategories ||
      std::any_of(data.categories.begin(), data.categories.end(),
                  [](const QString& c) { return c.trimmed().size() > kVerticalMaxLabel; });

  auto* chart = new QChart;  // owned by the scene
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTheme(QChart::ChartThemeLight);
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  chart->setLocalizeNumbers(true);
  if (!title.isEmpty()) {
    chart->setTitle(title);
    chart->setTitleFont(chart_font(11, true));
  }

  QAbstractBarSeries* series = horizontal
                                   ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                   : static_cast<QAbstractBarSeries*>(new QBarSeries);
  for (size_t s = 0; s < data.series.size(); ++s) {
    auto* set = new QBarSet(data.series[s].name);
    std::vector<double> v = data.series[s].values;
    // The horizontal chart counts its categories from the bottom up. Values and labels must both
    // be reversed, or bars would stand beside the wrong names.
    if (horizontal) std::reverse(v.begin(), v.end());  // first category on top
    for (double x : v) set->append(x);
    set->setColor(kSeriesColours[s % std::size(kSeriesColours)]);
    set->setBorderColor(Qt::black);
    set->setLabelColor(Qt::black);
    set->setLabelFont(chart_font(7.5));
    series->append(set);
  }
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPrecision(4);
  chart->addSeries(series);

  auto* categories = new QBarCategoryAxis;
  // Labels are made before the reversal, so repeats are numbered in the order of the data.
  QStringList labels =
      axis_labels(data.categories, horizontal ? kHorizontalMaxLabel : kVerticalMaxLabel);
  if (horizontal) std::reverse(labels.begin(), labels.end());  // first category on top
  categories->append(labels);
  categories->setLabelsFont(chart_font(8));
  auto* values = new QValueAxis;
  double lo = 0, hi = 1;
  int ticks = 5;
  value_range(data, &lo, &hi, &ticks);
  values->setRange(lo, hi);
  values->setTickCount(ticks);
  values->setLabelFormat(QStringLiteral("%.2f"));
  values->setLabelsFont(chart_font(8));
  // Both axes must belong to the chart before the series can be attached to them.
  chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);

  const bool legend =
      data.series.size() > 1 || (data.series.size() == 1 && !data.series[0].name.isEmpty());
  chart->legend()->setVisible(legend);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->legend()->setFont(chart_font(8.5));

  // At 600 dpi the factor is 0.16: a target of 3000x1800 units is laid out as 480x288 and enlarged
  // on rendering, which keeps the fonts in proportion to the chart.
  const double k = kSceneDpi / dpi;
  const QSizeF size(target.width() * k, target.height() * k);
  QGraphicsScene scene;
  scene.addItem(chart);
  chart->setGeometry(QRectF(QPointF(0, 0), size));
  // Layout work is normally posted to the event loop, which does not run before render(); it is
  // forced here so that the chart is drawn with its final geometry.
  QCoreApplication::sendPostedEvents(chart->scene(), 0);
  chart->layout()->activate();
  scene.render(&painter, target, QRectF(QPointF(0, 0), size), Qt::IgnoreAspectRatio);
}

std::shared_ptr<const ReportChartPainter> qt_chart_painter() {
  static const auto painter = std::make_shared<const ChartPainterQt>();
  return painter;
}

}  // namespace ism
