// ism-admin package-extract FILE DIR [MASK]: extracts a package's archive (or a plain archive),
// or the members matching MASK, into DIR. Unsafe archives are refused whole.
#include <QFileInfo>
#include <cstdio>

#include "Command.h"
#include "archive/Archiver.h"
#include "exchange/PackageArchive.h"

namespace ism::admin {
namespace {

int package_extract(Context& ctx) {
  if (ctx.args.size() < 2 || ctx.args.size() > 3)
    return fail(QStringLiteral("usage: package-extract FILE DIR [MASK]"));
  const QString path = ctx.args[0];
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("File %1 Does Not Exist...").arg(path));
  const PackageArchive source(path);
  if (source.archive().isEmpty())
    return fail(QStringLiteral("%1: the package holds no archive").arg(path));
  ExtractJob job;
  job.archive = source.archive();
  job.target = ctx.args[1];
  if (ctx.args.size() == 3) job.masks << ctx.args[2];
  const ArchiverResult r = make_archiver({})->extract(job, {});
  if (!r.ok()) return fail(r.message);
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND("package-extract",
                  "package-extract FILE DIR [MASK]  extract a package or archive into DIR",
                  package_extract);

}  // namespace ism::admin
