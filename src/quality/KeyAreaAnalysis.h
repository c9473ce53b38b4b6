// The analysis of key areas (window `analys`): how the template elements of the five bases
// serve the factors of the ISM Code's key areas, and how a vessel's documents of one year made
// from them cover those factors.
//
// One START collects `TMP_STAT`: one record per pair of template element and factor code, for
// every element with a periodicity (n5 1..16) and a non-blank ListIsmRem, visited depth-first
// through each section's tree (children in position order; a parent cycle or an element that
// is reachable twice is visited once). In modes CHECKL and AREAS the element's documents of the
// year are counted from USERDOCS (deleted records and the copies in the outgoing folder left
// out; grade 0 or blank counts 5) when the element has a template; otherwise the record notes
// "Отсутствует шаблон " and counts nothing.
//
// The scores (plan share, plan P and fact F per record, factor score per area) are computed
// from TMP_STAT; wherever a score would divide by S = 0 (no element of the factor has a planned
// maximum) the quotient is 0, so no score is ever infinite or NaN.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"

namespace ism {

enum class AnalysisMode { Fact, Checkl, Areas };

// "FACT", "CHECKL", "AREAS" (any case, trimmed); nullopt for anything else.
std::optional<AnalysisMode> analysis_mode(const QString& text);
QString analysis_mode_name(AnalysisMode mode);

inline constexpr const char* kNoTemplateNote = "Отсутствует шаблон ";
inline constexpr const char* kChooseVesselText = "Выберите подразделение, пожалуйста ...";
inline constexpr const char* kChooseYearText = "Выберите год, пожалуйста ...";

// A record of TMP_STAT. The counters are plain integers (plans up to 9999, any count);
// average_dp is held with 3 decimals.
struct TmpStatRecord {
  QString kod_ism;    // 4 characters as the element's list holds them
  QString kod_head;   // prj_kod + prj_key (right blanks dropped)
  QString name_head;  // element name, trimmed, at most 130 characters
  int importance = 0;
  int qty_min = 0;
  int qty_max = 0;
  int qty_norma = 0;  // days of the periodicity
  int qty_fact = 0;   // documents of the year (CHECKL, AREAS)
  QString qty_notes;  // periodicity name
  double average_dp = 0;
  QString qty_err;  // kNoTemplateNote when the element has no template (CHECKL, AREAS)
};

// A factor of ISM_REM and a key area of ISM_TYP.
struct KeyFactor {
  QString kod_ism, kod_typ, name_typ, name_ism, note_ism;
};
struct KeyArea {
  QString kod_typ, name_typ;
};

// TMP_STAT with the references the reports walk.
struct AnalysisData {
  AnalysisMode mode = AnalysisMode::Fact;
  std::vector<TmpStatRecord> tmp_stat;  // in kod_ism order, ties in the order collected
  std::vector<KeyFactor> factors;       // ISM_REM in kod_ism order
  std::vector<KeyArea> areas;           // ISM_TYP in kod_typ order
};

struct AnalysisRequest {
  AnalysisMode mode = AnalysisMode::Fact;
  QString branch;  // vessel directory (CHECKL, AREAS)
  QString year;    // four digits (CHECKL, AREAS)
};

// Collects TMP_STAT and reads ISM_REM and ISM_TYP. dir_bas and cur_year are as before
// afterwards. Errors (a missing vessel or year in CHECKL and AREAS, a table that cannot be read)
// come back as a message; nothing is shown.
struct AnalysisResult {
  std::optional<AnalysisData> data;
  QString error;
};
AnalysisResult collect_analysis(DataEnv& env, const AnalysisRequest& request);

// --- Scores -------------------------------------------------------------------------------

// a / b, or 0 when b is 0.
double safe_divide(double a, double b);

// S of a factor: the sum of importance over its records whose qty_max is not zero.
double factor_sum(const std::vector<const TmpStatRecord*>& records);

// The plan share of a record in percent.
double plan_share(const TmpStatRecord& r, double s);
// CHECKL plan P and fact F, AREAS fact F of one record.
double checkl_plan(const TmpStatRecord& r, double s);
double checkl_fact(const TmpStatRecord& r, double s);
double areas_fact(const TmpStatRecord& r, double s);

// The records of one factor code, in TMP_STAT order.
std::vector<const TmpStatRecord*> factor_records(const AnalysisData& data, const QString& kod_ism);
// The distinct factor codes of TMP_STAT in order.
QStringList tmp_stat_codes(const AnalysisData& data);

// One figure per TMP_STAT record (FACT, CHECKL) with the S of its factor code.
struct RecordScore {
  const TmpStatRecord* record = nullptr;
  double s = 0;
  double share = 0;  // FACT
  double plan = 0;   // CHECKL
  double fact = 0;   // CHECKL
};
std::vector<RecordScore> record_scores(const AnalysisData& data);

// The assessment (AREAS): per key area in kod_typ order, its factors in name_ism order, each
// with the sum of its records' F raised to 0 when negative.
struct FactorScore {
  const KeyFactor* factor = nullptr;
  double score = 0;
};
struct AreaScore {
  const KeyArea* area = nullptr;
  std::vector<FactorScore> factors;
};
std::vector<AreaScore> area_scores(const AnalysisData& data);

// A chart label: the first characters of the name up to and including its first blank, at most
// 7; the first 7 when the first blank comes later or there is none.
QString chart_label(const QString& name_head);

// A figure as the reports write it: `decimals` decimals, never "-0.00".
QString fixed_number(double value, int decimals = 2);
// Rounded to `decimals` (the JSON figures).
double rounded(double value, int decimals = 2);

}  // namespace ism
