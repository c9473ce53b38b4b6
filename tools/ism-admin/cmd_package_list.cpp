// ism-admin package-list FILE: the members of a package's archive (or of a plain archive).
#include <QFileInfo>
#include <cstdio>

#include "Command.h"
#include "archive/Archiver.h"
#include "exchange/PackageArchive.h"
#include "package_source.h"

namespace ism::admin {
namespace {

// Lists archive members after three checks that each end with their own message: the file must
// exist, package_source_problem must report nothing, and PackageArchive must find an archive in
// it. Only then is the archiver asked for the members.
struct PackageList final : Command {
  QString path;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", path, "the package or archive")->required();
  }
  int run(Context& ctx) override;
};

int PackageList::run(Context&) {
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("File %1 Does Not Exist...").arg(path));
  if (const QString problem = package_source_problem(path); !problem.isEmpty())
    return fail(problem);
  const PackageArchive source(path);
  if (source.archive().isEmpty())
    return fail(QStringLiteral("%1: the package holds no archive").arg(path));
  QString error;
  // A missing result is a failure explained in error; an archive with no members prints nothing
  // and still returns 0.
  const auto members = make_archiver({})->list(source.archive(), &error);
  if (!members) return fail(error);
  // The size is right-aligned in twelve columns, and a directory is marked by a slash after its
  // name.
  for (const ArchiveMember& m : *members)
    std::printf("%12lld  %s%s\n", static_cast<long long>(m.size), qUtf8Printable(m.name),
                m.directory ? "/" : "");
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(PackageList, "package-list", "members of a package or archive");

}  // namespace ism::admin
