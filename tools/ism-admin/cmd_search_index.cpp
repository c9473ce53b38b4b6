// ism-admin search-index [--rebuild]: brings the full-text index up to date (or builds it anew)
// and prints what it holds.
#include <cstdio>

#include "cmd_data_env.h"
#include "search/FullTextIndex.h"
#include "search/FullTextUpdate.h"

namespace ism::admin {

bool update_index_for_command(DataSession& s, bool rebuild);

namespace {

struct SearchIndex final : Command {
  bool rebuild = false;
  void setup(CLI::App& cmd) override {
    cmd.add_flag("--rebuild", rebuild, "delete the index and build it anew");
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    if (!update_index_for_command(*s, rebuild)) return 1;
    auto index = FullTextIndex::open_readonly(full_text_dir(s->g));
    if (!index) return fail(QString::fromStdString(index.error().message));
    std::printf("ism-admin: index %s: %d documents, %d pages\n",
                qUtf8Printable(full_text_dir(s->g)), static_cast<int>(index->units().size()),
                index->page_count());
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(SearchIndex, "search-index", "bring the full-text index up to date");

}  // namespace ism::admin
