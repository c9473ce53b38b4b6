// The print list of the analysis window: the rows of the reports "FACTORS", "ANALYS",
// "TOT_AN" and the chart records of "FACTORSG", "ANALYSG", "TOT_ANG", filled from TMP_STAT.
// The reports walk ISM_REM (ISM_TYP for the assessment), so records of a factor code that
// ISM_REM does not hold are in no report.
//
// Chart records carry their data in the column `nina` in the text form of ChartData: lines
// separated by carriage return and line feed, cells by a tab, numbers with a comma.
#pragma once

#include <QString>

#include "quality/KeyAreaAnalysis.h"
#include "reports/PrintBuffer.h"

namespace ism {

// The report name of a mode: "FACTORS", "ANALYS", "TOT_AN", with "G" for the charts.
QString analysis_report_name(AnalysisMode mode, bool charts);

// Empties the print list and fills it for the data's mode.
void fill_analysis_print_list(const AnalysisData& data, bool charts, PrintBuffer& out);

// At most this many records of one factor go into its chart.
inline constexpr int kMaxChartRecords = 29;

}  // namespace ism
