// ism-admin library-list DIR [--json]: the tree of a library, one element a line (indented by
// depth: key, "F" or "D", name), or as a JSON array in tree order.
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cmd_library_env.h"
#include "search/LibraryTree.h"

namespace ism::admin {
namespace {

// Prints a library's elements in tree order by joining two views of the same rows: library_tree
// gives the order and depth, and the row itself gives the name, kind and extension. The join goes
// through a hash from key to row. In JSON mode the loop only collects objects and the output comes
// after it; otherwise each element is printed as it is reached.
struct LibraryList final : Command {
  QString dir;
  bool json = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", dir, "the library's folder")->required();
    cmd.add_flag("--json", json, "print a JSON array");
  }
  int run(Context& ctx) override {
    auto s = open_library(ctx, dir);
    if (!s) return 1;
    auto rows = s->library->rows();
    if (!rows) return fail_with(rows.error());
    const DocumentTree tree = library_tree(*rows);
    // The hash stores pointers into *rows, so rows must stay alive and unchanged until the loop
    // ends. The lookup below is dereferenced at once and relies on each tree node's key being a
    // row's key.
    QHash<QString, const LibraryRow*> by_key;
    for (const LibraryRow& r : *rows) by_key.insert(r.key, &r);
    QJsonArray array;
    for (const DocumentTree::Node& n : tree.nodes()) {
      const LibraryRow& r = *by_key.value(n.key);
      if (json) {
        array.append(QJsonObject{{QStringLiteral("key"), r.key},
                                 {QStringLiteral("parent"), r.parent},
                                 {QStringLiteral("kind"),
                                  r.folder ? QStringLiteral("folder") : QStringLiteral("document")},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("ext"), r.ext},
                                 {QStringLiteral("depth"), n.depth}});
      } else {
        // Depth 1 gets no indent and each further level two spaces, so depth 3 starts after 2 * (3
        // - 1) = 4.
        std::printf("%s%-6s %s %s\n", QString(2 * (n.depth - 1), u' ').toUtf8().constData(),
                    qPrintable(r.key), r.folder ? "F" : "D", r.name.toUtf8().constData());
      }
    }
    if (json) {
      const QByteArray out = QJsonDocument(array).toJson(QJsonDocument::Indented);
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    }
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(LibraryList, "library-list", "the tree of a PDF library");

}  // namespace ism::admin
