// ism-admin library-delete DIR KEY: deletes an element of a library (a folder only when it is
// empty) and removes it from the file unless another workstation has the library open.
#include <cstdio>

#include "cmd_library_env.h"

namespace ism::admin {
namespace {

struct LibraryDelete final : Command {
  QString dir, key;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", dir, "the library's folder")->required();
    add_option(cmd, "KEY", key, "the element's key")->required();
  }
  int run(Context& ctx) override {
    auto s = open_library(ctx, dir);
    if (!s) return 1;
    bool pack_skipped = false;
    const xbase::Status st = s->library->remove(key, &pack_skipped);
    if (!st.ok()) return fail_with(st.error());
    if (pack_skipped) std::fprintf(stderr, "%s\n", kLibraryPackLater);
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(LibraryDelete, "library-delete", "delete an element of a PDF library");

}  // namespace ism::admin
