// ism-admin new-name killed at every write, rename, sync and truncate it makes (the table
// engine's killpoint library, preloaded): the counters table opens afterwards, no code is
// ever handed out twice and no record is left without its kind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <set>

#include "data/Catalogue.h"
#include "data/Opener.h"
#include "xbase/Table.h"

namespace ism {
namespace {

struct AdminRun {
  int status = -1;  // -1: killed
  QString out;
};

AdminRun new_name(const QString& root, const QString& kind, const QStringList& env = {}) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (const QString& v : env) e.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
  p.setProcessEnvironment(e);
  p.start(QStringLiteral(ISM_ADMIN_EXE), {"--installation", root, "--no", "new-name", kind});
  AdminRun r;
  if (!p.waitForFinished(60000)) return r;
  if (p.exitStatus() == QProcess::NormalExit) r.status = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return r;
}

TEST(CounterKills, NoCodeIsHandedOutTwiceAndNoKindIsLeftBlank) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QProcess init;
  init.start(QStringLiteral(ISM_ADMIN_EXE), {"--installation", root, "init"});
  ASSERT_TRUE(init.waitForFinished(60000));
  QDir().mkpath(root + "/CLASS");
  const QString acc_inf = root + "/CLASS/" + QLatin1String(catalogue::kAccInfFile);
  ASSERT_TRUE(create_table(acc_inf, catalogue::acc_inf_structure()).ok());
  std::set<QString> codes;
  AdminRun first = new_name(root, "NCON");
  ASSERT_EQ(first.status, 0);
  codes.insert(first.out);

  // The kill points of a run that continues a kind and of one that starts a kind (the counted
  // runs are ordinary runs: their codes count too).
  const QString count_file = root + "/points.txt";
  const auto points_of = [&](const QString& kind) {
    QFile::remove(count_file);
    const AdminRun r =
        new_name(root, kind,
                 {QStringLiteral("LD_PRELOAD=" XBASE_KILLPOINT), "ISM_KILL_COUNT=" + count_file});
    EXPECT_EQ(r.status, 0);
    if (kind == "NCON") codes.insert(r.out);
    QFile f(count_file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
  };
  const auto killed_at = [&](const QString& kind, int n) {
    return new_name(
        root, kind,
        {QStringLiteral("LD_PRELOAD=" XBASE_KILLPOINT), QStringLiteral("ISM_KILL_AT=%1").arg(n)});
  };
  int tried = 0;
  const int continuing = points_of("NCON");
  ASSERT_GT(continuing, 0);
  for (int n = 1; n <= continuing; ++n, ++tried) {
    EXPECT_EQ(killed_at("NCON", n).status, -1) << "point " << n;
    const AdminRun next = new_name(root, "NCON");
    ASSERT_EQ(next.status, 0) << "after point " << n;
    EXPECT_TRUE(codes.insert(next.out).second) << "code " << qPrintable(next.out) << " again";
  }
  const int starting = points_of("NEW");
  ASSERT_GT(starting, 0);
  for (int n = 1; n <= starting; ++n, ++tried) {
    const QString kind = QStringLiteral("K%1").arg(n);
    EXPECT_EQ(killed_at(kind, n).status, -1) << "point " << n;
    const AdminRun next = new_name(root, kind);
    ASSERT_EQ(next.status, 0) << "after point " << n;
    // A run killed after it stored its code never showed it: the next one may be later.
    EXPECT_GE(next.out, first.out) << "point " << n;
  }
  auto t = xbase::Table::open(acc_inf.toStdString());
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*(*t)->record_count(), 2u + starting);  // one per kind, nothing left blank
  std::printf("counter kill points tried: %d\n", tried);
}

}  // namespace
}  // namespace ism
