// ism-admin nonconf-list: the list of the register window for a vessel and year, newest first,
// as JSON: the nonconformities (date, type, master, ch_engin, code, description, actions) or
// with --crew the crew (date_from, date_till, name, position, notes), in Russian or with
// --english in English. The key is the entry's four-byte code in hexadecimal.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "quality_session.h"

namespace ism::admin {
namespace {

struct NonconfList final : Command {
  std::optional<QString> vessel, year;
  bool json = false, crew = false, english = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel (on board its own)");
    add_option(cmd, "--year", year, "the working year (default: the current one)");
    cmd.add_flag("--crew", crew, "the crew list instead of the nonconformities");
    cmd.add_flag("--english", english, "the English texts");
    cmd.add_flag("--json", json, "print as JSON (the only output there is)");
  }
  int run(Context& ctx) override;
};

int NonconfList::run(Context& ctx) {
  auto s = open_data_session(ctx);
  if (!s) return 1;
  if (!s->g.is_ship && (!vessel || vessel->trimmed().isEmpty()))
    return fail(QStringLiteral("nonconf-list: --vessel NAME is required"));
  const auto vy = vessel_year(*s, vessel, year);
  if (!vy) return 1;
  const RegisterMode mode = crew ? RegisterMode::Crew : RegisterMode::Nonconf;
  const auto rows = register_session_rows(*s, *vy, mode, english);
  if (!rows) return 1;
  static const char* const kNonconf[] = {"key",      "date", "type",        "master",
                                         "ch_engin", "code", "description", "actions"};
  static const char* const kCrew[] = {"key",      "date_from", "date_till", "name",
                                      "position", nullptr,     nullptr,     "notes"};
  nlohmann::json out = nlohmann::json::array();
  for (const RegisterRow& r : *rows) {
    nlohmann::json o = nlohmann::json::object();
    for (int c = 0; c < 8; ++c) {
      const char* name = crew ? kCrew[c] : kNonconf[c];
      if (name) o[name] = r.columns.value(c).toStdString();
    }
    out.push_back(std::move(o));
  }
  std::printf("%s\n", out.dump(1).c_str());
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(NonconfList, "nonconf-list",
                  "the nonconformities (or --crew) of a vessel's year as JSON");

}  // namespace ism::admin
