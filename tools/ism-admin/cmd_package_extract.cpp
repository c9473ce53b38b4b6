// ism-admin package-extract FILE DIR [MASK]: extracts a package's archive (or a plain archive),
// or the members matching MASK, into DIR. Unsafe archives are refused whole.
#include <QFileInfo>
#include <cstdio>

#include "Command.h"
#include "archive/Archiver.h"
#include "exchange/PackageArchive.h"
#include "package_source.h"

namespace ism::admin {
namespace {

struct PackageExtract final : Command {
  QString path, target;
  std::optional<QString> mask;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", path, "the package or archive")->required();
    add_option(cmd, "DIR", target, "where the members go")->required();
    add_option(cmd, "MASK", mask, "only the members matching this mask");
  }
  int run(Context& ctx) override;
};

int PackageExtract::run(Context&) {
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("File %1 Does Not Exist...").arg(path));
  if (const QString problem = package_source_problem(path); !problem.isEmpty())
    return fail(problem);
  const PackageArchive source(path);
  if (source.archive().isEmpty())
    return fail(QStringLiteral("%1: the package holds no archive").arg(path));
  ExtractJob job;
  job.archive = source.archive();
  job.target = target;
  if (mask) job.masks << *mask;
  const ArchiverResult r = make_archiver({})->extract(job, {});
  if (!r.ok()) return fail(r.message);
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(PackageExtract, "package-extract", "extract a package or archive into DIR");

}  // namespace ism::admin
