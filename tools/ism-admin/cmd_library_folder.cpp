// ism-admin library-folder DIR --name TEXT [--folder KEY]: adds a folder to a library and
// prints its key.
#include <cstdio>

#include "cmd_library_env.h"

namespace ism::admin {
namespace {

struct LibraryFolder final : Command {
  QString dir, name, folder = QString::fromLatin1(kLibraryRootKey);
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", dir, "the library's folder")->required();
    add_option(cmd, "--name", name, "the folder's name")->required();
    add_option(cmd, "--folder", folder, "key of the folder that holds it (default 1_)");
  }
  int run(Context& ctx) override {
    auto s = open_library(ctx, dir);
    if (!s) return 1;
    auto key = s->library->add_folder(name, folder);
    if (!key) return fail_with(key.error());
    std::printf("%s\n", qPrintable(*key));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(LibraryFolder, "library-folder", "add a folder to a PDF library");

}  // namespace ism::admin
