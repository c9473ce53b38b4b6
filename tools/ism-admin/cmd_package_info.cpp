// ism-admin package-info FILE: the description of a package as JSON.
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "Command.h"
#include "exchange/Package.h"

namespace ism::admin {
namespace {

// Reads the description stored with a package and prints it as one JSON object, without opening
// the archive inside. The object mixes three sources: the description's own fields, the sizes from
// the trailer, and the file size and imported mark that read_package_description returns beside
// them.
struct PackageInfo final : Command {
  QString path;
  void setup(CLI::App& cmd) override { add_option(cmd, "FILE", path, "the package")->required(); }
  int run(Context& ctx) override;
};

int PackageInfo::run(Context&) {
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("File %1 Does Not Exist...").arg(path));
  // An empty result means the file exists but could not be read as a package, so it gets a
  // different message from a missing file.
  const auto info = read_package_description(path);
  if (!info)
    return fail(QStringLiteral("%1 is not a package: it ends without a valid description and "
                               "trailer")
                    .arg(path));
  const PackageDescription& d = info->description;
  // QJsonObject keeps its keys sorted, so the output is alphabetical and not in the order written
  // here. The kind is stored as a character code and becomes a one-letter string.
  const QJsonObject o{
      {QStringLiteral("file"), path},
      {QStringLiteral("file_size"), info->file_size},
      {QStringLiteral("archive_size"), info->trailer.archive_size},
      {QStringLiteral("description_size"), info->trailer.description_size},
      {QStringLiteral("vessel"), d.vessel},
      {QStringLiteral("side"), d.side},
      {QStringLiteral("addressee"), d.addressee},
      {QStringLiteral("kind"), QString(QChar(static_cast<char>(d.kind)))},
      {QStringLiteral("content"), d.content},
      {QStringLiteral("registers"), d.registers},
      {QStringLiteral("date_time"), d.date_time},
      {QStringLiteral("comment"), d.comment},
      {QStringLiteral("imported"), info->imported},
  };
  const QByteArray out = QJsonDocument(o).toJson(QJsonDocument::Indented);
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(PackageInfo, "package-info", "description of a package as JSON");

}  // namespace ism::admin
