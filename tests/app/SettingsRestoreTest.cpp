/*
 * Checks how rada.mem is read at the start and written when the settings form is left, in a
 * temporary directory. settings_restore_stor() either initialises the globals from a usable file
 * or asks for the form, and settings_leave_form() then saves or takes back the edits. The scripted
 * prompter gets its answers before a call and afterwards tells which questions were asked.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/SettingsRestore.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/TestFiles.h"

namespace ism {
namespace {

using test::write_file;

class SettingsRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    root_ = tmp_.path();
    path_ = root_ + "/rada.mem";
  }
  // These empty files are enough for the directories to count as correct. Without them the restore
  // asks whether to quit.
  void make_installation() {
    write_file(root_ + "/ism.exe", "");
    write_file(root_ + "/CLASS/shipfile.dbf", "");
    write_file(root_ + "/VESSEL/head.dbf", "");
    write_file(root_ + "/new_year/userdocs.dbf", "");
  }
  QTemporaryDir tmp_;
  QString root_, path_;
  Globals g_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
};

TEST_F(SettingsRestoreTest, MissingFileGivesNewInstallationAndTheForm) {
  EXPECT_EQ(settings_restore_stor(g_, prompter_, clock_, root_), StorOutcome::ShowForm);
  EXPECT_EQ(g_.SPR_rek, "LUMA");
  EXPECT_EQ(g_.SPR_soft.trimmed(), root_);
  EXPECT_FALSE(g_.public_initialised);  // runs when the form is left
  EXPECT_TRUE(prompter_.shown().isEmpty());
}

TEST_F(SettingsRestoreTest, UsableFileIsReadAndInitialised) {
  make_installation();
  Globals stored;
  settings_new_installation(stored, root_);
  stored.SPR_comp = "Luma Shipping";
  ASSERT_TRUE(write_settings_file(path_, stored).ok());
  EXPECT_EQ(settings_restore_stor(g_, prompter_, clock_, root_), StorOutcome::Ready);
  EXPECT_EQ(g_.SPR_comp, "Luma Shipping");
  EXPECT_TRUE(g_.public_initialised);
  EXPECT_EQ(g_.dir_tmp, root_ + "/TMP");
}

TEST_F(SettingsRestoreTest, UnusableDirectoriesShowTheForm) {
  Globals stored;
  settings_new_installation(stored, root_);
  ASSERT_TRUE(write_settings_file(path_, stored).ok());
  // No means not to quit, so the user gets the form to correct the directories.
  prompter_.answer(Button::No);
  EXPECT_EQ(settings_restore_stor(g_, prompter_, clock_, root_), StorOutcome::ShowForm);
  EXPECT_EQ(prompter_.dialogs(), QStringList{"Program Directories Are Not Correct ... Quit ? "});
}

TEST_F(SettingsRestoreTest, SaveStoresNormalisedAndCancelRestores) {
  make_installation();
  // The slash at the end is what saving has to remove.
  settings_new_installation(g_, root_ + "/");
  g_.SPR_comp = "Saved";
  EXPECT_TRUE(settings_leave_form(g_, true, prompter_, clock_, path_));
  EXPECT_EQ(g_.SPR_soft, root_);
  EXPECT_TRUE(g_.public_initialised);

  g_.SPR_comp = "Edited";
  // Cancel brings back the values stored in the file, so the name saved above replaces the edited
  // one.
  EXPECT_TRUE(settings_leave_form(g_, false, prompter_, clock_, path_));
  EXPECT_EQ(g_.SPR_comp, "Saved");

  // The directory "none" does not exist, so the write fails. Being the first dialog also shows
  // that the two calls before asked nothing.
  EXPECT_FALSE(settings_leave_form(g_, true, prompter_, clock_, root_ + "/none/rada.mem"));
  EXPECT_EQ(prompter_.dialogs().value(0),
            "ERROR! File " + root_ + "/none/rada.mem Can't Be Saved ...");
}

}  // namespace
}  // namespace ism
