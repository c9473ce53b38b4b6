/*
 * Drives AdminForm against a temporary installation on disk and checks the three places its work
 * shows: the shared g_, the settings file read back, and the questions the prompter recorded. A
 * test usually writes the settings, builds a form over g_, changes g_ as typing in the fields
 * would, then calls stor(), ex_admin() or init_ship(). An answer has to be queued before the call
 * that asks for it. A directories check that should fail is set up by removing one of the files
 * the installation created.
 */
#include <gtest/gtest.h>

#include "ApplicationTestInstallation.h"
#include "app/AdminForm.h"
#include "platform/ProgramExit.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// Choices 1, 2 and 4 have letters of their own. Both 3 and the unset 0 give a blank, so a blank
// does not tell those two apart.
TEST(AdminFormPathTest, GuardLetters) {
  EXPECT_EQ(guard_letter(1), 'F');
  EXPECT_EQ(guard_letter(2), 'A');
  EXPECT_EQ(guard_letter(3), ' ');
  EXPECT_EQ(guard_letter(4), 'E');
  EXPECT_EQ(guard_letter(0), ' ');
}

class AdminFormTest : public ::testing::Test {
 protected:
  // The form works on the fixture's own g_, so what a test changes there after this call is what
  // the form saves or discards.
  AdminForm form() { return AdminForm(g_, prompter_, clock_, inst_.root()); }
  // Reads into separate Globals, so a test sees what reached the file and not what g_ still holds
  // in memory.
  Globals read_back() {
    Globals back;
    read_settings_file(settings_file_path(g_, inst_.root()), back);
    return back;
  }

  test::TestInstallation inst_;
  Globals g_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
};

TEST_F(AdminFormTest, StorWithUsableSettingsDerivesGlobalsWithoutShowing) {
  inst_.write_settings(g_);
  Globals fresh;
  AdminForm f(fresh, prompter_, clock_, inst_.root());
  EXPECT_FALSE(f.stor());
  EXPECT_TRUE(fresh.public_initialised);
  EXPECT_EQ(fresh.dir_tmp, inst_.root() + "/TMP");
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
}

TEST_F(AdminFormTest, StorWithoutFileShowsNewInstallationDefaults) {
  EXPECT_TRUE(form().stor());
  EXPECT_EQ(g_.SPR_rek, "LUMA");
  EXPECT_EQ(g_.SPR_soft.trimmed(), inst_.root());
  EXPECT_FALSE(g_.public_initialised);  // init_public waits for SAVE or CANCEL
}

TEST_F(AdminFormTest, StorWithUnusableDirectoriesAsksAndShowsOnNo) {
  inst_.write_settings(g_);
  // The settings file stays in place, so only the missing table can lead to the question.
  QFile::remove(inst_.path("CLASS/shipfile.dbf"));
  prompter_.answer(Button::No);
  EXPECT_TRUE(form().stor());
  EXPECT_EQ(prompter_.dialogs(), QStringList{"Program Directories Are Not Correct ... Quit ? "});
}

TEST_F(AdminFormTest, SaveStoresPathsWithoutTrailingSeparator) {
  inst_.write_settings(g_);
  AdminForm f = form();
  f.prepare_show();
  // The field shows the path itself: typing at its end extends the path, not the padding.
  EXPECT_EQ(g_.SPR_soft, inst_.root());
  // The blanks have to come off before the separator can be seen as the last character: "/x/   "
  // becomes "/x/" and then "/x".
  g_.SPR_soft = inst_.root() + "/   ";
  g_.SPR_user = "  " + inst_.root() + "/";
  EXPECT_TRUE(f.ex_admin(true));
  const Globals back = read_back();
  EXPECT_EQ(back.SPR_soft, inst_.root());
  EXPECT_EQ(back.SPR_user, inst_.root());
  EXPECT_EQ(g_.dir_bas5, inst_.root() + "/VESSEL");
}

TEST_F(AdminFormTest, CancelRestoresStoredValuesAndStillChecks) {
  inst_.write_settings(g_);
  AdminForm f = form();
  // Both edits exist only in g_; cancelling brings back what write_settings stored, LUMA and a
  // blank company.
  g_.SPR_comp = "CHANGED COMPANY";
  g_.SPR_rek = "XXXX";
  EXPECT_TRUE(f.ex_admin(false));
  EXPECT_EQ(g_.SPR_rek, "LUMA");
  EXPECT_EQ(g_.SPR_comp.trimmed(), "");
  EXPECT_TRUE(g_.public_initialised);

  // Unusable directories after CANCEL: the question; No keeps the form, Yes ends the program.
  QFile::remove(inst_.path("VESSEL/head.dbf"));
  prompter_.answer(Button::No);
  EXPECT_FALSE(f.ex_admin(false));
  prompter_.answer(Button::Yes);
  EXPECT_THROW(f.ex_admin(false), ProgramExit);
}

TEST_F(AdminFormTest, SaveThatCannotWriteIsReportedAndKeepsTheForm) {
  inst_.write_settings(g_);
  // This directory was not created, so saving the settings fails; ex_admin then returns false
  // after one message.
  g_.korv_startdir = inst_.path("missing/dir/");
  AdminForm f = form();
  EXPECT_FALSE(f.ex_admin(true));
  ASSERT_EQ(prompter_.dialogs().size(), 1);
  EXPECT_TRUE(prompter_.dialogs()[0].startsWith("ERROR! File "));
}

TEST_F(AdminFormTest, ModuleGuardsShowNoOnANewShipInstallation) {
  g_.is_ship = true;
  AdminForm f = form();
  EXPECT_TRUE(f.stor());
  EXPECT_TRUE(f.fil_mem().endsWith("rud_ized.mem"));
  for (int row = 0; row < module_guards().size(); ++row)
    EXPECT_EQ(guard_letter(f.guard_value(row)), ' ');
  // Row 1 is the guard kept in SPR_p_adm. The value 2 is accepted, and the 9 after it leaves that
  // 2 in place.
  f.set_guard_value(1, 2);
  EXPECT_EQ(g_.SPR_p_adm, 2);
  f.set_guard_value(1, 9);  // not a choice
  EXPECT_EQ(g_.SPR_p_adm, 2);
}

TEST_F(AdminFormTest, InitShipTakesTheFirstVesselName) {
  g_.is_ship = true;
  inst_.write_settings(g_, true);
  g_.SPR_city.clear();
  AdminForm f = form();
  EXPECT_TRUE(f.init_ship_enabled());
  bool imported = false;
  // The first callback does the import, the second supplies the vessel name; the class path moves
  // under VES_DATA as part of the same call.
  EXPECT_TRUE(f.init_ship([&] { imported = true; }, [] { return QString("NORD STAR"); }));
  EXPECT_TRUE(imported);
  EXPECT_EQ(g_.SPR_klas, inst_.root() + "/VES_DATA/CLASS");
  EXPECT_EQ(g_.SPR_city, "NORD STAR");
  EXPECT_FALSE(f.init_ship_enabled());
  // No vessel after the import: the name stays empty.
  g_.SPR_city.clear();
  EXPECT_FALSE(f.init_ship([] {}, [] { return std::optional<QString>(); }));
  EXPECT_TRUE(g_.SPR_city.isEmpty());
}

}  // namespace
}  // namespace ism
