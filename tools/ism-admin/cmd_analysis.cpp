// ism-admin analysis: one START of the analysis window without a display, its figures as JSON.
//   FACT    one object per TMP_STAT record: kod_ism, kod_head, share
//   CHECKL  one object per TMP_STAT record: kod_ism, kod_head, qty_fact, average_dp, plan, fact
//   AREAS   one object per factor of a key area: kod_typ, name_ism, score
// average_dp keeps the 3 decimals TMP_STAT holds; every other figure is rounded to 2.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "quality/KeyAreaAnalysis.h"
#include "quality/TmpStatTable.h"
#include "quality_session.h"

namespace ism::admin {
namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

struct Analysis final : Command {
  QString mode;
  std::optional<QString> vessel, year;
  bool json = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--mode", mode, "FACT, CHECKL or AREAS")->required();
    add_option(cmd, "--vessel", vessel, "the vessel (CHECKL, AREAS; on board its own)");
    add_option(cmd, "--year", year, "the year (default: the current one)");
    cmd.add_flag("--json", json, "print the figures as JSON (the only output there is)");
  }
  int run(Context& ctx) override;
};

int Analysis::run(Context& ctx) {
  const auto m = analysis_mode(mode);
  if (!m) return fail(QStringLiteral("analysis: unknown mode %1 (FACT, CHECKL, AREAS)").arg(mode));
  auto s = open_data_session(ctx);
  if (!s) return 1;
  const auto vy = vessel_year(*s, vessel, year);
  if (!vy) return 1;
  auto tmp_stat = TmpStatTable::create(s->g, s->clock);
  if (!tmp_stat) return fail(QString::fromStdString(tmp_stat.error().message));
  const auto result = start_analysis(*s->env, {*m, vy->branch, vy->year}, **tmp_stat);
  if (!result.data) return fail(result.error);
  const AnalysisData& data = *result.data;

  nlohmann::json out = nlohmann::json::array();
  if (*m == AnalysisMode::Areas) {
    for (const AreaScore& a : area_scores(data))
      for (const FactorScore& f : a.factors)
        out.push_back({{"kod_typ", utf8(f.factor->kod_typ.trimmed())},
                       {"name_ism", utf8(f.factor->name_ism.trimmed())},
                       {"score", rounded(f.score)}});
  } else {
    for (const RecordScore& r : record_scores(data)) {
      nlohmann::json o = {{"kod_ism", utf8(r.record->kod_ism)},
                          {"kod_head", utf8(r.record->kod_head)}};
      if (*m == AnalysisMode::Fact) {
        o["share"] = rounded(r.share);
      } else {
        o["qty_fact"] = r.record->qty_fact;
        o["average_dp"] = rounded(r.record->average_dp, 3);
        o["plan"] = rounded(r.plan);
        o["fact"] = rounded(r.fact);
      }
      out.push_back(std::move(o));
    }
  }
  std::printf("%s\n", out.dump(1).c_str());
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(Analysis, "analysis", "the analysis of key areas (FACT, CHECKL, AREAS) as JSON");

}  // namespace ism::admin
