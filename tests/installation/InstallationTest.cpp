/*
 * Runs Installation::create() in a temporary directory and judges the result through the program's
 * own readers: the settings file, init_public(), ok_path(), the catalogue's opener and the
 * separate ismdb tool. The fixture supplies options that are enough for a successful run, and
 * tests change one of them to reach a refusal, a forced repeat or a ship's layout. The last test
 * goes through the offer, which asks the user first and then makes the installation.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "data/Catalogue.h"
#include "data/DataEnv.h"
#include "data/Opener.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "installation/InitPublic.h"
#include "installation/Installation.h"
#include "installation/InstallationPictures.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Runs the engine's table shell on a file; its exit status and output.
std::pair<int, QString> ismdb(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ISM_BINARY_DIR "/tools/ismdb"), args);
  // waitForFinished() is also false when the tool could not be started. The status -1 fails the
  // caller's comparison with 0 in both cases.
  if (!p.waitForFinished(60000)) return {-1, QStringLiteral("ismdb did not finish")};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Every table file below dir.
QStringList tables_below(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, {QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  return out;
}

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Root and password are enough for create() to succeed. Calls with the same sub name the same
  // root within a test, which the repeated run relies on.
  InstallationOptions options(const QString& sub = QStringLiteral("ism")) {
    InstallationOptions o;
    o.root = dir_.filePath(sub);
    o.admin_password = QStringLiteral("secret");
    return o;
  }

  QTemporaryDir dir_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2026, 5, 14), QTime(10, 0))};
};

TEST_F(InstallationTest, MakesTheLayoutTheSettingsAndAUsableInstallation) {
  Installation inst(prompter_, clock_);
  const auto st = inst.create(options());
  ASSERT_TRUE(st.ok()) << st.error().message;
  const QString root = dir_.filePath(QStringLiteral("ism"));

  for (const char* sub :
       {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL", "new_year", "PICT", "RECOVERY", "CLASS",
        "TMP", "MAIL/IMPORT", "MAIL/EXPORT", "MAIL/ARCHIVES", "MAIL/INITFILE", "MAIL/RUKOVOD"})
    EXPECT_TRUE(QDir(QDir(root).filePath(QString::fromLatin1(sub))).exists()) << sub;
  // A QImage is null when the file is missing and also when it cannot be decoded, so this tests
  // presence and contents together.
  for (const QString& pic : InstallationPictures::picture_names())
    EXPECT_FALSE(QImage(QDir(root).filePath(QStringLiteral("PICT/") + pic)).isNull())
        << pic.toStdString();
  EXPECT_FALSE(QImage(QDir(root).filePath(QStringLiteral("zzz.gif"))).isNull());

  // The settings file names the installation, and the program accepts its directories.
  Globals g;
  // Fresh globals are filled from the file, so the checks see what was written and not what inst
  // still holds in memory.
  ASSERT_TRUE(read_settings_file(inst.settings_path(), g).file_found);
  EXPECT_EQ(trim_right(g.SPR_soft), root);
  EXPECT_EQ(trim_right(g.SPR_klas), QDir(root).filePath(QStringLiteral("CLASS")));
  // ok_path() comes after init_public(), which derives the directory globals from the settings
  // just read.
  init_public(g, prompter_, clock_);
  EXPECT_TRUE(ok_path(g, prompter_));
}

// Every table the catalogue names exists with its tags, and the engine's shell finds no
// damage in any table made.
TEST_F(InstallationTest, EveryTableOfTheCatalogueOpensWithItsTagsAndChecksClean) {
  Installation inst(prompter_, clock_);
  ASSERT_TRUE(inst.create(options()).ok());
  Globals& g = inst.globals();
  Workspace ws;
  Pause pause;
  DataEnv env{g, ws, prompter_, clock_, pause};

  // Opens one table by its catalogue name, compares its tags in order but without regard to case,
  // and closes it again. A fatal failure leaves just this lambda, so the loops below go on with
  // the next table.
  auto check = [&](const CatalogueEntry& e, const QString& year_path) {
    OpenArgs args;
    args.year_path = year_path;
    const QString alias = opn_basa(env, e.name, args);
    // An empty alias means that the table did not open; find() below needs a real one.
    ASSERT_FALSE(alias.isEmpty()) << e.name.toStdString();
    QStringList expected;
    for (const TagDef& t : e.tags) expected << t.name.toUpper();
    QStringList tags = ws.find(alias)->tags();
    for (QString& t : tags) t = t.toUpper();
    EXPECT_EQ(tags, expected) << e.name.toStdString();
    ws.close(alias);
  };
  for (const CatalogueEntry& e : catalogue::entries()) {
    // Tables of these two kinds are opened without a base or a year. The others repeat per base,
    // section or year and are visited in the loops below.
    if (e.dir == DirKind::Klas || e.dir == DirKind::User) check(e, {});
  }
  for (int base = 1; base <= 5; ++base) {
    // dir_bas selects the base in which HEAD, DOCUM and TEMPLAT are looked up, so it is set before
    // each round of checks.
    g.dir_bas = g.base_dir(base);
    check(*catalogue::find(QStringLiteral("HEAD")), {});
    const int sections = static_cast<int>(g.section_table(base).size());
    for (int s = 1; s <= sections; ++s) {
      // The first section's tables carry no number: DOCUM, DOCUM2, DOCUM3 and so on, up to DOCUM10
      // in a base with ten sections.
      const QString n = s == 1 ? QString() : QString::number(s);
      check(*catalogue::find(QStringLiteral("DOCUM") + n), {});
      check(*catalogue::find(QStringLiteral("TEMPLAT") + n), {});
    }
  }
  for (const char* name : {"USERDOCS", "USERBMP", "USERJOUR"})
    check(*catalogue::find(QString::fromLatin1(name)), QStringLiteral("new_year"));
  // Every alias opened by check() must have been closed again.
  EXPECT_EQ(ws.open_count(), 0);

  const QStringList tables = tables_below(dir_.filePath(QStringLiteral("ism")));
  // Two tables for each of 6 + 6 + 5 + 7 + 10 sections already make 68. Without a lower limit, an
  // empty list would let the loop below pass without checking anything.
  EXPECT_GE(tables.size(), 60);
  for (const QString& t : tables) {
    const auto [status, out] = ismdb({QStringLiteral("check"), t});
    EXPECT_EQ(status, 0) << t.toStdString() << ": " << out.toStdString();
  }
}

TEST_F(InstallationTest, ARepeatedRunRefusesUnlessForced) {
  Installation inst(prompter_, clock_);
  ASSERT_TRUE(inst.create(options()).ok());
  // The root is now filled by the first run, so the same options are refused with Exists.
  const auto again = inst.create(options());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind, xbase::ErrorKind::Exists);

  auto forced = options();
  // With force set, create() accepts the filled root that it refused just above.
  forced.force = true;
  const auto st = inst.create(forced);
  ASSERT_TRUE(st.ok()) << st.error().message;
}

TEST_F(InstallationTest, RefusesAnAdministratorWithoutPassword) {
  auto o = options();
  // A password of blanks counts as none.
  o.admin_password = QStringLiteral("   ");
  Installation inst(prompter_, clock_);
  const auto st = inst.create(o);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind, xbase::ErrorKind::Invalid);
  // The refusal may leave no root at all or an empty one, but no files in it.
  EXPECT_FALSE(QDir(o.root).exists() && !Installation::is_empty_dir(o.root));
}

TEST_F(InstallationTest, OnBoardTheReferencesLiveInTheVesselDirectory) {
  auto o = options();
  o.ship = QStringLiteral("Капитан Воронин");
  Installation inst(prompter_, clock_);
  ASSERT_TRUE(inst.create(o).ok());
  // On board the settings file has this name; the offer below, made ashore, leaves rada.mem.
  EXPECT_TRUE(inst.settings_path().endsWith(QLatin1String("rud_ized.mem")));
  const QString klas = dir_.filePath(QStringLiteral("ism/VES_DATA/CLASS"));
  EXPECT_EQ(trim_right(inst.globals().SPR_klas), klas);
  EXPECT_TRUE(file_exists(QDir(klas).filePath(QStringLiteral("shipfile.dbf"))));
  // The ship's name is stored in capitals in SPR_city, the setting from which init_public() builds
  // the program name on board.
  EXPECT_EQ(trim_right(inst.globals().SPR_city), QStringLiteral("КАПИТАН ВОРОНИН"));
}

}  // namespace
}  // namespace ism

#include "installation/InstallationOffer.h"

namespace ism {
namespace {

TEST_F(InstallationTest, TheOfferMakesAnEmptyInstallationOrNothing) {
  const QString root = dir_.filePath(QStringLiteral("offered"));
  // Cancel declines the offer and must leave the root without files, so that the same root can be
  // offered again below.
  prompter_.answer(Button::Cancel);
  EXPECT_EQ(offer_new_installation(root, prompter_, clock_), OfferOutcome::Declined);
  EXPECT_TRUE(Installation::is_empty_dir(root));

  // No, unlike Cancel, does not decline: the name and the password are asked next and the
  // installation is made.
  prompter_.answer(Button::No);
  prompter_.answer_text(QStringLiteral("chief"));
  prompter_.answer_text(QStringLiteral("secret"));
  EXPECT_EQ(offer_new_installation(root, prompter_, clock_), OfferOutcome::Created);
  EXPECT_TRUE(file_exists(QDir(root).filePath(QStringLiteral("rada.mem"))));

  // An installation is there now: nothing more is asked.
  const auto asked = prompter_.shown().size();
  // No answers are queued for this call; the unchanged count of boxes shows that it did not ask.
  EXPECT_EQ(offer_new_installation(root, prompter_, clock_), OfferOutcome::NotOffered);
  EXPECT_EQ(prompter_.shown().size(), asked);
}

}  // namespace
}  // namespace ism
