// ism-admin keyword-find TEXT [--json]: the keywords that begin with TEXT (without regard to
// case), in name order, each with its links (base folder, manual and element key, document
// name, page).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cmd_data_env.h"
#include "search/Keywords.h"

namespace ism::admin {
namespace {

struct KeywordFind final : Command {
  QString typed;
  bool json = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "TEXT", typed, "the beginning of the keyword")->required();
    cmd.add_flag("--json", json, "print a JSON array");
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    auto list = keyword_list(*s->env);
    if (!list) return fail(QString::fromStdString(list.error().message));
    // Only trailing blanks are cut: "fire  " searches as "fire", while a leading blank stays part
    // of the prefix and has to match.
    QString t = typed;
    while (t.endsWith(u' ')) t.chop(1);
    QJsonArray out;
    for (const Keyword& k : *list) {
      // Every string starts with an empty prefix, so without the isEmpty test a blank TEXT would
      // list the whole reference. As it is, blank TEXT matches nothing and still exits with 0.
      if (t.isEmpty() || !k.name.startsWith(t, Qt::CaseInsensitive)) continue;
      auto links = keyword_links(*s->env, k.code);
      // A failure here ends the run with earlier keywords already printed in text mode; in JSON
      // mode nothing is out yet, because the array is written only after the loop.
      if (!links) return fail(QString::fromStdString(links.error().message));
      if (!json) std::printf("%s\n", k.name.toUtf8().constData());
      QJsonArray jl;
      for (const KeywordLink& l : *links) {
        if (json)
          jl.append(QJsonObject{{QStringLiteral("mdir"), l.mdir},
                                {QStringLiteral("manual"), l.manual().trimmed()},
                                {QStringLiteral("element"), l.element_key()},
                                {QStringLiteral("doc_name"), l.doc_name},
                                {QStringLiteral("page"), l.page}});
        else
          std::printf("  %-8s %4s %-6s %3d  %s\n", qPrintable(l.mdir),
                      qPrintable(l.manual().trimmed()), qPrintable(l.element_key()), l.page,
                      l.doc_name.toUtf8().constData());
      }
      // The code goes out as hex, two digits per byte (bytes 01 AF give "01af"), since raw bytes
      // need not be valid JSON text.
      if (json)
        out.append(QJsonObject{{QStringLiteral("code"), QString::fromLatin1(k.code.toHex())},
                               {QStringLiteral("name"), k.name},
                               {QStringLiteral("links"), jl}});
    }
    if (json) {
      // With no match this still writes an empty array, so a reader always gets valid JSON on
      // success.
      const QByteArray bytes = QJsonDocument(out).toJson(QJsonDocument::Indented);
      std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(KeywordFind, "keyword-find", "keywords by their beginning, with their links");

}  // namespace ism::admin
