/*
 * Lays the analysis out as print rows, in one of three layouts chosen by the data's mode, each
 * either as tables or as charts. A table is a heading row followed by one row per record or
 * factor; a chart is a heading row alone, with its figures packed into that row's "nina" field as
 * tab-separated lines. Scores come from the analysis functions and are only formatted here. The
 * buffer is emptied first, so one call makes one complete list.
 */
#include "quality/KeyAreaPrintList.h"

#include "reports/ChartData.h"

namespace ism {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");

// STR(n, width): the number right-aligned; blank when `blank_zero` and the number is 0.
QString str(int n, int width, bool blank_zero = false) {
  // A plan limit of 0 prints as blanks of the full width, which keeps the column aligned.
  if (blank_zero && n == 0) return QString(width, QLatin1Char(' '));
  return QString::number(n).rightJustified(width, QLatin1Char(' '));
}

// Two decimals in at least six places: 2.5 becomes two blanks and "2.50". A longer number is not
// cut.
QString str2(double value) { return fixed_number(value).rightJustified(6, QLatin1Char(' ')); }

// The cells are positional, so the empty strings hold places and must stay.
void factor_heading(PrintBuffer& out, const KeyFactor& f) {
  out.new_pnam(QStringLiteral("DIR"));
  out.new_plist({f.note_ism, QString(), f.name_typ, QString(), f.kod_typ, QString(), f.name_ism});
}

// Walks the factors, not the records, so a factor no element serves still gets its heading.
void plan(const AnalysisData& data, bool charts, PrintBuffer& out) {
  for (const KeyFactor& f : data.factors) {
    const auto records = factor_records(data, f.kod_ism);
    const double s = factor_sum(records);
    if (charts) {
      factor_heading(out, f);
      if (!records.empty()) {
        // The chart text has two lines, names and then values. Both start with a one-blank cell
        // and grow together, so the nth value stands under the nth name.
        QString names = QStringLiteral(" "), values = QStringLiteral(" ");
        for (const TmpStatRecord* r : records) {
          names += kTab + r->name_head.trimmed();
          // The same rule as in factor_sum: without a yearly maximum the importance weighs
          // nothing.
          values += kTab + QString::number(r->qty_max != 0 ? r->importance : 0);
        }
        out.replace(out.nm(), QStringLiteral("nina"), names + kCrLf + values);
      }
      continue;
    }
    factor_heading(out, f);
    for (const TmpStatRecord* r : records) {
      out.new_pnam(QStringLiteral("LEVEL1"));
      out.new_plist({r->name_head, QString(), QString(), QString(), str(r->qty_min, 5, true),
                     str(r->qty_max, 5, true), str(r->importance, 2), r->qty_notes,
                     str2(plan_share(*r, s)) + QLatin1Char('%')});
    }
  }
}

void fact(const AnalysisData& data, bool charts, PrintBuffer& out) {
  for (const KeyFactor& f : data.factors) {
    const auto records = factor_records(data, f.kod_ism);
    const double s = factor_sum(records);
    if (charts) {
      factor_heading(out, f);
      int documents = 0;
      for (const TmpStatRecord* r : records) documents += r->qty_fact;
      // Chart data is left out only when there is neither a plan nor a document. Documents alone
      // are enough, since records of negative importance can have a fact while S is 0.
      if (s != 0 || documents > 0) {
        QString text = QStringLiteral(" FACTORS ");
        int n = 0;
        for (const TmpStatRecord* r : records) {
          // Records beyond the chart's limit are dropped from the drawing only; S was taken over
          // all of them.
          if (++n > kMaxChartRecords) break;
          text += kCrLf + chart_label(r->name_head) + kTab +
                  ChartData::format_number(rounded(checkl_plan(*r, s))) + kTab +
                  ChartData::format_number(rounded(checkl_fact(*r, s)));
        }
        out.replace(out.nm(), QStringLiteral("nina"), text);
      }
      continue;
    }
    factor_heading(out, f);
    for (const TmpStatRecord* r : records) {
      out.new_pnam(QStringLiteral("LEVEL1"));
      // The average grade is shown as a whole number, 4.333 as 4, but the fact beside it is
      // computed from the unrounded value.
      out.new_plist({r->name_head, QString(), QString(), QString(), str(r->qty_min, 5, true),
                     str(r->qty_max, 5, true), str(r->qty_fact, 5), str(r->importance, 2),
                     QString::number(qRound(r->average_dp)),
                     str2(checkl_fact(*r, s)) + QStringLiteral(" / ") + str2(checkl_plan(*r, s)),
                     r->qty_notes});
    }
  }
}

// Here each area is a heading and its factors are the rows; the scores arrive already summed and
// never negative.
void assessment(const AnalysisData& data, bool charts, PrintBuffer& out) {
  for (const AreaScore& a : area_scores(data)) {
    out.new_pnam(QStringLiteral("DIR"));
    if (charts) {
      out.new_plist({QString(), QString(), a.area->name_typ, QString(), a.area->kod_typ});
      QString text = QStringLiteral(" FACTORS ");
      for (const FactorScore& f : a.factors)
        text += kCrLf + f.factor->kod_typ.trimmed() + f.factor->name_ism.trimmed() + kTab +
                ChartData::format_number(rounded(f.score));
      if (!a.factors.empty()) out.replace(out.nm(), QStringLiteral("nina"), text);
      continue;
    }
    out.new_plist({QString(), QString(), a.area->name_typ, QString(), a.area->kod_typ});
    for (const FactorScore& f : a.factors) {
      out.new_pnam(QStringLiteral("LEVEL1"));
      out.new_plist({f.factor->note_ism, QString(), QString(), QString(), f.factor->kod_typ,
                     QString(), f.factor->name_ism, str2(f.score)});
    }
  }
}

}  // namespace

// The chart report has the table report's name with "G" added, as in "ANALYS" and "ANALYSG". Pass
// the same charts value here and to fill_analysis_print_list, or the rows will not suit the
// report.
QString analysis_report_name(AnalysisMode mode, bool charts) {
  QString name;
  switch (mode) {
    case AnalysisMode::Fact:
      name = QStringLiteral("FACTORS");
      break;
    case AnalysisMode::Checkl:
      name = QStringLiteral("ANALYS");
      break;
    case AnalysisMode::Areas:
      name = QStringLiteral("TOT_AN");
      break;
  }
  return charts ? name + QLatin1Char('G') : name;
}

void fill_analysis_print_list(const AnalysisData& data, bool charts, PrintBuffer& out) {
  out.zap_print_rp();
  // The layout follows the mode the data was collected in, because data from Fact mode carries no
  // document counts.
  switch (data.mode) {
    case AnalysisMode::Fact:
      plan(data, charts, out);
      break;
    case AnalysisMode::Checkl:
      fact(data, charts, out);
      break;
    case AnalysisMode::Areas:
      assessment(data, charts, out);
      break;
  }
}

}  // namespace ism
