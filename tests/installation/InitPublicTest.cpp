/*
 * Tests init_public(), which fills the globals at start-up and makes the working directories, and
 * ok_path(), which decides whether the program's directories are usable. Tests start from the
 * settings of a new installation below a temporary root, change a few inputs, and look at the
 * globals, the disk and the prompter's record. Several call init() twice, because some globals are
 * fixed by the first call while the directory names are derived again by later ones. The ok_path()
 * tests lay out the files themselves and do not call init().
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "installation/InitPublic.h"
#include "platform/ProgramExit.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Settings.h"
#include "settings/TestFiles.h"

namespace ism {
namespace {

using test::read_file;
using test::write_file;

class InitPublicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so no test works with an
    // unusable directory.
    ASSERT_TRUE(tmp_.isValid());
    root_ = tmp_.path() + "/ism";
    settings_new_installation(g_, root_);
    g_.comp_name = "RADA";
  }
  void init() { init_public(g_, prompter_, clock_); }

  QTemporaryDir tmp_;
  QString root_;
  Globals g_;
  ScriptedPrompter prompter_;
  // The expected year 2024 comes from this date, not from the machine's clock.
  FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
};

TEST_F(InitPublicTest, FirstCallSetsTheOnceGlobals) {
  init();
  EXPECT_TRUE(g_.public_initialised);
  EXPECT_EQ(g_.prg_name, "ISM");
  EXPECT_EQ(g_.strend, "\r\n");
  EXPECT_EQ(g_.cur_year, "2024");
  EXPECT_EQ(g_.cur_year_fixt, "2024");
  EXPECT_EQ(g_.nUsr_manager, 6);
  EXPECT_EQ(g_.nUsr_admin, 7);
  // The name holds the first three letters of comp_name: RADA from SetUp() gives korv_RAD.mem.
  EXPECT_TRUE(g_.home_mem.endsWith("/korv_RAD.mem"));

  // The documents window replaces cur_year; a later call leaves it and the year alone.
  g_.cur_year = "BR_00001";
  // The year has to move on, or an unchanged cur_year_fixt would prove nothing about the second
  // call.
  clock_.set(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
  init();
  EXPECT_EQ(g_.cur_year, "BR_00001");
  EXPECT_EQ(g_.cur_year_fixt, "2024");
}

TEST_F(InitPublicTest, DerivesTheDirectoryGlobals) {
  init();
  // The directory names are copied when the array is built, so init() must come before it. dir_bas
  // starts out equal to dir_bas1.
  struct Case {
    QString actual;
    const char* expected;
  } cases[] = {
      {g_.dir_bas1, "/COMPANY"},
      {g_.dir_bas2, "/IMO"},
      {g_.dir_bas3, "/SCHEMA"},
      {g_.dir_bas4, "/OFFICE"},
      {g_.dir_bas5, "/VESSEL"},
      {g_.dir_bas, "/COMPANY"},
      {g_.SPR_pict, "/PICT"},
      {g_.dir_tmp, "/TMP"},
      {g_.dir_mail_in, "/MAIL/IMPORT"},
      {g_.dir_export, "/MAIL/EXPORT"},
      {g_.dir_mail_archives, "/MAIL/ARCHIVES"},
      {g_.dir_mail_init, "/MAIL/INITFILE"},
      {g_.dir_mail_rukovod, "/MAIL/RUKOVOD"},
      {g_.dir_recovery, "/RECOVERY"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, root_ + c.expected);
  EXPECT_EQ(g_.base_dir(5), g_.dir_bas5);
  // Bases are numbered 1 to 5; a number past the end gives an empty name.
  EXPECT_EQ(g_.base_dir(6), "");
}

// A start killed inside DIRMAKE left "test.txt" in a directory; the next start removes it (and
// only a file that holds what DIRMAKE writes).
TEST_F(InitPublicTest, TheTestFileOfAKilledStartIsRemoved) {
  // The first call fills the directory globals that the paths below are made from; the second does
  // the removal.
  init();
  write_file(g_.dir_tmp + "/test.txt", "MAKE DIRECTORY TEST");
  write_file(g_.dir_mail_in + "/test.txt", "MAKE DIRECTORY TEST");
  write_file(g_.dir_export + "/test.txt", "a user's own test file");
  init();
  EXPECT_FALSE(QFile::exists(g_.dir_tmp + "/test.txt"));
  EXPECT_FALSE(QFile::exists(g_.dir_mail_in + "/test.txt"));
  EXPECT_EQ(read_file(g_.dir_export + "/test.txt"), "a user's own test file");
}

TEST_F(InitPublicTest, MovingProgramFilesMovesBasesButNotMail) {
  init();
  const QString other = tmp_.path() + "/other";
  // The bases, the pictures and the recovery directory follow SPR_soft. Mail and temporary
  // directories hang on other settings and must stay under the old root.
  g_.SPR_soft = other;
  // A wrong value is put in first to show that SPR_pict is derived again and not kept when already
  // set.
  g_.SPR_pict = "/stale/PICT";
  init();
  EXPECT_EQ(g_.dir_bas1, other + "/COMPANY");
  EXPECT_EQ(g_.dir_bas5, other + "/VESSEL");
  EXPECT_EQ(g_.SPR_pict, other + "/PICT");
  EXPECT_EQ(g_.dir_recovery, other + "/RECOVERY");
  EXPECT_EQ(g_.dir_mail_in, root_ + "/MAIL/IMPORT");
  EXPECT_EQ(g_.dir_tmp, root_ + "/TMP");
}

TEST_F(InitPublicTest, CreatesWorkingDirectoriesWithTheirMarkers) {
  init();
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
  // d.txt is also one of the names by which ok_path_program_present() recognises a directory.
  EXPECT_EQ(read_file(root_ + "/d.txt"), "DIRECTORY FOR USER'S DOCUMENTS");
  EXPECT_EQ(read_file(root_ + "/TMP/tmp.txt"), "DIRECTORY FOR ISM TEMPORARY FILES");
  for (const char* d : {"/MAIL/IMPORT", "/MAIL/EXPORT", "/MAIL/ARCHIVES", "/MAIL/INITFILE",
                        "/MAIL/RUKOVOD", "/RECOVERY"}) {
    EXPECT_TRUE(QFileInfo(root_ + d).isDir()) << d;
    // The probe file written while a directory is being made must be gone afterwards.
    EXPECT_FALSE(QFile::exists(root_ + QString(d) + "/test.txt")) << d;
  }

  // An empty mail directory is made again; the temporary one is left alone thanks to its marker.
  QDir(root_ + "/MAIL/IMPORT").removeRecursively();
  write_file(root_ + "/TMP/tmp.txt", "mine");
  init();
  EXPECT_TRUE(QFileInfo(root_ + "/MAIL/IMPORT").isDir());
  // Setting up the temporary directory again would have replaced "mine" with the standard text.
  EXPECT_EQ(read_file(root_ + "/TMP/tmp.txt"), "mine");
}

TEST_F(InitPublicTest, UserDirectoryThatCannotBeCreatedIsReported) {
  // A plain file cannot be the parent of a directory, so creating blocker/docs fails whatever
  // rights the test runs with.
  write_file(tmp_.path() + "/blocker", "a file where the directory should be");
  g_.SPR_user = tmp_.path() + "/blocker/docs";
  init();
  ASSERT_EQ(prompter_.shown().size(), 1);
  EXPECT_EQ(prompter_.shown()[0].text,
            "ERROR! Directory " + tmp_.path() + "/blocker/docsCan't Be Created ...");
  EXPECT_EQ(prompter_.shown()[0].icon, Icon::Stop);
  EXPECT_EQ(prompter_.shown()[0].title, "ISM");
}

TEST_F(InitPublicTest, EmptyMailSettingCreatesNothingAtTheRoot) {
  // A setting of nothing but blanks counts as empty. The mail path then shrinks to the relative
  // name "IMPORT", which would be made in the current directory if it were not skipped.
  g_.SPR_back = QString(80, ' ');
  init();
  EXPECT_EQ(g_.dir_mail_in, "IMPORT");
  EXPECT_FALSE(QFileInfo::exists("IMPORT"));
}

TEST_F(InitPublicTest, ProgramNameOnBoardIsFixedAtTheFirstCall) {
  g_.is_ship = true;
  // The blanks on both sides are trimmed before the name is joined to "ISM".
  g_.SPR_city = "  NORD STAR   ";
  prompter_.set_title("ISM NORD STAR");
  init();
  EXPECT_EQ(g_.prg_name, "ISM NORD STAR");
  // The marker text contains prg_name, so the name has to be set before the directories are made.
  EXPECT_EQ(read_file(root_ + "/TMP/tmp.txt"), "DIRECTORY FOR ISM NORD STAR TEMPORARY FILES");
  EXPECT_EQ(prompter_.title(), "ISM NORD STAR");  // restored after init_public's own title
  // Once fixed, the program name no longer follows SPR_city.
  g_.SPR_city = "SOUTH STAR";
  init();
  EXPECT_EQ(g_.prg_name, "ISM NORD STAR");
}

TEST_F(InitPublicTest, SystemFolderNamesAndReferenceTables) {
  init();
  EXPECT_EQ(g_.name_incoming, "ВХОДЯЩАЯ ПОЧТА");
  EXPECT_EQ(g_.name_outgoing, "ИСХОДЯЩАЯ ПОЧТА");
  EXPECT_EQ(g_.name_ControlDocs, "Документы на Контроле");
  EXPECT_EQ(g_.name_Office, "ДОКУМЕНТЫ ОФИСА");

  ASSERT_EQ(g_.aTempl_when.size(), 16);
  // The last letter is a Latin e, which looks just like the Cyrillic one; retyping the table's
  // text with a Russian keyboard would break this comparison.
  EXPECT_EQ(g_.aTempl_when[3].kind, QString::fromUtf8("Ежеквартально") + QLatin1Char('e'));
  EXPECT_EQ(g_.aTempl_when[3].days, 120);
  EXPECT_EQ(g_.aTempl_when[5].days, 365);
  EXPECT_EQ(g_.aTempl_when[15].shown, "При приеме на работу");
  int norms = 0;
  for (const Periodicity& p : g_.aTempl_when) norms += p.days;
  // The sum is 703 from six terms, which fits a table of 16 where the other ten entries carry 0
  // days.
  EXPECT_EQ(norms, 1 + 7 + 30 + 120 + 180 + 365);
  ASSERT_EQ(g_.aTempl_who.size(), 8);
  EXPECT_EQ(g_.aTempl_who[0], "Назначенным лицом");
  EXPECT_EQ(g_.aTempl_who[7], "Старшим механиком");
  ASSERT_EQ(g_.aPosition.size(), 10);
  EXPECT_EQ(g_.aPosition[0].code, "0001");
  // Codes count from 1 and are padded to four digits, so index 9 has "0010".
  EXPECT_EQ(g_.aPosition[9].code, "0010");
  EXPECT_EQ(g_.aPosition[8].name_ru, "Матрос-мот.");
  EXPECT_EQ(g_.aPosition[7].name_en, "Boatswain");
}

TEST_F(InitPublicTest, SectionNameTables) {
  init();
  struct Case {
    int base;
    int sections;
    // The blank at the end matters: "V1 " does not match "V10 ", which the vessel table holds as
    // well.
    const char* first_code;
  } cases[] = {{1, 6, "D1 "}, {2, 6, "P1 "}, {3, 5, "S1 "}, {4, 7, "C1 "}, {5, 10, "V1 "}};
  for (const Case& c : cases) {
    const SectionTable& t = g_.section_table(c.base);
    // The size is asserted first because t[0] is read next.
    ASSERT_EQ(t.size(), c.sections) << c.base;
    EXPECT_TRUE(t[0].name_ru.startsWith(c.first_code));
    EXPECT_TRUE(t[0].name_en.startsWith(c.first_code));
  }
  EXPECT_EQ(g_.imo_docs[3].name_en, "P4 Damage Control of the Ship ");
  EXPECT_EQ(g_.imo_docs[0].kind_en, "**Раздел");
  EXPECT_EQ(g_.office_docs[1].name_ru, "C2 Береговой Аварийный План ");
  EXPECT_EQ(g_.office_docs[1].kind_ru, "Процедура");
  EXPECT_EQ(g_.office_docs[6].kind_en, "Инструкция");
  EXPECT_EQ(g_.vessel_docs[0].name_en, "V1 Training And Drill Manual SOLAS-74)");
  EXPECT_EQ(g_.vessel_docs[9].name_ru, "V10 Руководство по Технике Безопасности");
  EXPECT_EQ(g_.schema_docs[4].name_en, "S5");
  // 0 is not a base number; the lookup answers with an empty table.
  EXPECT_TRUE(g_.section_table(0).isEmpty());
}

// Adds to the fixture the files that ok_path() looks for, so that a test can start from an
// accepted installation and spoil one thing.
class OkPathTest : public InitPublicTest {
 protected:
  // Puts down one file for each part that is checked. They are empty, so an accepted installation
  // rests on their presence and not on their contents.
  void make_installation() {
    write_file(root_ + "/ism.exe", "");
    write_file(root_ + "/CLASS/SHIPFILE.DBF", "");
    write_file(root_ + "/VESSEL/HEAD.DBF", "");
    write_file(root_ + "/NEW_YEAR/USERDOCS.DBF", "");
  }
};

TEST_F(OkPathTest, UsableInstallationPassesSilently) {
  make_installation();
  EXPECT_TRUE(ok_path(g_, prompter_));
  EXPECT_TRUE(prompter_.shown().isEmpty());
}

TEST_F(OkPathTest, ProgramFileOrUserDirectoryMarkerIsRecognised) {
  // Covers both program names with and without the extension, in differing case, and the marker of
  // a user directory. A directory for each name keeps one from standing in for another.
  for (const char* name : {"ism.exe", "rud_ized.exe", "ism", "RUD_IZED", "d.txt"}) {
    QTemporaryDir dir;
    write_file(dir.path() + "/" + name, "");
    EXPECT_TRUE(ok_path_program_present(dir.path())) << name;
  }
  QTemporaryDir empty;
  write_file(empty.path() + "/other.txt", "");
  EXPECT_FALSE(ok_path_program_present(empty.path()));
}

TEST_F(OkPathTest, EachMissingPartMakesTheDirectoriesUnusable) {
  const char* parts[] = {"/ism.exe", "/CLASS/SHIPFILE.DBF", "/VESSEL/HEAD.DBF",
                         "/NEW_YEAR/USERDOCS.DBF"};
  for (const char* missing : parts) {
    // The files are laid out again in each round, since the round before removed a different one;
    // this way a single part is missing at a time.
    make_installation();
    QFile::remove(root_ + missing);
    // A new prompter lets the count of shown boxes start at zero. Answering No makes ok_path()
    // return false instead of ending the program.
    ScriptedPrompter p;
    p.answer(Button::No);
    EXPECT_FALSE(ok_path(g_, p)) << missing;
    ASSERT_EQ(p.shown().size(), 1) << missing;
    EXPECT_EQ(p.shown()[0].text, "Program Directories Are Not Correct ... Quit ? ");
    EXPECT_EQ(p.shown()[0].icon, Icon::Question);
    EXPECT_EQ(p.shown()[0].title, "ISM");
  }
}

TEST_F(OkPathTest, EmptyUserDirectoryIsUnusable) {
  make_installation();
  // The files are all in place, so the blank user directory alone causes the refusal.
  g_.SPR_user = QString(40, ' ');
  EXPECT_FALSE(ok_path(g_, prompter_));  // unanswered: the default No
}

TEST_F(OkPathTest, QuitEndsTheProgram) {
  // No files were made, so the question comes up. Yes is carried out by throwing ProgramExit,
  // which lets the test catch the end of the program.
  prompter_.answer(Button::Yes);
  EXPECT_THROW(ok_path(g_, prompter_), ProgramExit);
}

}  // namespace
}  // namespace ism
