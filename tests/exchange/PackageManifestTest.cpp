// The manifest every package carries: sha256sum itself accepts it, and the check refuses a
// member that is missing, changed or not listed, naming it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "archive/Archiver.h"
#include "exchange/PackageManifest.h"

namespace ism {
namespace {

void write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class Manifest : public ::testing::Test {
 protected:
  // Packs three files with their manifest and unpacks them again. The tests work on the unpacked
  // folder or extract the archive anew, so the order here matters: sources, folders, archive,
  // extraction.
  void SetUp() override {
    write_file(dir_.filePath("src/EXP_DOCS.DBF"), QByteArray(5000, 'd'));
    write_file(dir_.filePath("src/EXP_DOCS.FPT"), QByteArray("memo") + QByteArray(70000, '\x01'));
    // A file in a subfolder shows that the manifest records paths and not bare names.
    write_file(dir_.filePath("src/2026/userdocs.dbf"), "year table");
    archive_ = dir_.filePath("out/P.RAR");
    QDir().mkpath(dir_.filePath("out"));
    QDir().mkpath(dir_.filePath("scratch"));
    AddJob job;
    job.archive = archive_;
    job.sources = {dir_.filePath("src/*.*")};
    // Recursion brings in the year folder, and relative paths store its file as 2026/userdocs.dbf.
    job.recurse = true;
    job.paths = StoredPaths::Relative;
    auto archiver = make_archiver({});
    ASSERT_TRUE(add_with_manifest(*archiver, {job}, {}, dir_.filePath("scratch")).ok());
    unpacked_ = dir_.filePath("unpacked");
    ASSERT_TRUE(archiver->extract({archive_, unpacked_, {}, true}, {}).ok());
  }

  QTemporaryDir dir_;
  QString archive_;
  QString unpacked_;
};

TEST_F(Manifest, ListsEveryMemberSoThatSha256sumAcceptsIt) {
  QFile f(QDir(unpacked_).filePath(kManifestName));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  // One line for each source file; the manifest does not list itself.
  ASSERT_EQ(lines.size(), 3);
  // A SHA-256 sum is 32 bytes, written as 64 hexadecimal digits, and sha256sum expects two
  // characters between it and the name.
  for (const QString& l : lines) EXPECT_EQ(l.indexOf(QStringLiteral("  ")), 64) << l.toStdString();
  EXPECT_TRUE(verify_manifest(unpacked_).present);
  EXPECT_TRUE(verify_manifest(unpacked_).problem.isEmpty());
  const QString sha = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
  // Skipped as late as this so that the checks above still run on a system without the tool.
  if (sha.isEmpty()) GTEST_SKIP() << "no sha256sum";
  QProcess p;
  // The names in the manifest are relative, so sha256sum must run in the folder they start from.
  p.setWorkingDirectory(unpacked_);
  p.start(sha, {QStringLiteral("-c"), QString::fromLatin1(kManifestName)});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

TEST_F(Manifest, RefusesWhatDoesNotMatchNamingTheMember) {
  struct Case {
    const char* name;
    // Receives the folder of a fresh copy and damages it in one way.
    std::function<void(const QString&)> spoil;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"missing", [](const QString& d) { QFile::remove(QDir(d).filePath("EXP_DOCS.FPT")); },
       QStringLiteral("The package's member EXP_DOCS.FPT is missing.")},
      {"changed",
       [](const QString& d) {
         // ReadWrite does not truncate: "year table" becomes "Year table" with its length
         // unchanged, so the checksum alone can reveal the difference.
         QFile f(QDir(d).filePath("2026/userdocs.dbf"));
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.write("Y");
       },
       QStringLiteral("The package's member 2026/userdocs.dbf is damaged or has been changed.")},
      {"added", [](const QString& d) { write_file(QDir(d).filePath("extra.exe"), "x"); },
       QStringLiteral("The package holds the member extra.exe, which its manifest does not list.")},
      {"manifest damaged",
       [](const QString& d) { write_file(QDir(d).filePath(kManifestName), "not a manifest\n"); },
       QStringLiteral("The package's manifest MANIFEST.SHA256 is damaged.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir copy;
    // Each case extracts its own copy, otherwise the damage of one would still be there in the
    // next and its message could come first.
    ASSERT_TRUE(make_archiver({})->extract({archive_, copy.path(), {}, true}, {}).ok());
    c.spoil(copy.path());
    // The whole message is compared, because it has to name the member that caused the refusal.
    EXPECT_EQ(verify_manifest(copy.path()).problem, c.expected);
  }
}

TEST(ManifestAbsent, APackageOfAnOlderInstallationPasses) {
  QTemporaryDir d;
  write_file(d.filePath("EXP_DOCS.DBF"), "old");
  const ManifestCheck c = verify_manifest(d.path());
  // No manifest is a state of its own and not a problem: present is false and problem stays empty.
  // A damaged manifest, by contrast, reports a problem.
  EXPECT_FALSE(c.present);
  EXPECT_TRUE(c.problem.isEmpty());
}

}  // namespace
}  // namespace ism
