// ism-admin library-add DIR FILE.pdf [--folder KEY] [--name TEXT]: adds a PDF to a library
// (named after the file unless a name is given) and prints its key.
#include <QFileInfo>
#include <cstdio>

#include "cmd_library_env.h"

namespace ism::admin {
namespace {

struct LibraryAdd final : Command {
  QString dir, file, folder = QString::fromLatin1(kLibraryRootKey);
  std::optional<QString> name;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", dir, "the library's folder")->required();
    add_option(cmd, "FILE", file, "the PDF file")->required();
    add_option(cmd, "--folder", folder, "key of the folder that holds it (default 1_)");
    add_option(cmd, "--name", name, "the name shown (default: the file's name)");
  }
  int run(Context& ctx) override {
    auto s = open_library(ctx, dir);
    if (!s) return 1;
    auto key = s->library->add_document(name.value_or(QFileInfo(file).fileName()), file, folder);
    if (!key) return fail_with(key.error());
    std::printf("%s\n", qPrintable(*key));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(LibraryAdd, "library-add", "add a PDF file to a PDF library");

}  // namespace ism::admin
