// ism-admin library-create DIR: makes a PDF library in a folder (a folder that holds one keeps
// it).
#include <cstdio>

#include "cmd_library_env.h"

namespace ism::admin {
namespace {

struct LibraryCreate final : Command {
  QString dir;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", dir, "the library's folder")->required();
  }
  int run(Context& ctx) override {
    auto s = open_library(ctx, dir, true);
    if (!s) return 1;
    std::printf("%s\n", qPrintable(s->library->table_path()));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(LibraryCreate, "library-create", "make a PDF library in a folder");

}  // namespace ism::admin
