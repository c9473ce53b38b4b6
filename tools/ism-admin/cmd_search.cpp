// ism-admin search TEXT [--json] [--limit N]: the full-text hits for a text, best first: the
// place (base and section, vessel and year, or library folder), the page where known and a
// snippet; with --json one object a line. The index is brought up to date first (built on
// first use, with progress on stderr).
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cmd_data_env.h"
#include "search/FullTextIndex.h"
#include "search/FullTextUpdate.h"

namespace ism::admin {

// Updates the index, printing progress to stderr; false after printing why it failed.
bool update_index_for_command(DataSession& s, bool rebuild) {
  int last = -1;
  auto result = update_full_text(
      *s.env, program_text_of(s.g), rebuild, [&last](int done, int total, const QString&) {
        const int percent = total > 0 ? done * 100 / total : 100;
        if (percent / 10 != last) {
          last = percent / 10;
          std::fprintf(stderr, "ism-admin: indexing %d of %d documents\n", done, total);
        }
        return true;
      });
  if (!result) {
    // Another workstation updating the index: its last committed state is searched.
    if (result.error().kind == xbase::ErrorKind::InUse) {
      std::fprintf(stderr, "ism-admin: %s\n", result.error().message.c_str());
      return true;
    }
    fail(QString::fromStdString(result.error().message));
    return false;
  }
  for (const QString& p : result->problems)
    std::fprintf(stderr, "ism-admin: not indexed: %s\n", qUtf8Printable(p));
  return true;
}

namespace {

struct Search final : Command {
  QString text;
  bool json = false;
  int limit = 20;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "TEXT", text, "the words to find")->required();
    cmd.add_flag("--json", json, "one JSON object a line");
    cmd.add_option("--limit", limit, "at most this many hits (default 20)");
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    if (!update_index_for_command(*s, false)) return 1;
    auto index = FullTextIndex::open_readonly(full_text_dir(s->g));
    if (!index) return fail(QString::fromStdString(index.error().message));
    auto hits = index->search(text, std::max(1, limit));
    if (!hits) return fail(QString::fromStdString(hits.error().message));
    for (const FullTextHit& h : *hits) {
      const FullTextPlace& p = h.place;
      if (json) {
        QJsonObject o{{"kind", p.kind}, {"key", p.key}, {"name", p.name}, {"snippet", h.snippet}};
        if (p.kind == QLatin1String("template")) {
          o.insert("base", p.base);
          o.insert("section", p.section);
        } else if (p.kind == QLatin1String("document")) {
          o.insert("vessel", p.vessel);
          o.insert("branch", p.branch);
          o.insert("year", p.year);
        } else {
          o.insert("library", p.library);
        }
        if (p.page > 0) o.insert("page", p.page);
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
      } else {
        QString where = p.kind == QLatin1String("template")
                            ? QStringLiteral("%1 / %2").arg(p.base).arg(p.section)
                        : p.kind == QLatin1String("document")
                            ? QStringLiteral("%1 / %2").arg(p.vessel).arg(p.year)
                            : p.library;
        if (p.page > 0) where += QStringLiteral(" / p. %1").arg(p.page);
        std::printf("%s  %s  %s\n    %s\n", qUtf8Printable(p.kind), qUtf8Printable(where),
                    qUtf8Printable(p.name), qUtf8Printable(h.snippet));
      }
    }
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(Search, "search", "full-text search in templates, documents and libraries");

}  // namespace ism::admin
