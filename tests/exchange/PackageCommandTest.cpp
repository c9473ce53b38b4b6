// ism-admin package-info, package-list and package-extract, run as the administrator runs them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "archive/Archiver.h"
#include "archive/ZipFixture.h"
#include "exchange/Package.h"
#include "exchange/PackageDescription.h"

namespace ism {
namespace {

// Standard output is kept as raw bytes, which is what the JSON parser takes. A status of -1 means
// the program did not start, did not finish in time or crashed.
struct AdminRun {
  int status = -1;
  QByteArray out;
  QString err;
};

AdminRun admin(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ISM_ADMIN_EXE), args);
  AdminRun r;
  if (!p.waitForFinished(120000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Makes the missing folders on the way, so tests can name nested paths freely. A failed ASSERT
// leaves this helper but not the test that called it.
void write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The names directly in a folder, sorted. Subfolders and hidden entries are included, so a
// temporary file or folder left behind by an extraction would show up in the comparison.
QStringList files_below(const QString& dir) {
  QStringList out;
  const QDir d(dir);
  for (const QFileInfo& fi :
       d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    out << fi.fileName();
  out.sort();
  return out;
}

class PackageCommands : public ::testing::Test {
 protected:
  QString path(const QString& rel) const { return dir_.filePath(rel); }

  // A package of ours: two tables and a document in a ZIP, sealed with a kind-2 description.
  QString make_package() {
    // The three contents are 3, 7 and 2 bytes long; the listing test expects exactly these sizes
    // beside the names.
    write_file(path("data/EXP_DOCS.DBF"), "exp");
    write_file(path("data/EXP_DOCS.FPT"), "expmemo");
    write_file(path("data/NONCONF.DBF"), "nc");
    const QString archive = path("EXPORT/NORD_07_03_2024_09_05.RAR");
    EXPECT_TRUE(make_archiver({})
                    ->add({archive, {path("data/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
                    .ok());
    PackageDescription d;
    d.vessel = QStringLiteral("КАПИТАН ВОРОНИН");
    d.side = kSideBranch;
    d.addressee = QStringLiteral("Office Novorossiysk");
    d.kind = PackageKind::OutgoingMail;
    d.content = outgoing_mail_content(3);
    d.registers = true;
    d.date_time = QStringLiteral("07.03.2024 09:05");
    d.comment = QStringLiteral("Отчёты за март");
    // Sealing turns the .RAR into an .ISM beside it and returns the new path, or an empty one on
    // failure. The tests must therefore use the returned path and not the archive's.
    return seal_package(archive, make_package_description(d));
  }

  QTemporaryDir dir_;
};

TEST_F(PackageCommands, InfoPrintsTheDescriptionSizesAndImportMarkAsJson) {
  const QString package = make_package();
  ASSERT_FALSE(package.isEmpty());
  // The sizes are read directly from the file and its trailer, so the command's answer is compared
  // with values it did not produce itself.
  const qint64 size = QFileInfo(package).size();
  const qint64 archive_size = read_package_description(package)->trailer.archive_size;

  AdminRun r = admin({"package-info", package});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
  EXPECT_EQ(o.value("file").toString(), package);
  EXPECT_EQ(o.value("file_size").toInteger(), size);
  EXPECT_EQ(o.value("archive_size").toInteger(), archive_size);
  EXPECT_EQ(o.value("description_size").toInt(), 100 + 14);  // the comment is 14 bytes in 1251
  // The archive, the description and the 20-byte trailer fill the file completely, with nothing
  // between them.
  EXPECT_EQ(archive_size + 114 + 20, size);
  EXPECT_EQ(o.value("vessel").toString(), QStringLiteral("КАПИТАН ВОРОНИН"));
  EXPECT_EQ(o.value("side").toString(), QStringLiteral("Branch"));
  EXPECT_EQ(o.value("addressee").toString(), QStringLiteral("Office Novorossiysk"));
  EXPECT_EQ(o.value("kind").toString(), QStringLiteral("2"));
  // The document count is right-aligned in seven characters, and the command passes it on with its
  // leading blanks.
  EXPECT_EQ(o.value("content").toString(), QStringLiteral("      3"));
  EXPECT_TRUE(o.value("registers").toBool());
  EXPECT_EQ(o.value("date_time").toString(), QStringLiteral("07.03.2024 09:05"));
  EXPECT_EQ(o.value("comment").toString(), QStringLiteral("Отчёты за март"));
  EXPECT_FALSE(o.value("imported").toBool());

  // The mark is written into the package file itself, so the same path is asked again and now has
  // to answer true.
  ASSERT_TRUE(mark_package_imported(package));
  r = admin({"package-info", package});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  EXPECT_TRUE(QJsonDocument::fromJson(r.out).object().value("imported").toBool());
}

TEST_F(PackageCommands, InfoOnAFileThatIsNoPackageIsAClearError) {
  // An ordinary archive has no trailer at all, and the next file is shorter than the 20 bytes a
  // trailer takes.
  write_file(path("plain.zip"), test::zip_bytes({{"A.TXT", "a"}}));
  write_file(path("short.ISM"), "ISM");
  // The 1200 leading bytes make the file long enough for the sizes named, so the description size
  // alone is at fault: 99 is below the minimum of 100, and in the next file 1x0 is not a number.
  write_file(path("n99.ISM"), QByteArray(1200, 'a') + "ISM   99        1000");
  write_file(path("digits.ISM"), QByteArray(1200, 'a') + "ISM  1x0        1000");
  // The file has 120 bytes in all, but a description of 150 and the trailer would need 170.
  write_file(path("beyond.ISM"), QByteArray(100, 'a') + "ISM  150         100");
  for (const char* name : {"plain.zip", "short.ISM", "n99.ISM", "digits.ISM", "beyond.ISM"}) {
    const AdminRun r = admin({"package-info", path(name)});
    EXPECT_EQ(r.status, 1) << name;
    // Nothing may reach standard output on an error, so a program reading the JSON never gets half
    // an answer.
    EXPECT_TRUE(r.out.isEmpty()) << name;
    EXPECT_TRUE(r.err.contains(path(name) + " is not a package")) << qPrintable(r.err);
  }
  // A path that does not exist gets its own message, different from the one for a file of the
  // wrong kind.
  const AdminRun missing = admin({"package-info", path("none.ISM")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.contains("Does Not Exist")) << qPrintable(missing.err);
}

// A file that claims to be a package but lacks a valid trailer, and an empty file, are refused
// by package-list and package-extract too instead of being read as a plain archive.
TEST_F(PackageCommands, ListAndExtractRefuseMalformedPackagesAndEmptyFiles) {
  const QByteArray zip = test::zip_bytes({{"A.TXT", "a"}});
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  };
  // Either sign makes a file claim to be a package. magic.ISM has the extension but not the
  // letters ISM in its trailer; trailer.zip has the letters but an ordinary extension. Both are
  // refused although a readable archive comes first.
  const Case cases[] = {
      {"n99.ISM", zip + "ISM   99        1000", "is not a package"},
      {"digits.ISM", zip + "ISM  1x0        1000", "is not a package"},
      {"magic.ISM", zip + "ISX  150         100", "is not a package"},
      {"trailer.zip", zip + "ISM   99        1000", "is not a package"},
      {"empty.ISM", {}, "is empty"},
      {"empty.zip", {}, "is empty"},
  };
  for (const Case& c : cases) {
    write_file(path(c.name), c.bytes);
    for (const char* command : {"package-list", "package-extract"}) {
      QStringList args{command, path(c.name)};
      // package-extract needs a folder to write to, while package-list takes the package alone.
      if (QLatin1String(command) == QLatin1String("package-extract")) args << path("target");
      const AdminRun r = admin(args);
      EXPECT_EQ(r.status, 1) << c.name << " " << command;
      EXPECT_TRUE(r.err.contains(c.message)) << c.name << " " << command << qPrintable(r.err);
      // The refusal has to come before the target folder is made, not just before the first file
      // is written.
      EXPECT_FALSE(QFileInfo::exists(path("target"))) << c.name;
    }
  }
  // A plain archive stays readable.
  write_file(path("plain.zip"), zip);
  // The same ZIP bytes without a trailer and under an ordinary name are listed, so the refusals
  // above are due to the trailer or the name.
  EXPECT_EQ(admin({"package-list", path("plain.zip")}).status, 0);
}

TEST_F(PackageCommands, ListShowsTheMembersOfThePackagesArchive) {
  const AdminRun r = admin({"package-list", make_package()});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  QStringList names;
  // Each line holds a size and a name in padded columns; simplified() reduces the padding to
  // single blanks so that the layout's width does not matter.
  for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
    names << line.simplified();
  names.sort();
  EXPECT_EQ(names, (QStringList{"2 NONCONF.DBF", "3 EXP_DOCS.DBF", "7 EXP_DOCS.FPT"}));
}

TEST_F(PackageCommands, ExtractTakesTheMembersMatchingTheMask) {
  const QString package = make_package();
  // The mask is in lower case and the members in capitals, so the match must ignore case. The
  // target folder does not exist yet and is made by the command.
  AdminRun r = admin({"package-extract", package, path("VES_DATA"), "exp_docs.*"});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  EXPECT_EQ(files_below(path("VES_DATA")), (QStringList{"EXP_DOCS.DBF", "EXP_DOCS.FPT"}));
  QFile f(path("VES_DATA/EXP_DOCS.FPT"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("expmemo"));

  // Without a mask every member is taken.
  r = admin({"package-extract", package, path("ALL")});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  EXPECT_EQ(files_below(path("ALL")), (QStringList{"EXP_DOCS.DBF", "EXP_DOCS.FPT", "NONCONF.DBF"}));
}

TEST_F(PackageCommands, ExtractRefusesAHostileArchiveAndLeavesTheTargetEmpty) {
  // The bad name stands between two good ones. OK.DBF comes first, so a check made member by
  // member while extracting would already have written it.
  write_file(path("EXPORT/NORD_1.RAR"),
             test::zip_bytes({{"OK.DBF", "ok"}, {"../evil.txt", "x"}, {"Z.DBF", "z"}}));
  // Sealing does not judge the members, so the archive becomes a regular package and the refusal
  // is left to the extraction.
  const QString package = seal_package(path("EXPORT/NORD_1.RAR"), make_package_description({}));
  ASSERT_FALSE(package.isEmpty());
  QDir().mkpath(path("target"));
  const AdminRun r = admin({"package-extract", package, path("target")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("unsafe name")) << qPrintable(r.err);
  EXPECT_TRUE(r.err.contains("nothing has been extracted")) << qPrintable(r.err);
  EXPECT_EQ(files_below(path("target")), QStringList());
  // This is where "../evil.txt" would land if it were resolved against the target folder.
  EXPECT_FALSE(QFile::exists(path("evil.txt")));
}

}  // namespace
}  // namespace ism
