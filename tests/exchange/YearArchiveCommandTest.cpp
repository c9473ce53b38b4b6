// ism-admin archive-year, backup-year and restore-year on the demo: a round trip gives the year
// back byte for byte, a year in use elsewhere is neither packed nor replaced.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "archive/Archiver.h"
#include "xbase/Table.h"

namespace ism {
namespace {

struct ToolRun {
  int status = -1;
  QString out, err;
};

class YearArchiveCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ISM_ADMIN_PASSWORD", "ISMDEMO");
    ASSERT_EQ(admin({"create-installation", dir.path(), "--demo", "--force"}).status, 0);
    const QStringList years =
        QDir(dir.filePath("BR_00001")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(years.isEmpty());
    year = years.last();
    year_dir = dir.filePath("BR_00001/" + year);
    QFile bak(year_dir + "/old.bak");  // never packed
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.write("old");
  }
  ToolRun admin(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ISM_ADMIN_EXE), QStringList{"--installation", dir.path()} + args);
    ToolRun r;
    if (!p.waitForFinished(120000)) return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  // Checksums of the year's files but the archive and the .bak file.
  std::map<QString, QByteArray> sums() const {
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir(year_dir).entryList(QDir::Files)) {
      if (f.endsWith(".SUB") || f.endsWith(".bak")) continue;
      QFile file(year_dir + u'/' + f);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      out[f] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
  }
  QString archive() const { return year_dir + "/" + vessel + "_" + year + ".SUB"; }
  QString backup() const { return dir.filePath("RECOVERY/" + vessel + "_" + year + ".SUB"); }

  QTemporaryDir dir;
  QString year, year_dir;
  const QString vessel = QStringLiteral("КАПИТАН ВОРОНИН");
};

TEST_F(YearArchiveCommand, ArchiveAndBackupRoundTripsGiveTheYearBackByteForByte) {
  const auto before = sums();
  ASSERT_GE(before.size(), 5u);

  const ToolRun b = admin({"backup-year", "--vessel", vessel, "--year", year});
  ASSERT_EQ(b.status, 0) << qPrintable(b.err);
  EXPECT_EQ(b.out, "Архив " + backup() + " Создан ...");
  EXPECT_EQ(sums(), before);  // a backup leaves the year alone
  {
    // The backup carries its manifest; restoring checks it and leaves it out of the year.
    QString error;
    const auto members = make_archiver({})->list(backup(), &error);
    ASSERT_TRUE(members) << qPrintable(error);
    bool manifest = false;
    for (const ArchiveMember& m : *members) manifest |= m.name == "MANIFEST.SHA256";
    EXPECT_TRUE(manifest);
  }

  const ToolRun a = admin({"archive-year", "--vessel", vessel, "--year", year});
  ASSERT_EQ(a.status, 0) << qPrintable(a.err);
  EXPECT_EQ(QDir(year_dir).entryList(QDir::Files), QStringList{QFileInfo(archive()).fileName()});

  // Extracting an archive replaces nothing, so it asks nothing.
  const ToolRun r = admin({"restore-year", archive()});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  EXPECT_EQ(r.out, "Архив " + vessel + " / " + year + " Извлечен ...");
  EXPECT_EQ(sums(), before);
  EXPECT_FALSE(QFile::exists(archive()));

  // Restoring the backup over the year keeps what it replaced in RECOVERY.
  const ToolRun refused = admin({"restore-year", backup()});
  EXPECT_EQ(refused.status, 1);  // "WARNING! Data Will Be Replaced ..." answered No
  const ToolRun rb = admin({"--yes", "restore-year", backup()});
  ASSERT_EQ(rb.status, 0) << qPrintable(rb.err);
  EXPECT_EQ(sums(), before);
  QStringList kept = QDir(dir.filePath("RECOVERY")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept.front().startsWith(vessel + "_" + year + "_")) << qPrintable(kept.front());
  EXPECT_TRUE(QFile::exists(dir.filePath("RECOVERY/" + kept.front() + "/userdocs.dbf")));
}

TEST_F(YearArchiveCommand, AYearInUseIsNeitherPackedNorReplaced) {
  const auto before = sums();
  ASSERT_EQ(admin({"backup-year", "--vessel", vessel, "--year", year}).status, 0);
  {
    auto held = xbase::Table::open((year_dir + "/userdocs.dbf").toStdString(), {});
    ASSERT_TRUE(held.ok());
    const ToolRun a = admin({"archive-year", "--vessel", vessel, "--year", year});
    EXPECT_EQ(a.status, 1);
    EXPECT_TRUE(a.err.contains("Ошибка при открытии файла " + year_dir)) << qPrintable(a.err);
    EXPECT_FALSE(QFile::exists(archive()));
    const ToolRun r = admin({"--yes", "restore-year", backup()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Ошибка при открытии файла ")) << qPrintable(r.err);
  }
  EXPECT_EQ(sums(), before);
  EXPECT_TRUE(QFile::exists(year_dir + "/old.bak"));
}

}  // namespace
}  // namespace ism
