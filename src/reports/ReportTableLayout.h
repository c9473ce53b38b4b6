// A ready layout for the list reports over a print buffer: one table whose columns show named
// columns of the rows. Rows of the kinds "DIR" and "ZAG" are headings across the table
// (bold, shaded, never left alone at the foot of a page), "LEVEL1".."LEVEL9" are detail rows
// with their first cell indented by depth, "TOTAL" rows are bold. A report's layout is then a
// few lines:
//
//   class NonconfLayout : public ReportTableLayout {
//    public:
//     NonconfLayout() : ReportTableLayout("Несоответствия", QPageLayout::Landscape,
//                                         {{"Дата", "text1", 12}, {"Описание", "textM1", 40}}) {}
//   };
//
// Headings show their column `heading_column` (default `text`).
#pragma once

#include <vector>

#include "reports/ReportLayout.h"

namespace ism {

struct ReportTableColumn {
  QString caption;
  QString column;  // name of the row's column shown
  double weight = 1.0;
  Qt::Alignment align = Qt::AlignLeft;
};

class ReportTableLayout : public ReportLayout {
 public:
  ReportTableLayout(QString title, QPageLayout::Orientation orientation,
                    std::vector<ReportTableColumn> columns,
                    QString heading_column = QStringLiteral("text"));

  QPageLayout::Orientation orientation() const override { return orientation_; }
  QString title(const ReportProperties& props) const override;
  void compose(ReportComposer& out, const ReportSource& rows,
               const ReportProperties& props) const override;

 protected:
  // The cells of a detail row; by default the named columns, trimmed.
  virtual QStringList cells(const ReportRow& row) const;

 private:
  QString title_;
  QPageLayout::Orientation orientation_;
  std::vector<ReportTableColumn> columns_;
  QString heading_column_;
};

}  // namespace ism
