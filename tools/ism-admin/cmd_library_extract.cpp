// ism-admin library-extract DIR KEY FILE: writes the file of a library document, byte for
// byte as it was added.
#include <QSaveFile>

#include "cmd_library_env.h"

namespace ism::admin {
namespace {

struct LibraryExtract final : Command {
  QString dir, key, file;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", dir, "the library's folder")->required();
    add_option(cmd, "KEY", key, "the document's key")->required();
    add_option(cmd, "FILE", file, "where to write it")->required();
  }
  int run(Context& ctx) override {
    auto s = open_library(ctx, dir);
    if (!s) return 1;
    auto doc = s->library->document(key);
    if (!doc) return fail_with(doc.error());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(doc->bytes) != doc->bytes.size() ||
        !out.commit())
      return fail(QStringLiteral("%1: %2").arg(file, out.errorString()));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(LibraryExtract, "library-extract", "write the file of a library document");

}  // namespace ism::admin
