// ism-admin reindex --repair and tree-repair on a damaged copy of the demo: duplicate keys, a
// missing parent, two folders parenting each other, no system folders, a deleted index file
// and a table whose record count lies. Afterwards every table checks clean and every record
// leads up to the top.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "xbase/Table.h"

namespace ism {
namespace {

struct ToolRun {
  int status = -1;
  QString out;
  QString err;
};

ToolRun run(const QString& exe, const QStringList& args) {
  QProcess p;
  p.start(exe, args);
  ToolRun r;
  if (!p.waitForFinished(120000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

class AdminRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ISM_ADMIN_PASSWORD", "ISMDEMO");
    ASSERT_EQ(
        run(QStringLiteral(ISM_ADMIN_EXE), {"create-installation", root(), "--demo", "--force"})
            .status,
        0);
    const QStringList years =
        QDir(root() + QStringLiteral("/BR_00001")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(years.isEmpty());
    year = years.last();
  }
  QString root() const { return dir.path(); }
  QString year_dir() const { return root() + QStringLiteral("/BR_00001/") + year; }
  ToolRun admin(const QStringList& args) {
    return run(QStringLiteral(ISM_ADMIN_EXE), QStringList{"--installation", root()} + args);
  }

  // Changes field of record recno of the year's USERDOCS.
  void set(uint32_t recno, const char* field, const char* value) {
    auto t = xbase::Table::open((year_dir() + QStringLiteral("/userdocs.dbf")).toStdString(), {});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->go(recno).ok());
    ASSERT_TRUE((*t)->replace((*t)->field_index(field), std::string(value)).ok());
    ASSERT_TRUE((*t)->close().ok());
  }
  void remove(uint32_t recno) {
    auto t = xbase::Table::open((year_dir() + QStringLiteral("/userdocs.dbf")).toStdString(), {});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->go(recno).ok());
    ASSERT_TRUE((*t)->set_deleted(true).ok());
    ASSERT_TRUE((*t)->close().ok());
  }

  QTemporaryDir dir;
  QString year;
};

TEST_F(AdminRepair, ADamagedYearIsMendedAndChecksClean) {
  const QString vessel = QStringLiteral("КАПИТАН ВОРОНИН");
  set(5, "doc_parent", "9_");  // 5_ and 9_ parent each other
  set(9, "doc_parent", "5_");
  set(7, "doc_key", "6_");       // a duplicate key
  set(8, "doc_parent", "777_");  // a parent that exists nowhere
  // The system folders go; what they held finds its folders recreated (keys 2_, 3_, 4_),
  // which with the cycle and 777_ makes five folder keys.
  for (uint32_t r : {2u, 3u, 4u}) remove(r);
  ASSERT_TRUE(QFile::remove(year_dir() + QStringLiteral("/userdocs.cdx")));
  {
    // USERBMP's header counts five records more than the file holds.
    QFile bmp(year_dir() + QStringLiteral("/userbmp.dbf"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadWrite));
    QByteArray head = bmp.read(8);
    quint32 count = 0;
    memcpy(&count, head.constData() + 4, 4);
    count += 5;
    bmp.seek(4);
    bmp.write(reinterpret_cast<const char*>(&count), 4);
  }
  ASSERT_NE(run(QStringLiteral(ISM_ISMDB), {"check", year_dir() + "/userbmp.dbf"}).status, 0);

  const ToolRun reindex = admin({"reindex", "--vessel", vessel, "--repair"});
  ASSERT_EQ(reindex.status, 0) << qPrintable(reindex.err);
  EXPECT_TRUE(reindex.out.endsWith(QStringLiteral("Reindex Is Complete")));
  EXPECT_TRUE(QFile::exists(year_dir() + QStringLiteral("/userbmp_BAK.DBF")));

  const ToolRun tree = admin({"tree-repair", "--vessel", vessel, "--year", year});
  ASSERT_EQ(tree.status, 0) << qPrintable(tree.err);
  EXPECT_EQ(tree.out.toStdString(),
            std::string("1 Duplicate Key Has Been Repaired\n"
                        "   5 Folder Keys Have Been Repaired\n"
                        "   3 System Folders Have Been Added\n"
                        "VesselTree Repair Has Been Completed ..."));  // output trimmed

  for (const QString& file : QDir(year_dir()).entryList({"*.dbf"}, QDir::Files)) {
    if (file.contains(QStringLiteral("_BAK"))) continue;
    const ToolRun check = run(QStringLiteral(ISM_ISMDB), {"check", year_dir() + u'/' + file});
    EXPECT_EQ(check.status, 0) << qPrintable(file) << qPrintable(check.out + check.err);
  }
  // Every record leads up to the top level, keys being unique.
  auto t = xbase::Table::open((year_dir() + QStringLiteral("/userdocs.dbf")).toStdString(), {});
  ASSERT_TRUE(t.ok());
  std::map<std::string, std::string> parent;
  for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip()) {
    auto key = (*t)->get_string((*t)->field_index("doc_key"));
    auto par = (*t)->get_string((*t)->field_index("doc_parent"));
    ASSERT_TRUE(key && par);
    auto trim = [](std::string s) { return s.substr(0, s.find(' ')); };
    ASSERT_TRUE(parent.emplace(trim(*key), trim(*par)).second) << *key;
  }
  for (const auto& [key, _] : parent) {
    std::string at = key;
    std::set<std::string> seen;
    while (at != "0_") {
      ASSERT_TRUE(seen.insert(at).second) << "cycle at " << key;
      ASSERT_TRUE(parent.count(at)) << "no parent for " << key;
      at = parent[at];
    }
  }

  // Another process holding the table open: the repair is refused and changes nothing.
  QProcess holder;
  holder.start(QStringLiteral(ISM_DATA_WORKER),
               {"hold", year_dir() + QStringLiteral("/userdocs.dbf"), "1", "20000"});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  const QByteArray before = [&] {
    QFile f(year_dir() + QStringLiteral("/userdocs.dbf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const ToolRun busy = admin({"tree-repair", "--vessel", vessel, "--year", year});
  EXPECT_EQ(busy.status, 1);
  EXPECT_TRUE(busy.err.contains(QStringLiteral("Ошибка при открытии файла ")))
      << qPrintable(busy.err);
  QFile after(year_dir() + QStringLiteral("/userdocs.dbf"));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), before);
  EXPECT_TRUE(QFile::exists(year_dir() + QStringLiteral("/userdocs.cdx")));
  holder.kill();
  holder.waitForFinished();
}

TEST_F(AdminRepair, ATableInUseIsSkippedOrStopsTheReindex) {
  QProcess holder;
  holder.start(QStringLiteral(ISM_DATA_WORKER),
               {"hold", year_dir() + QStringLiteral("/userdocs.dbf"), "1", "30000"});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  const QString vessel = QStringLiteral("КАПИТАН ВОРОНИН");
  // Unanswered, the question skips the table; --no stops the run.
  const ToolRun skipped = admin({"reindex", "--vessel", vessel, "--wait", "1"});
  EXPECT_EQ(skipped.status, 1);
  EXPECT_TRUE(skipped.err.contains(QStringLiteral("Is Used On Another Workstation")))
      << qPrintable(skipped.err);
  EXPECT_TRUE(skipped.err.contains(QStringLiteral("skipped: "))) << qPrintable(skipped.err);
  EXPECT_TRUE(skipped.out.contains(QStringLiteral("userbmp.dbf"))) << qPrintable(skipped.out);
  const ToolRun stopped = admin({"--no", "reindex", "--vessel", vessel, "--wait", "1"});
  EXPECT_EQ(stopped.status, 1);
  EXPECT_TRUE(stopped.err.contains(QStringLiteral("Reindex Has Been Stopped ...")))
      << qPrintable(stopped.err);
  EXPECT_FALSE(stopped.out.contains(QStringLiteral("userbmp.dbf"))) << qPrintable(stopped.out);
  holder.kill();
  holder.waitForFinished();
}

}  // namespace
}  // namespace ism
