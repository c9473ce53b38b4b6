/*
 * Drives the settings dialog in its office and ship forms and checks what reaches the settings
 * file. Each test writes an installation, opens the dialog on it through open(), works its fields
 * and buttons from code, and then looks at the globals or at a fresh copy of the file from
 * read_back(). Some choices change the globals at once, while the text fields and the passwords
 * are checked after saving.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "app/ApplicationTestInstallation.h"
#include "app/ui/AdminDialog.h"
#include "app/ui/Application.h"
#include "archive/Archiver.h"
#include "data/Opener.h"
#include "platform/ScriptedPrompter.h"
#include "xbase/Table.h"

namespace ism {
namespace {

class AdminFormDialogTest : public ::testing::Test {
 protected:
  // The settings file has to exist before the application is built, and the application before the
  // dialog, which holds on to it. Each test calls this once.
  AdminDialog& open(bool ship) {
    inst_.write_settings(g_, ship);
    ApplicationOptions o;
    o.is_ship = ship;
    app_ = std::make_unique<Application>(g_, prompter_, clock_, o, inst_.root());
    dialog_ = std::make_unique<AdminDialog>(*app_, "GET");
    return *dialog_;
  }
  // Reads into new globals, so a value that was changed only in memory and not saved does not
  // pass.
  Globals read_back() {
    Globals back;
    back.is_ship = g_.is_ship;
    read_settings_file(settings_file_path(g_, inst_.root()), back);
    return back;
  }

  test::TestInstallation inst_;
  Globals g_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  std::unique_ptr<Application> app_;
  // Declared last and so destroyed first, while the application and the objects below it still
  // exist.
  std::unique_ptr<AdminDialog> dialog_;
};

TEST_F(AdminFormDialogTest, OfficeFormAndSaveTrimsThePaths) {
  AdminDialog& d = open(false);
  EXPECT_EQ(d.windowTitle(), "Programm & Data Options");
  EXPECT_EQ(d.size(), QSize(461, 380));
  EXPECT_EQ(d.city_label()->text(), "City");
  // isHidden() tells whether the field itself was hidden. isVisible() would be false for every
  // field as long as the dialog is not on the screen.
  EXPECT_FALSE(d.field("SPR_klas")->isHidden());
  EXPECT_TRUE(d.init_ship_button()->isHidden());
  // The path is shown without its storage padding, so End and typing extend the path itself.
  QLineEdit* soft = d.field("SPR_soft");
  EXPECT_EQ(soft->text(), inst_.root());
  soft->end(false);
  soft->insert("/");
  EXPECT_EQ(soft->text(), inst_.root() + "/");
  d.field("SPR_comp")->setText("NORTH SHIPPING");
  d.press_save();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const Globals back = read_back();
  EXPECT_EQ(back.SPR_soft, inst_.root());
  EXPECT_EQ(back.SPR_comp, "NORTH SHIPPING");
}

TEST_F(AdminFormDialogTest, GeneralPageShowsAndSavesJournalAndPackingThreads) {
  AdminDialog& d = open(false);
  // The widgets are found by object name, which is the name of the setting they edit.
  auto* journal = d.findChild<QCheckBox*>("SPR_jour");
  auto* threads = d.findChild<QSpinBox*>("SPR_zipthr");
  ASSERT_NE(journal, nullptr);
  ASSERT_NE(threads, nullptr);
  EXPECT_TRUE(journal->isChecked());  // a new installation records
  EXPECT_EQ(threads->value(), 0);     // and packs with one thread a core
  journal->setChecked(false);
  threads->setValue(3);
  d.press_save();
  const Globals back = read_back();
  EXPECT_EQ(back.SPR_jour, "NO");
  EXPECT_EQ(back.SPR_zipthr, 3);
  // Follows the saved number on to the packer's configuration, where it becomes the count of
  // workers.
  EXPECT_EQ(archiver_config(back).pack_workers, 3);
}

TEST_F(AdminFormDialogTest, CancelShowsTheStoredValuesAgain) {
  AdminDialog& d = open(false);
  d.field("SPR_comp")->setText("CHANGED");
  d.press_cancel();
  EXPECT_EQ(d.field("SPR_comp")->text().trimmed(), "");
  EXPECT_EQ(g_.SPR_comp.trimmed(), "");
  // Leaving by Cancel initialises the globals too, not only saving.
  EXPECT_TRUE(g_.public_initialised);
}

TEST_F(AdminFormDialogTest, ModuleGuardChoiceSetsTheSettingAndItsLetter) {
  AdminDialog& d = open(false);
  QTableWidget* list = d.modules();
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(1, 0)->text(), "ADMIN");
  EXPECT_EQ(list->item(1, 2)->text(), "SPR_p_adm");
  // Selecting a row loads its level into the buttons, here 3. Clicking button 2 then changes the
  // setting at once, without a save, and the letter in column 1 follows.
  list->setCurrentCell(1, 0);
  EXPECT_TRUE(d.guard_choice()->button(3)->isChecked());
  d.guard_choice()->button(2)->click();
  EXPECT_EQ(g_.SPR_p_adm, 2);
  EXPECT_EQ(list->item(1, 1)->text(), "A");
  // The other module still shows its own 3, so the choice was not carried over from row 1.
  list->setCurrentCell(0, 0);
  EXPECT_TRUE(d.guard_choice()->button(3)->isChecked());
}

TEST_F(AdminFormDialogTest, PasswordsAreNeverShownAndKeptUnlessEdited) {
  AdminDialog& d = open(false);
  EXPECT_TRUE(d.field("SPR_passw")->text().isEmpty());
  QLineEdit* admin = d.field("SPR_passw");
  admin->setText("NEWPASS");
  // setText() does not emit textEdited, which Qt keeps for typing by the user. The test sends it
  // by hand, so that the dialog takes the password as edited.
  emit admin->textEdited(admin->text());
  d.press_save();
  Globals back = read_back();
  EXPECT_TRUE(back.SPR_passw.verify("NEWPASS"));
  EXPECT_NE(admin->text(), "NEWPASS");  // a mask, not the password

  // Saving again without touching the field keeps the password.
  AdminDialog again(*app_, "GET");
  again.press_save();
  back = read_back();
  EXPECT_TRUE(back.SPR_passw.verify("NEWPASS"));
}

TEST_F(AdminFormDialogTest, ShipFormAndInitShip) {
  AdminDialog& d = open(true);
  EXPECT_EQ(d.city_label()->text(), "Ship's Name");
  EXPECT_TRUE(d.field("SPR_klas")->isHidden());
  EXPECT_FALSE(d.init_ship_button()->isHidden());
  EXPECT_FALSE(d.init_ship_button()->isEnabled());  // the ship has a name
  d.field("SPR_city")->clear();
  // The button depends on the name field alone and reacts as soon as it is emptied, before any
  // save.
  EXPECT_TRUE(d.init_ship_button()->isEnabled());
  // The import of the initialisation file opens; when it leaves a vessel reference behind, its
  // first ship becomes the installation's name (here it is laid there beforehand).
  const QString klas = g_.SPR_soft.trimmed() + "/VES_DATA/CLASS";
  QDir().mkpath(klas);
  ASSERT_TRUE(
      create_table(klas + "/SHIPFILE.DBF", Structure{FieldDef{"shipname", 'C', 20, 0}}).ok());
  {
    // The block closes the table before the dialog reads it.
    auto t = xbase::Table::open((klas + "/SHIPFILE.DBF").toStdString());
    ASSERT_TRUE(t && (*t)->append_blank().ok());
    ASSERT_TRUE((*t)->replace(0, xbase::Value(std::string("НОРД"))).ok());
  }
  QString opened;
  // press_init_ship() opens a modal window and returns only when that is closed. The timer has to
  // be set beforehand: it fires inside the window's event loop, notes the title and closes it.
  // Without it the test would wait forever.
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      opened = w->windowTitle();
      w->close();
    }
  });
  d.press_init_ship();
  EXPECT_EQ(opened, "IMPORT_INIT");
  EXPECT_EQ(d.field("SPR_city")->text().trimmed(), "НОРД");
  // The name is filled again, so the button goes back to disabled.
  EXPECT_FALSE(d.init_ship_button()->isEnabled());
}

}  // namespace
}  // namespace ism
