/*
 * Runs the archiver's add, list and extract jobs on real files and judges them by comparing whole
 * directory trees and the returned messages. ArchiverFixture gives each test a temporary directory
 * and a built-in archiver, and the classes derived from it carry tables of packing cases, RAR
 * samples and archives that must be refused. Results are checked against outside programs: unzip,
 * zip and unar are needed, while 7zz is used when found. Some tests go below the jobs and call
 * install_staged or extract_through_staging directly, to make a move fail or to kill the process
 * between two moves.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "ZipFixture.h"
#include "archive/ArchiveReading.h"
#include "archive/Archiver.h"
#include "archive/BuiltinArchiver.h"
#include "exchange/Package.h"
#include "platform/CyrillicCodePages.h"

namespace ism {
namespace {

// The shared test data lies beside the source tree, or beside the tree of worktrees.
QString test_data_dir() {
  // The first directory that exists wins. Its canonical path drops the "../.." of the second
  // choice, and the closing slash lets callers simply append a file name.
  for (const QString& dir :
       {QStringLiteral(ISM_TESTDATA_DIR), QStringLiteral(ISM_SOURCE_DIR "/../../shared/testdata")})
    if (QFileInfo(dir).isDir())
      return QFileInfo(dir).canonicalFilePath() + QStringLiteral("/libarchive/");
  // With neither directory there, the path is still well formed, so tests that read samples fail
  // on their own file and the others run normally.
  return QStringLiteral(ISM_TESTDATA_DIR "/libarchive/");
}
const QString kTestData = test_data_dir();

// A file that is absent or cannot be opened reads the same as an empty one. Where the difference
// matters, the tests also compare the names with tree() or check that the file exists.
QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the missing directories and overwrites an existing file. The assertion returns from this
// helper only, so a test goes on after a failed write.
void write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Every file below `dir` with its content, by relative name ("/" for directories).
std::map<QString, QByteArray> tree(const QString& dir) {
  std::map<QString, QByteArray> out;
  // Hidden and system entries are listed as well, so a staging directory or a file moved aside and
  // left behind shows up as a difference.
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi = it.nextFileInfo();
    const QString rel = QDir(dir).relativeFilePath(fi.filePath());
    // A file SUB/D.DBF gives two entries: "SUB/" with no content and "SUB/D.DBF" with its bytes.
    // Empty directories are thus compared too.
    out[fi.isDir() ? rel + u'/' : rel] = fi.isDir() ? QByteArray() : read_all(fi.filePath());
  }
  return out;
}

// Sorted, because the order of members in the archive is not what the tests check. The sort is by
// character code, so expected lists have to put "2024/USERDOCS.FPT" before "2024/old.bak".
QStringList names(const std::vector<ArchiveMember>& members) {
  QStringList out;
  for (const ArchiveMember& m : members) out << (m.directory ? m.name + u'/' : m.name);
  out.sort();
  return out;
}

// Gives the program's exit code, or -1 when it did not start, crashed or ran longer than two
// minutes. A comparison with 0 covers all of these.
int run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class ArchiverFixture : public ::testing::Test {
 protected:
  ArchiverConfig config() const {
    ArchiverConfig c;
    // Reading is done by this separate program. Tests swap the path to reach other ways of
    // working: a missing file makes the archiver read in its own process, a script stands in for a
    // helper that hangs.
    c.helper = QStringLiteral(ISM_UNPACK_HELPER);
    c.time_limit_ms = 60000;
    return c;
  }
  // Each call makes a new archiver, so two jobs in a test share nothing but the files on disk.
  std::unique_ptr<Archiver> builtin() const { return make_archiver(config()); }
  QString path(const QString& rel) const { return dir_.filePath(rel); }

  // A small vessel data directory.
  void make_vessel_tree() {
    // Each file serves some packing case: the .bak is there to be excluded, the EXP_DOCS pair to
    // be picked by mask at the top level, CLASS to be flattened, and the empty 2025 to show
    // whether directories are stored.
    write_file(path("data/2024/USERDOCS.DBF"), QByteArray(5000, 'd'));
    write_file(path("data/2024/USERDOCS.FPT"), "memo");
    write_file(path("data/2024/NONCONF.DBF"), "nc");
    write_file(path("data/2024/old.bak"), "bak");
    write_file(path("data/CLASS/SHIPFILE.DBF"), "ship");
    write_file(path("data/EXP_DOCS.DBF"), "exp");
    write_file(path("data/EXP_DOCS.FPT"), "expmemo");
    QDir().mkpath(path("data/2025"));
  }

  QTemporaryDir dir_;
};

// --- the backend choice and the command lines ------------------------------------------------

TEST(ArchiverChoice, SettingSelectsTheBackend) {
  // For each setting: whether the built-in archiver is chosen, and whether the setting names an
  // outside program that is not there. Both cannot be true at once, since the built-in one needs
  // no program.
  struct Case {
    QString spr_rar;
    bool builtin;
    bool missing;
  };
  // Blanks and letter case around "builtin" do not matter, and a Windows path to WinRar.exe also
  // leads to the built-in archiver. Another path is taken at its word: missing when nothing is
  // there, external when it exists, for which the system's `true` is enough.
  const Case cases[] = {
      {QString(), true, false},
      {QStringLiteral("builtin"), true, false},
      {QStringLiteral(" BuiltIn "), true, false},
      {QStringLiteral("C:\\Program Files\\WinRAR\\WinRar.exe"), true, false},
      {QStringLiteral("/nonexistent/rar"), false, true},
      {QStandardPaths::findExecutable(QStringLiteral("true")), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uses_builtin_archiver(c.spr_rar), c.builtin) << qPrintable(c.spr_rar);
    EXPECT_EQ(archiver_missing(c.spr_rar), c.missing) << qPrintable(c.spr_rar);
    ArchiverConfig config;
    config.spr_rar = c.spr_rar;
    EXPECT_EQ(make_archiver(config)->built_in(), c.builtin);
  }
}

TEST(ArchiveJob, RarCommandLinesKeepTheirOrderAndOnePathPerArgument) {
  // The blank in "My Ship.RAR" needs no quotes, because every path is an argument of its own. The
  // switches come first, then the archive, then the sources.
  AddJob all{"/d/My Ship.RAR", {"/soft/VES DATA/*.*"}, true, StoredPaths::Relative, {}, {}};
  EXPECT_EQ(all.rar_arguments(),
            (QStringList{"A", "-r", "-ep1", "/d/My Ship.RAR", "/soft/VES DATA/*.*"}));
  AddJob year{"/p.RAR", {"/v/2024/*.*"}, true, StoredPaths::Relative, "2024", {}};
  EXPECT_EQ(year.rar_arguments(),
            (QStringList{"A", "-r", "-ep1", "-ap2024", "/p.RAR", "/v/2024/*.*"}));
  // NameOnly gives -ep where Relative gives -ep1, and the prefix is glued to -ap without a blank.
  // A list file keeps its "@".
  AddJob manuals{"/m.rar", {"@/tmp/L1234567"}, true, StoredPaths::NameOnly, "COMPANY", {}};
  EXPECT_EQ(manuals.rar_arguments(),
            (QStringList{"A", "-r", "-ep", "-apCOMPANY", "/m.rar", "@/tmp/L1234567"}));
  // Each excluded mask becomes its own -x switch, placed between -r and the path switch.
  AddJob backup{"/y.SUB", {"/v/2023/*.*"}, true, StoredPaths::Relative, {}, {"*.bak", "*.tbk"}};
  EXPECT_EQ(backup.rar_arguments(),
            (QStringList{"A", "-r", "-x*.bak", "-x*.tbk", "-ep1", "/y.SUB", "/v/2023/*.*"}));
  // Overwriting turns into -o+. The target gets a closing slash, by which RAR tells a destination
  // directory from one more member name.
  ExtractJob imp{"/in/P.RAR", "/soft/VES_DATA", {"exp_docs.*"}, true};
  EXPECT_EQ(imp.rar_arguments(),
            (QStringList{"X", "-o+", "/in/P.RAR", "exp_docs.*", "/soft/VES_DATA/"}));
}

TEST(ArchiveJob, MasksFollowTheWindowsArchivers) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  // "*.*" takes names without a dot, and "exp_docs.*" takes the bare EXP_DOCS but not
  // EXP_DOCS2.DBF. "?" is one character exactly, so "docum?.*" fits DOCUM2 and not DOCUM12. The
  // "+" case shows that other characters stand for themselves and are not read as a regular
  // expression.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"exp_docs.*", "EXP_DOCS.DBF", true},
      {"exp_docs.*", "EXP_DOCS", true},
      {"exp_docs.*", "EXP_DOCS2.DBF", false},
      {"EXP_DOCS*.*", "exp_docs.fpt", true},
      {"*.bak", "x.BAK", true},
      {"*.bak", "x.bak2", false},
      {"find_*.*", "FIND_KEY.CDX", true},
      {"docum?.*", "DOCUM2.DBF", true},
      {"docum?.*", "DOCUM12.DBF", false},
      {"a+b.*", "A+B.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mask_matches(QString::fromLatin1(c.mask), QString::fromLatin1(c.name)), c.match)
        << c.mask << " " << c.name;
}

// --- packing ---------------------------------------------------------------------------------

struct PackCase {
  const char* what;
  // A function and not a finished job, because the table is built before any test has its
  // temporary directory. The archive name is left empty here and filled in by the test.
  std::function<AddJob(const QString& root)> job;
  // Has to be written in the order names() sorts in, with a slash after each directory.
  QStringList expected;
};

class Packing : public ArchiverFixture, public ::testing::WithParamInterface<PackCase> {};

TEST_P(Packing, StoresTheNamesTheRarSwitchesGive) {
  make_vessel_tree();
  // One mask per line, as the list-file case needs it. It lies beside data/ and not inside, so it
  // does not turn up in the other cases' archives.
  write_file(path("list.txt"),
             (path("data/2024/USERDOCS.*") + "\n" + path("data/CLASS/*.*") + "\n").toUtf8());
  AddJob job = GetParam().job(dir_.path());
  job.archive = path("out/P.RAR");
  ASSERT_TRUE(builtin()->add(job, WaitPlan::polling(1000, 300)).ok());
  QString error;
  const auto members = builtin()->list(job.archive, &error);
  ASSERT_TRUE(members) << qPrintable(error);
  EXPECT_EQ(names(*members), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Archiver, Packing,
    ::testing::Values(
        PackCase{
            "whole vessel directory",
            [](const QString& r) {
              // Relative names begin below the directory that holds the mask, so "data" itself is
              // not in them. The empty 2025 is stored as an entry of its own.
              return AddJob{{}, {r + "/data/*.*"}, true, StoredPaths::Relative, {}, {}};
            },
            {"2024/", "2024/NONCONF.DBF", "2024/USERDOCS.DBF", "2024/USERDOCS.FPT", "2024/old.bak",
             "2025/", "CLASS/", "CLASS/SHIPFILE.DBF", "EXP_DOCS.DBF", "EXP_DOCS.FPT"}},
        PackCase{"one year under its name",
                 [](const QString& r) {
                   // Packed from inside 2024, the files would lose the year, and the prefix puts
                   // it back: NONCONF.DBF becomes 2024/NONCONF.DBF. No separate entry for "2024/"
                   // is expected.
                   return AddJob{{}, {r + "/data/2024/*.*"}, true, StoredPaths::Relative, "2024",
                                 {}};
                 },
                 {"2024/NONCONF.DBF", "2024/USERDOCS.DBF", "2024/USERDOCS.FPT", "2024/old.bak"}},
        PackCase{
            "outgoing mail with the registers",
            [](const QString& r) {
              // Each mask is relative to its own directory, so NONCONF.DBF from 2024 lands beside
              // EXP_DOCS.DBF. PERSON.* fits no file, and the job has to succeed all the same.
              return AddJob{
                  {},
                  {r + "/data/EXP_DOCS*.*", r + "/data/2024/NONCONF.*", r + "/data/2024/PERSON.*"},
                  true,
                  StoredPaths::Relative,
                  {},
                  {}};
            },
            {"EXP_DOCS.DBF", "EXP_DOCS.FPT", "NONCONF.DBF"}},
        PackCase{"year backup without backup files",
                 [](const QString& r) {
                   // old.bak is left out by the first mask, while the second one fits nothing and
                   // does no harm.
                   return AddJob{{}, {r + "/data/2024/*.*"}, true, StoredPaths::Relative,
                                 {}, {"*.bak", "*.tbk"}};
                 },
                 {"NONCONF.DBF", "USERDOCS.DBF", "USERDOCS.FPT"}},
        PackCase{"names without paths under -ap",
                 [](const QString& r) {
                   // Every file loses its directory and gets the prefix in its place. Directories
                   // have no entries here, so the empty 2025 leaves no trace.
                   return AddJob{{}, {r + "/data/*.*"}, true, StoredPaths::NameOnly, "COMPANY", {}};
                 },
                 {"COMPANY/EXP_DOCS.DBF", "COMPANY/EXP_DOCS.FPT", "COMPANY/NONCONF.DBF",
                  "COMPANY/SHIPFILE.DBF", "COMPANY/USERDOCS.DBF", "COMPANY/USERDOCS.FPT",
                  "COMPANY/old.bak"}},
        PackCase{"list file",
                 [](const QString& r) {
                   return AddJob{{}, {"@" + r + "/list.txt"}, true, StoredPaths::NameOnly, "IMO",
                                 {}};
                 },
                 {"IMO/SHIPFILE.DBF", "IMO/USERDOCS.DBF", "IMO/USERDOCS.FPT"}}));

TEST_F(ArchiverFixture, OurZipRoundTripsAndOtherArchiversAcceptIt) {
  make_vessel_tree();
  // The name tests letters outside ASCII. The content has a zero byte, hence the explicit length
  // of 3, without which the array would end before it.
  write_file(path("data/2024/Приказ №1.doc"), QByteArray("\x00\x01\xff", 3).repeated(1000));
  AddJob job{path("out/P.RAR"), {path("data/*.*")}, true, StoredPaths::Relative, {}, {}};
  ASSERT_TRUE(builtin()->add(job, {}).ok());
  // A second run adds to the archive, as "A" does.
  write_file(path("more/NOTE.TXT"), "note");
  ASSERT_TRUE(
      builtin()
          ->add({job.archive, {path("more/NOTE.TXT")}, false, StoredPaths::Relative, {}, {}}, {})
          .ok());

  EXPECT_EQ(run("unzip", {"-tq", job.archive}), 0);
  if (const QString sz = QStandardPaths::findExecutable("7zz"); !sz.isEmpty()) {
    EXPECT_EQ(run(sz, {"t", job.archive}), 0);
  }

  // The archive is called .RAR though unzip has just accepted it as a ZIP, so reading has to go by
  // the content and not by the extension.
  const ArchiverResult r = builtin()->extract({job.archive, path("back"), {}, true}, {});
  ASSERT_TRUE(r.ok()) << qPrintable(r.message);
  // The expected tree is taken from the source files themselves plus the one added later, which
  // also shows that the second add has lost nothing.
  auto expected = tree(path("data"));
  expected["NOTE.TXT"] = "note";
  EXPECT_EQ(tree(path("back")), expected);
}

// Members are deflated in blocks on worker threads: a member of several blocks, whose matches
// reach back over block boundaries, an empty one and an empty directory must come out of every
// reader as they went in, and the archive must not depend on the number of workers.
TEST_F(ArchiverFixture, ParallelZipReadsBackThroughEveryReaderWhateverTheWorkers) {
  make_vessel_tree();
  QByteArray big;
  uint32_t x = 12345;
  // 7 << 19 is 3,670,016 bytes, three and a half times 1 MiB. The fixed start value of x makes the
  // noise the same in every run, and the repeated words give the matches that cross from one block
  // into the next.
  while (big.size() < (7 << 19)) {  // 3.5 blocks of records with some noise in them
    x = x * 1103515245u + 12345u;
    big += "Record " + QByteArray::number(big.size() % 9973) + " of CARGO ";
    big += char(x >> 24);
  }
  write_file(path("data/2024/BIG.DBF"), big);
  write_file(path("data/2024/EMPTY.FPT"), "");
  write_file(path("data/2024/Приказ №1.doc"), QByteArray("\x00\x01\xff", 3).repeated(1000));
  QByteArray archives[2];
  // Packs the same tree with one worker and with five. The first archive goes to index 0, the
  // second to index 1.
  for (int workers : {1, 5}) {
    ArchiverConfig c = config();
    c.pack_workers = workers;
    const QString name = path(QStringLiteral("out/P%1.ZIP").arg(workers));
    ASSERT_TRUE(make_archiver(c)
                    ->add({name, {path("data/*.*")}, true, StoredPaths::Relative, {}, {}}, {})
                    .ok());
    archives[workers == 1 ? 0 : 1] = read_all(name);
  }
  // Compared byte for byte, so the order in which workers finish must not reach the file, neither
  // in the order of members nor in where the blocks are cut.
  EXPECT_EQ(archives[0], archives[1]);
  const QString zip = path("out/P5.ZIP");
  const auto expected = tree(path("data"));

  EXPECT_EQ(run("unzip", {"-tq", zip}), 0);
  ASSERT_EQ(run("unzip", {"-q", zip, "-d", path("by-unzip")}), 0);
  EXPECT_EQ(tree(path("by-unzip")), expected);
  if (const QString sz = QStandardPaths::findExecutable("7zz"); !sz.isEmpty()) {
    EXPECT_EQ(run(sz, {"t", zip}), 0);
    ASSERT_EQ(run(sz, {"x", "-o" + path("by-7z"), zip}), 0);
    EXPECT_EQ(tree(path("by-7z")), expected);
  }
  // The sandboxed reader reports how far it has got, ending at the whole.
  std::vector<double> shares;
  ExtractJob job{zip, path("by-libarchive"), {}, true};
  // The callback writes to `shares` by reference, so that vector has to outlive the extract call.
  job.progress = [&](double f) { shares.push_back(f); };
  const ArchiverResult r = builtin()->extract(job, {});
  ASSERT_TRUE(r.ok()) << qPrintable(r.message);
  EXPECT_EQ(tree(path("by-libarchive")), expected);
  ASSERT_FALSE(shares.empty());
  // The reported shares may repeat but not go back. The last one has to be 1.0 exactly, which a
  // bar waiting for the end can rely on.
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_GE(shares.front(), 0.0);
  EXPECT_EQ(shares.back(), 1.0);
}

TEST_F(ArchiverFixture, PackageOfOursRecoversToAValidZipAndExtractsByMask) {
  make_vessel_tree();
  AddJob job{path("EXPORT/NORD_01_01_2024_10_00.RAR"),
             {path("data/EXP_DOCS*.*"), path("data/2024/NONCONF.*")},
             true,
             StoredPaths::Relative,
             {},
             {}};
  ASSERT_TRUE(builtin()->add(job, {}).ok());
  // Wraps the archive into a package and returns the package's path, empty on failure. Recovering
  // it below writes an archive into IMPORT again, and unzip confirms that the copy is whole.
  const QString package = seal_package(job.archive, make_package_description({}));
  ASSERT_FALSE(package.isEmpty());
  QDir().mkpath(path("IMPORT"));
  const QString copy = recover_package_archive(package, path("IMPORT"));
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(run("unzip", {"-tq", copy}), 0);
  // The mask is in lower case and the members in upper case. NONCONF.DBF is in the archive as well
  // and must stay out, since the mask does not fit it.
  ASSERT_TRUE(builtin()->extract({copy, path("VES_DATA"), {"exp_docs.*"}, true}, {}).ok());
  EXPECT_EQ(tree(path("VES_DATA")),
            (std::map<QString, QByteArray>{{"EXP_DOCS.DBF", "exp"}, {"EXP_DOCS.FPT", "expmemo"}}));
}

TEST_F(ArchiverFixture, PackageWhoseArchiveWasMadeByWinRarIsRead) {
  write_file(path("EXPORT/NORD_1.RAR"), read_all(kTestData + "test_read_format_rar5_win32.rar"));
  const QString package = seal_package(path("EXPORT/NORD_1.RAR"), make_package_description({}));
  QDir().mkpath(path("IMPORT"));
  const QString copy = recover_package_archive(package, path("IMPORT"));
  ASSERT_TRUE(builtin()->extract({copy, path("VES_DATA"), {}, true}, {}).ok());
  const auto got = tree(path("VES_DATA"));
  // at() throws when a name is missing, so an absent member fails the test and is not taken for an
  // empty one.
  EXPECT_EQ(got.at("test.bin").size(), 1200);
  EXPECT_EQ(got.at("test6.bin").size(), 4096);
}

// Adding to an existing ZIP copies its members as they stand when none is replaced (ours, or
// another writer's with an archive comment); a replaced member or a name in an old code page
// goes through the general writer. Every way ends in an archive every reader takes.
TEST_F(ArchiverFixture, AddingToAnExistingZipKeepsItsMembersOrRepacksThem) {
  write_file(path("src/A.DBF"), QByteArray("cargo record ").repeated(50000));
  write_file(path("src/B.FPT"), "memo");
  write_file(path("more/NOTE.TXT"), "note");
  // Differs from A.DBF in letter case only and still counts as the same member, so adding it
  // replaces the old one.
  write_file(path("more/a.dbf"), "replaced");
  // `make` builds the archive to start from and `added` lists what goes in next. `keeps_bytes`
  // says whether the old members must be copied as they stand or the archive is written anew.
  const struct {
    const char* name;
    std::function<bool(const QString&)> make;
    QStringList added;
    bool keeps_bytes;
  } cases[] = {
      {"ours, new member",
       [&](const QString& zip) {
         return builtin()->add({zip, {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
             .ok();
       },
       {path("more/NOTE.TXT")}, true},
      {"zip with a comment",
       [&](const QString& zip) {
         QProcess p;
         p.setWorkingDirectory(path("src"));
         // zip reads the archive comment from its standard input because of -z. The path is passed
         // as $0 after the script, so the shell does not have to quote it.
         p.start("sh", {"-c", "echo 'made elsewhere' | zip -q -z -9 \"$0\" A.DBF B.FPT", zip});
         return p.waitForFinished() && p.exitCode() == 0;
       },
       {path("more/NOTE.TXT")}, true},
      {"ours, a member replaced",
       [&](const QString& zip) {
         return builtin()->add({zip, {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
             .ok();
       },
       {path("more/NOTE.TXT"), path("more/a.dbf")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The position in the table (0, 1, 2) names the archive and the output directory, which keeps
    // the cases apart.
    const QString zip = path(QStringLiteral("out/%1.zip").arg(&c - cases));
    QDir().mkpath(path("out"));
    ASSERT_TRUE(c.make(zip));
    const QByteArray before = read_all(zip);
    ASSERT_TRUE(builtin()->add({zip, c.added, false, StoredPaths::Relative, {}, {}}, {}).ok());
    const QByteArray after = read_all(zip);
    // The old members' bytes lead the new archive unchanged, up to the old central directory.
    const QByteArray members = before.left(before.indexOf(QByteArray("PK\x01\x02", 4)));
    EXPECT_EQ(after.startsWith(members), c.keeps_bytes);
    EXPECT_EQ(run("unzip", {"-tq", zip}), 0);
    const QString back = path(QStringLiteral("back%1").arg(&c - cases));
    ASSERT_TRUE(builtin()->extract({zip, back, {}, true}, {}).ok());
    std::map<QString, QByteArray> expected = {{"A.DBF", read_all(path("src/A.DBF"))},
                                              {"B.FPT", "memo"},
                                              {"NOTE.TXT", "note"}};
    // Only the replacing case adds two files. There the member takes the new spelling along with
    // the new content: a.dbf appears and A.DBF is gone.
    if (c.added.size() > 1) {
      expected.erase("A.DBF");
      expected["a.dbf"] = "replaced";
    }
    EXPECT_EQ(tree(back), expected);
  }
}

TEST_F(ArchiverFixture, ReplacesExistingFilesInAnyLetterCaseOrKeepsThem) {
  write_file(path("src/NONCONF.DBF"), "new");
  ASSERT_TRUE(
      builtin()
          ->add({path("a.zip"), {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
          .ok());
  write_file(path("t/nonconf.dbf"), "old");
  // Without overwriting, the file on disk wins although its case differs, and NONCONF.DBF must not
  // appear beside it. The second run replaces the content but keeps the spelling nonconf.dbf.
  ASSERT_TRUE(builtin()->extract({path("a.zip"), path("t"), {}, false}, {}).ok());
  EXPECT_EQ(tree(path("t")), (std::map<QString, QByteArray>{{"nonconf.dbf", "old"}}));
  ASSERT_TRUE(builtin()->extract({path("a.zip"), path("t"), {}, true}, {}).ok());
  EXPECT_EQ(tree(path("t")), (std::map<QString, QByteArray>{{"nonconf.dbf", "new"}}));
}

// --- moving the staged files into the target -------------------------------------------------

class StagedInstall : public ArchiverFixture {
 protected:
  // Covers each kind of move: A.DBF and c.dbf meet files of the same name in another letter case,
  // B.DBF is new, and SUB/D.DBF needs a directory that the target does not have yet.
  void SetUp() override {
    write_file(path("staging/A.DBF"), "new a");
    write_file(path("staging/B.DBF"), "new b");
    write_file(path("staging/c.dbf"), "new c");
    write_file(path("staging/SUB/D.DBF"), "new d");
    write_file(path("target/a.dbf"), "old a");
    write_file(path("target/C.DBF"), "old c");
  }
  const std::map<QString, QByteArray> before_{{"a.dbf", "old a"}, {"C.DBF", "old c"}};
};

TEST_F(StagedInstall, ReplacesInPlaceAndLeavesNothingAside) {
  int renames = 0;
  // The last argument does the renaming in place of the default, which lets the tests count the
  // moves or make a chosen one fail.
  const ArchiverResult r = install_staged(
      path("staging"), path("target"), true, [&](const QString& from, const QString& to) {
        ++renames;
        return ::rename(QFile::encodeName(from), QFile::encodeName(to)) == 0;
      });
  ASSERT_TRUE(r.ok()) << qPrintable(r.message);
  EXPECT_EQ(renames, 6);  // two files moved aside, four moved in
  // Replaced files keep the target's spelling: a.dbf and C.DBF stay so, although staging had A.DBF
  // and c.dbf. A file left aside would show up as an extra entry.
  EXPECT_EQ(tree(path("target")), (std::map<QString, QByteArray>{{"a.dbf", "new a"},
                                                                 {"B.DBF", "new b"},
                                                                 {"C.DBF", "new c"},
                                                                 {"SUB/", {}},
                                                                 {"SUB/D.DBF", "new d"}}));
}

// Whichever move fails, the files moved before it go back and the replaced ones return.
TEST_F(StagedInstall, AFailedMoveAtAnyPointLeavesTheTargetAsItWas) {
  // The successful run takes six moves, so 0 to 5 fails each of them once. A change in the number
  // of moves has to be followed here, or some points go untested.
  for (int failing = 0; failing < 6; ++failing) {
    // Puts back the staged files that the round before may have moved away.
    SetUp();
    int call = 0;
    const ArchiverResult r = install_staged(
        path("staging"), path("target"), true, [&](const QString& from, const QString& to) {
          // Fails one call only. Later calls go through, including any made to undo the work.
          // errno is set because a real rename leaves its reason there.
          if (call++ == failing) {
            errno = EIO;
            return false;
          }
          return ::rename(QFile::encodeName(from), QFile::encodeName(to)) == 0;
        });
    EXPECT_FALSE(r.ok()) << failing;
    EXPECT_TRUE(r.message.contains("Nothing has been extracted")) << qPrintable(r.message);
    // Comparing the whole tree also rules out a leftover SUB directory and files still lying under
    // a temporary name.
    EXPECT_EQ(tree(path("target")), before_) << "failing move " << failing;
  }
}

// Installing lists each directory once: 100,000 files in one directory go in within a minute.
TEST_F(ArchiverFixture, AHundredThousandFilesInOneDirectoryInstallQuickly) {
  QDir().mkpath(path("staging/DOCS"));
  for (int i = 0; i < 100000; ++i) {
    QFile f(path("staging/DOCS/F%1.DOC").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Both the directory and the file differ from the staged DOCS/F7.DOC in letter case, so the
  // lookup that ignores case is part of what is timed.
  write_file(path("target/docs/f7.doc"), "old");
  // Started after the files are made, so only the installing is measured.
  QElapsedTimer clock;
  clock.start();
  const ArchiverResult r = install_staged(path("staging"), path("target"), true);
  const qint64 ms = clock.elapsed();
  ASSERT_TRUE(r.ok()) << qPrintable(r.message);
  std::printf("100000 files installed in %lld ms\n", static_cast<long long>(ms));
  EXPECT_LT(ms, 60000);  // the promise, and a guard against the old quadratic walk
  // The old f7.doc is replaced and not joined by a second F7.DOC, so the count stays at 100,000
  // plus the two dot entries. The staged files are empty, hence the empty content below.
  EXPECT_EQ(QDir(path("target/docs")).count(), 100000 + 2u);      // with . and ..
  EXPECT_EQ(read_all(path("target/docs/f7.doc")), QByteArray());  // replaced, in its own case
}

// An extraction killed in the middle of moving its files into the target is taken back by the
// next extraction into that target: the old files return, no new file and no debris stays.
TEST_F(ArchiverFixture, AnInstallKilledHalfwayIsTakenBackByTheNextRun) {
  constexpr int kFiles = 20000;
  std::map<QString, QByteArray> before;
  // Every hundredth name exists beforehand, 200 old files in all. The install therefore both
  // replaces files and adds new ones, and the undoing has to handle both.
  for (int i = 0; i < kFiles; i += 100) {
    write_file(path("target/F%1.DBF").arg(i), "old");
    before[QStringLiteral("F%1.DBF").arg(i)] = "old";
  }
  bool killed_halfway = false;
  // Whether the kill lands in the middle depends on timing, so up to five attempts are made.
  for (int attempt = 0; attempt < 5 && !killed_halfway; ++attempt) {
    // The extraction runs in a child so that it can be killed like a crashed program. The child
    // leaves through _exit, which skips destructors and exit handlers and so keeps it from
    // removing the parent's temporary directory.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The callback fills the staging directory itself, so the archive named here is not needed
      // and does not have to exist.
      const ArchiverResult r = extract_through_staging(
          {path("unused.zip"), path("target"), {}, true}, [&](const QString& staging) {
            for (int i = 0; i < kFiles; ++i) {
              QFile f(staging + QStringLiteral("/F%1.DBF").arg(i));
              if (!f.open(QIODevice::WriteOnly) || f.write("new") != 3)
                return ArchiverResult::failed("cannot stage");
            }
            return ArchiverResult::done();
          });
      ::_exit(r.ok() ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    // Killed once some, but not all, of the new files are in place.
    for (int waited = 0; waited < 60000; ++waited) {
      const int in_place = int(QDir(path("target")).entryList({"F*.DBF"}, QDir::Files).size());
      // 200 of the names were there before the start, so more than 250 means that at least 50 new
      // files have arrived.
      if (in_place > int(before.size()) + 50) {
        ::kill(pid, SIGKILL);
        // All 20,000 names in place would mean the moving was over. Fewer show that it was caught
        // on the way.
        killed_halfway = in_place < kFiles;
        break;
      }
      ::usleep(200);
    }
    // Waits until the child is really gone, so nothing writes to the target while it is checked or
    // rebuilt.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!killed_halfway) {  // it finished first: start again from the old files
      QDir(path("target")).removeRecursively();
      for (const auto& [name, data] : before) write_file(path("target/") + name, data);
    }
  }
  ASSERT_TRUE(killed_halfway);
  // The next archive has no name in common with the interrupted one. The old files can thus return
  // only by undoing, not by being extracted again.
  write_file(path("src/NEXT.DBF"), "next");
  ASSERT_TRUE(
      builtin()
          ->add({path("next.zip"), {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
          .ok());
  ASSERT_TRUE(builtin()->extract({path("next.zip"), path("target"), {}, true}, {}).ok());
  std::map<QString, QByteArray> expected = before;
  expected["NEXT.DBF"] = "next";
  EXPECT_EQ(tree(path("target")), expected);
}

TEST_F(ArchiverFixture, AMemberThatCollidesWithADirectoryUndoesTheWholeExtraction) {
  write_file(path("src/A.DBF"), "new a");
  write_file(path("src/B.DBF"), "new b");
  write_file(path("src/C.DBF"), "new c");
  ASSERT_TRUE(
      builtin()
          ->add({path("a.zip"), {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
          .ok());
  write_file(path("t/A.DBF"), "old a");
  // b.dbf is a directory here, while the archive has a file B.DBF. The names meet only when case
  // is ignored, and a directory must not be replaced by a file. A.DBF could be installed without
  // trouble, so its old content shows that the whole job was undone.
  write_file(path("t/b.dbf/KEEP.TXT"), "keep");
  const auto before = tree(path("t"));
  const ArchiverResult r = builtin()->extract({path("a.zip"), path("t"), {}, true}, {});
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.message.contains("a directory of that name exists")) << qPrintable(r.message);
  EXPECT_EQ(tree(path("t")), before);
}

// --- reading what WinRAR and RAR made --------------------------------------------------------

// unar extracts the reference copy; each archive in a directory of its own (unar groups
// similarly named files into volume sets).
std::map<QString, QByteArray> unar_reference(const QString& archive, const QTemporaryDir& work) {
  const QString src = work.filePath("ref-src");
  QDir().mkpath(src);
  // Links all volumes of a set, so unar finds the later parts beside the first without the samples
  // being copied.
  for (const QString& v : archive_volumes(archive))
    QFile::link(v, src + u'/' + QFileInfo(v).fileName());
  const QString out = work.filePath("ref-out");
  // -D keeps unar from adding a directory of its own around the files, which would make every name
  // differ from ours.
  EXPECT_EQ(run("unar", {"-q", "-D", "-o", out, src + u'/' + QFileInfo(archive).fileName()}), 0);
  return tree(out);
}

class RealRar : public ArchiverFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealRar, ExtractsByteForByteLikeTheReference) {
  const QString archive = kTestData + QString::fromLatin1(GetParam());
  const ArchiverResult r = builtin()->extract({archive, path("ours"), {}, true}, {});
  ASSERT_TRUE(r.ok()) << qPrintable(r.message);
  auto ours = tree(path("ours"));
  // Two empty trees would compare equal, so the archive has to yield something first.
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(ours, unar_reference(archive, dir_));
}

INSTANTIATE_TEST_SUITE_P(
    Archiver, RealRar,
    ::testing::Values("test_read_format_rar_windows.rar", "test_read_format_rar_filter.rar",
                      "test_read_format_rar4_solid.rar", "test_read_format_rar2_v20.rar",
                      "test_read_format_rar_subblock.rar",
                      "test_read_format_rar_multi_lzss_blocks.rar", "test_read_format_rar_sfx.exe",
                      "test_read_format_rar5_stored.rar", "test_read_format_rar5_compressed.rar",
                      "test_read_format_rar5_multiple_files.rar", "test_read_format_rar5_win32.rar",
                      "test_read_format_rar5_fileattr.rar", "test_read_format_rar5_arm.rar",
                      "test_read_format_rar5_multiarchive.part01.rar"),
    [](const auto& info) {
      // Makes a test name from the file name: the part before the first dot without the 17
      // characters of "test_read_format_". "test_read_format_rar5_win32.rar" becomes "rar5_win32".
      // The dots have to go because a test name may not contain them.
      QString n = QString::fromLatin1(info.param).section(u'.', 0, 0).mid(17);
      return n.toStdString();
    });

// RAR 5 solid archives unar cannot read; their members must come out with the listed sizes.
TEST_F(ArchiverFixture, Rar5SolidArchivesAndVolumeSetsAreRead) {
  for (const char* name :
       {"test_read_format_rar5_solid.rar", "test_read_format_rar5_multiple_files_solid.rar",
        "test_read_format_rar5_multiarchive_solid.part01.rar",
        "test_read_format_rar5_blake2.rar"}) {
    const QString archive = kTestData + QString::fromLatin1(name);
    QString error;
    const auto members = builtin()->list(archive, &error);
    ASSERT_TRUE(members) << name << qPrintable(error);
    // Each archive gets a directory named after it, so files of one cannot satisfy the size check
    // of another.
    const QString target = path(QString::fromLatin1(name));
    const ArchiverResult r = builtin()->extract({archive, target, {}, true}, {});
    ASSERT_TRUE(r.ok()) << name << qPrintable(r.message);
    for (const ArchiveMember& m : *members)
      if (!m.directory) {
        EXPECT_EQ(QFileInfo(target + u'/' + m.name).size(), m.size) << name << qPrintable(m.name);
      }
  }
}

// --- what must never be extracted ------------------------------------------------------------

struct Refusal {
  const char* what;
  std::vector<test::ZipMember> members;  // a fixture ZIP, or empty and `rar` below
  const char* rar;
  // Names the particular reason. That nothing has been extracted is checked for every case in the
  // test itself.
  const char* message_part;
};

class Refusals : public ArchiverFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, RefuseTheWholeArchiveAndLeaveTheTargetAsItWas) {
  QString archive = kTestData + QString::fromLatin1(GetParam().rar);
  // Cases with members are written as a ZIP here. The others have an empty list and use the sample
  // named in `rar`.
  if (!GetParam().members.empty()) {
    archive = path("in/bad.zip");
    QDir().mkpath(path("in"));
    ASSERT_TRUE(test::write_zip_fixture(archive, GetParam().members));
  }
  // Kept to show that a refusal leaves the archive as it was, besides leaving the target alone.
  const QByteArray before = read_all(archive);
  write_file(path("target/KEEP.DBF"), "keep");
  const ArchiverResult r = builtin()->extract({archive, path("target"), {}, true}, {});
  EXPECT_FALSE(r.ok()) << GetParam().what;
  EXPECT_TRUE(r.message.contains(QString::fromLatin1(GetParam().message_part)))
      << qPrintable(r.message);
  EXPECT_TRUE(r.message.contains("nothing has been extracted")) << qPrintable(r.message);
  EXPECT_EQ(tree(path("target")), (std::map<QString, QByteArray>{{"KEEP.DBF", "keep"}}));
  // "../evil.txt" counted from target/ would land here, directly in the temporary directory, where
  // the tree of the target would not show it.
  EXPECT_FALSE(QFile::exists(dir_.filePath("evil.txt")));
  EXPECT_EQ(read_all(archive), before);
}

// Several cases put a harmless ok.txt before the bad member, so extracting the good part first
// would be noticed. "a/../../evil.txt" goes down one level and up two, which ends above the
// target. dir/a.txt and DIR/A.TXT count as two members of one name, because files are matched
// without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Archiver, Refusals,
    ::testing::Values(
        Refusal{"parent directory", {{"ok.txt", "a"}, {"../evil.txt", "x"}}, "", "unsafe name"},
        Refusal{"deep parent", {{"a/../../evil.txt", "x"}}, "", "unsafe name"},
        Refusal{"absolute", {{"/tmp/evil.txt", "x"}}, "", "unsafe name"},
        Refusal{"drive letter", {{"C:/evil.txt", "x"}}, "", "unsafe name"},
        Refusal{"backslashes", {{"..\\evil.txt", "x"}}, "", "unsafe name"},
        Refusal{"link", {{"ok.txt", "a"}, {"link", "/etc/passwd", true}}, "", "link"},
        Refusal{"control character", {{"ok\x1b[31m.txt", "a"}}, "", "control character"},
        Refusal{"newline", {{"a\nb.txt", "a"}}, "", "control character"},
        Refusal{"exact duplicate", {{"A.TXT", "a"}, {"A.TXT", "b"}}, "", "two members"},
        Refusal{"duplicate in another case",
                {{"dir/a.txt", "a"}, {"DIR/A.TXT", "b"}},
                "",
                "two members"},
        Refusal{"RAR 4 link", {}, "test_read_format_rar.rar", "link"},
        Refusal{"RAR 4 volume set with a link",
                {},
                "test_read_format_rar_multivolume.part0001.rar",
                "link"},
        Refusal{"RAR 5 link", {}, "test_read_format_rar5_symlink.rar", "link"},
        Refusal{"RAR 5 hard link", {}, "test_read_format_rar5_hardlink.rar", "link"},
        Refusal{"RAR 4 password", {}, "test_read_format_rar4_encrypted.rar", "password"},
        Refusal{"RAR 5 password", {}, "test_read_format_rar5_encrypted.rar", "password"},
        Refusal{"invalid RAR 5",
                {},
                "test_read_format_rar5_different_window_size.rar",
                "cannot be read"}));

TEST_F(ArchiverFixture, DamagedArchivesLeaveNothingBehind) {
  write_file(path("src/BIG.DBF"), QByteArray("record ").repeated(200000));
  write_file(path("src/SMALL.DBF"), "small");
  ASSERT_TRUE(
      builtin()
          ->add({path("good.zip"), {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
          .ok());
  const QByteArray good = read_all(path("good.zip"));
  // The first half only: the central directory at the end of a ZIP is lost, and with it the list
  // of members.
  write_file(path("truncated.zip"), good.left(good.size() / 2));
  QByteArray flipped = test::zip_bytes({{"A.TXT", "hello world"}});
  // The local header takes 30 bytes and the name A.TXT 5, so this is the fourth byte of "hello
  // world". Flipping 0x20 turns its "l" into "L", which leaves all sizes right and only the
  // checksum wrong.
  flipped[30 + 5 + 3] ^= 0x20;  // a byte of the stored data: the checksum no longer fits
  write_file(path("crc.zip"), flipped);
  write_file(path("garbage.zip"), QByteArray(4000, 'g'));
  for (const char* name : {"truncated.zip", "crc.zip", "garbage.zip"}) {
    const ArchiverResult r = builtin()->extract({path(name), path("target"), {}, true}, {});
    EXPECT_FALSE(r.ok()) << name;
    EXPECT_FALSE(r.message.isEmpty());
    // The target did not exist before, so even an empty directory counts as something left behind.
    EXPECT_FALSE(QFile::exists(path("target"))) << name;
  }
}

TEST_F(ArchiverFixture, ArchiveBombIsStoppedAtTheLimit) {
  // 64 MiB of zeros pack into a small archive, so its size on disk gives no hint of what it
  // unpacks to. The limit of 8 MiB set below is reached after an eighth of the data.
  write_file(path("src/ZEROS.DBF"), QByteArray(64 << 20, '\0'));
  ASSERT_TRUE(
      builtin()
          ->add({path("bomb.zip"), {path("src/*.*")}, false, StoredPaths::Relative, {}, {}}, {})
          .ok());
  ArchiverConfig c = config();
  c.max_bytes = 8 << 20;
  for (const QString& helper :
       {c.helper, QStringLiteral("/nonexistent")}) {  // sandboxed and in-process
    // With no helper at this path the archiver reads in its own process. The limit has to hold
    // there too, with the same message.
    c.helper = helper;
    BuiltinArchiver archiver(c);
    const ArchiverResult r = archiver.extract({path("bomb.zip"), path("target"), {}, true}, {});
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.contains("more than 8 MB")) << qPrintable(r.message);
    EXPECT_FALSE(QFile::exists(path("target")));
  }
}

// Five members that declare 1,000 bytes each and hold 256 MB of zeros: refused at the first
// block beyond the declaration, sandboxed and in-process, in moments and without leftovers.
TEST_F(ArchiverFixture, MembersLyingAboutTheirSizeAreStoppedAtOnce) {
  const QByteArray zlib = qCompress(QByteArray(256 << 20, '\0'), 9);
  // qCompress puts a 4-byte length before the zlib stream, which itself has a 2-byte header and a
  // 4-byte checksum at the end. A ZIP member holds only the deflate data between them, so 6 bytes
  // go at the front and 4 at the back.
  const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);  // raw deflate
  std::vector<test::ZipMember> members;
  for (int i = 0; i < 5; ++i)
    members.push_back({"Z" + QByteArray::number(i) + ".DBF", deflate, false, false, true, 1000});
  ASSERT_TRUE(test::write_zip_fixture(path("lying.zip"), members));
  ArchiverConfig c = config();
  // Both ways of reading have to stop by themselves: max_bytes is left at its default, so the
  // refusal must come from the declared size.
  for (const QString& helper : {c.helper, QStringLiteral("/nonexistent")}) {
    c.helper = helper;
    BuiltinArchiver archiver(c);
    QElapsedTimer clock;
    clock.start();
    const ArchiverResult r = archiver.extract({path("lying.zip"), path("target"), {}, true}, {});
    EXPECT_LT(clock.elapsed(), 30000) << qPrintable(helper);  // a guard against hangs
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message.contains("larger than it declares")) << qPrintable(r.message);
    EXPECT_FALSE(QFile::exists(path("target"))) << qPrintable(helper);
  }
}

TEST_F(ArchiverFixture, HelperThatHangsIsStoppedInTime) {
  write_file(path("hang.sh"), "#!/bin/sh\nsleep 30\n");
  // write_file makes an ordinary file, and the script has to be executable before it can be
  // started as the helper.
  QFile::setPermissions(path("hang.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  write_file(path("a.zip"), test::zip_bytes({{"A.TXT", "a"}}));
  ArchiverConfig c = config();
  c.helper = path("hang.sh");
  // Half a second against a script that sleeps for 30, so the result can only come from the time
  // limit.
  c.time_limit_ms = 500;
  BuiltinArchiver archiver(c);
  const ArchiverResult r = archiver.extract({path("a.zip"), path("target"), {}, true}, {});
  // A state of its own, so callers can tell a reader that ran out of time from an archive that is
  // bad.
  EXPECT_EQ(r.state, ArchiverResult::State::TimedOut);
  EXPECT_TRUE(r.message.contains("could not be read within")) << qPrintable(r.message);
  EXPECT_FALSE(QFile::exists(path("target")));
}

// --- names from Windows ----------------------------------------------------------------------

TEST_F(ArchiverFixture, Cp866And1251NamesComeOutRight) {
  // The three raw names carry no mark of their code page, and both pages occur in one archive, so
  // the choice has to be made for each name. The byte 0xE0 shows why: it is "р" in code page 866
  // and "а" in 1251, and both readings are needed here.
  const QByteArray cp866("\x8f\x90\x88\x8a\x80\x87.DOC");  // ПРИКАЗ.DOC as WinRAR/ZIP store it
  const QByteArray cp1251(
      "\xcf\xf0\xe8\xea\xe0\xe7 \xb9\x31.doc");  // Приказ №1.doc in the ANSI page
  const QByteArray cp866_lower("\xaf\xe0\xa8\xaa\xa0\xa7_2.doc");  // приказ_2.doc
  // The last member sets the flag for a UTF-8 name, so its bytes must be taken as they are and not
  // guessed at. The digits in the contents tie each decoded name to its own member.
  ASSERT_TRUE(test::write_zip_fixture(
      path("w.zip"),
      {{cp866, "1"}, {cp1251, "2"}, {cp866_lower, "3"}, {"Акт.txt", "4", false, true}}));
  ASSERT_TRUE(builtin()->extract({path("w.zip"), path("t"), {}, true}, {}).ok());
  EXPECT_EQ(
      tree(path("t")),
      (std::map<QString, QByteArray>{
          {"ПРИКАЗ.DOC", "1"}, {"Приказ №1.doc", "2"}, {"приказ_2.doc", "3"}, {"Акт.txt", "4"}}));
}

}  // namespace
}  // namespace ism
