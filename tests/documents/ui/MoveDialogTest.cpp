// The move dialog over a documents window: when it opens, its caption and target tree, choosing
// another vessel and year, and a move of marked documents to another vessel's year.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include "documents/OperativeFixture.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/MoveDialog.h"
#include "platform/ScriptedPrompter.h"
#include "references/ui/RefCall.h"

namespace ism {
namespace {

using test::doc;
using test::folder;

// An office host: isShip() is false, so the vessel comes from the reference field, and passw()
// returns false, which means not refused.
class Host final : public IsmHost {
 public:
  explicit Host(test::StoreFixture& f) : f_(f) {}
  Globals& globals() override { return f_.g; }
  Prompter& prompter() override { return f_.prompter; }
  const Clock& clock() const override { return f_.clock; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  QWidget* form(const QString&) const override { return nullptr; }
  bool window_available(const QString&) const override { return false; }
  QWidget* DoSinglForm(const QString&, bool, const QString&) override { return nullptr; }
  void releaseMasFrm(const QStringList&) override {}

 private:
  test::StoreFixture& f_;
};

const QString kNord = QStringLiteral("NORD STAR");
const QString kSouth = QStringLiteral("SOUTH STAR");

class MoveDialogTest : public ::testing::Test, public test::StoreFixture {
 protected:
  // The directories, tables and globals are prepared first and the window is made last, since
  // choosing the vessel at the end makes it open that vessel's year file.
  MoveDialogTest() : host(*this) {
    // As in an installation, the year files live under the program's directory.
    g.SPR_user = root;
    g.name_incoming = QStringLiteral("ВХОДЯЩАЯ ПОЧТА");
    g.name_outgoing = QStringLiteral("ИСХОДЯЩАЯ ПОЧТА");
    g.name_ControlDocs = QStringLiteral("Документы на Контроле");
    QDir().mkpath(root + QStringLiteral("/new_year"));
    make(root + QStringLiteral("/new_year/userdocs.dbf"), {});
    make_vessels();
    // The highest key is 9_, and of the special folders only the incoming one exists. Both facts
    // matter for the next key expected later.
    make(year_file("BR_00001", 2005),
         {folder("1_", "0_", kNord), folder("2_", "0_", g.name_incoming, true),
          folder("5_", "1_", QStringLiteral("Журналы")), folder("6_", "1_", QStringLiteral("Акты")),
          doc("7_", "5_", QStringLiteral("Отчёт"), QDate(2005, 1, 10), QStringLiteral("1")),
          doc("8_", "5_", QStringLiteral("Отчёт"), QDate(2005, 1, 11), QStringLiteral("2")),
          doc("9_", "5_", QStringLiteral("Отчёт"), QDate(2005, 1, 12), QStringLiteral("3"))});
    // This vessel has only the year 2004, and its highest key, 40_, belongs to a document and not
    // to a folder.
    make(year_file("BR_00002", 2004),
         {folder("1_", "0_", kSouth), folder("2_", "0_", g.name_incoming, true),
          folder("3_", "1_", QStringLiteral("Архив")),
          doc("40_", "3_", QStringLiteral("Старый"), QDate(2004, 5, 1))});
    window = std::make_unique<IsmWindow>(host);
    // Setting the text alone chooses nothing; the CHECK call that follows makes the window take
    // the vessel.
    window->Ref_callTYP()->ref_name()->setText(kNord);
    window->operative_binding().storclas(QStringLiteral("CHECK"));
  }

  // Also creates the year's directory, so calling it for a new branch or year leaves an empty
  // directory behind.
  QString year_file(const char* branch, int year) {
    const QString dir = root + u'/' + QLatin1String(branch) + u'/' + QString::number(year);
    QDir().mkpath(dir);
    return dir + QStringLiteral("/userdocs.dbf");
  }
  // Returns void because ASSERT needs it. A failure leaves only this helper, and the caller goes
  // on.
  static void make(const QString& path, const std::vector<test::Row>& rows) {
    ASSERT_TRUE(
        xbase::Table::create(path.toStdString(), test::userdocs_fields(), {0xC9, false, true})
            .ok());
    auto t = xbase::Table::open(path.toStdString(), {});
    ASSERT_TRUE(t.ok());
    for (const test::Row& r : rows) {
      ASSERT_TRUE((*t)->append_blank().ok());
      set(**t, "doc_key", r.key.toStdString());
      set(**t, "doc_parent", r.parent.toStdString());
      set(**t, "doc_note", r.note.toStdString());
      set(**t, "typ_doc", r.typ.toStdString());
      set(**t, "doc_numb", r.numb.toStdString());
      set(**t, "doc_syst", r.syst.toStdString());
    }
    // Closed before the window exists, so the window finds a finished file.
    ASSERT_TRUE((*t)->close().ok());
  }
  void make_vessels() {
    using T = xbase::FieldType;
    const std::string path = (g.SPR_klas + QStringLiteral("/shipfile.dbf")).toStdString();
    ASSERT_TRUE(xbase::Table::create(path,
                                     {{"shipname", T::Character, 20},
                                      {"dir_br", T::Character, 8},
                                      {"sh_hide", T::Logical, 1}},
                                     {0xC9, false, true})
                    .ok());
    auto t = xbase::Table::open(path, {});
    ASSERT_TRUE(t.ok());
    for (const auto& [name, dir] : {std::pair{kNord, "BR_00001"}, std::pair{kSouth, "BR_00002"}}) {
      ASSERT_TRUE((*t)->append_blank().ok());
      // Fields are addressed by position here: 0 is shipname and 1 is dir_br. sh_hide stays blank,
      // as append_blank() left it.
      ASSERT_TRUE((*t)->replace(0, name.toStdString()).ok());
      ASSERT_TRUE((*t)->replace(1, std::string(dir)).ok());
    }
    ASSERT_TRUE((*t)->close().ok());
  }
  // Makes the row with this key current in the operative tree, which is where the move dialog
  // takes its source from.
  void select(const QString& key) { window->operative().refresh_oleuser(key); }
  // "key parent" of the live rows of a year file.
  QStringList rows(const char* branch, int year) {
    QStringList out;
    // Reads the file itself and not the window's tree, so the result shows what was really
    // written.
    auto r = OperativeFile::read(year_file(branch, year));
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the check of ok()
    // below then guards the access to the records.
    EXPECT_TRUE(r.ok());
    if (r.ok())
      for (const OperativeRecord& rec : *r)
        out << rec.doc_key.trimmed() + u' ' + rec.doc_parent.trimmed();
    return out;
  }
  static QStringList captions(QTreeWidget* tree) {
    QStringList out;
    // The iterator goes depth first, so each folder is followed by its own subfolders before its
    // next sibling.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << (*it)->text(0);
    return out;
  }
  static void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static QTreeWidgetItem* item(QTreeWidget* tree, const QString& caption) {
    // The recursive flag is needed because the wanted folders lie below the vessel's root. With no
    // match the result is null.
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  // Declared before the window, so it is destroyed after it; the window holds on to its host.
  Host host;
  std::unique_ptr<IsmWindow> window;
};

TEST_F(MoveDialogTest, AFolderIsNotMovedAndADocumentOpensTheTreeOfItsYear) {
  ASSERT_EQ(g.cur_year, "BR_00001");
  select("5_");
  // If the folder were not refused here, the dialog would run and wait for a user, and the test
  // would hang.
  MoveDialog::open_for(*window);  // refused before the dialog would run
  EXPECT_EQ(prompter.dialogs(), QStringList{"Select a Document, Please ..."});

  select("8_");
  MoveDialog dialog(*window);
  // The caption joins the document's name with its number, which tells the three reports of the
  // same name apart.
  EXPECT_EQ(dialog.windowTitle(), "Move/Copy Отчёт 2 To ...");
  // Folders only, the special folders the window added to the year among them.
  EXPECT_EQ(captions(dialog.target_tree()), (QStringList{kNord, "Журналы", "Акты", g.name_incoming,
                                                         g.name_outgoing, g.name_ControlDocs}));
  // The file ended at 9_, and opening the window added the outgoing and control folders as two
  // more records, 10_ and 11_, so the next free key is 12_.
  EXPECT_EQ(dialog.cNextKey2(), "12_");
  EXPECT_EQ(dialog.target_tree()->currentItem()->text(0), kNord);
  EXPECT_TRUE(dialog.target_tree()->topLevelItem(0)->isExpanded());
}

TEST_F(MoveDialogTest, AnotherVesselAndTheYearTakenOnlyOnEnter) {
  select("8_");
  MoveDialog dialog(*window);
  dialog.vessel_field()->ref_name()->setText(kSouth);
  dialog.vessel_field()->storclas(QStringLiteral("CHECK"));
  EXPECT_EQ(dialog.move_cur_year(), "BR_00002");
  // The year is still the window's 2005, for which this vessel has no file, so the tree is empty
  // without any error.
  EXPECT_TRUE(captions(dialog.target_tree()).isEmpty());  // no 2005 there

  // The spinner already shows 2004 after this, while the year in force stays 2005 until Enter.
  dialog.year_spinner()->stepDown();  // the arrows alone change nothing
  EXPECT_EQ(dialog.move_cur_year_fixt(), "2005");
  press(dialog.year_spinner(), Qt::Key_Return);
  EXPECT_EQ(dialog.move_cur_year_fixt(), "2004");
  // Only the folders stored in the file appear: unlike the year open in the window, this one has
  // not been given the missing special folders.
  EXPECT_EQ(captions(dialog.target_tree()), (QStringList{kSouth, "Архив", g.name_incoming}));
  // Counted over all records: the document 40_ is not shown in the tree, yet it decides the next
  // key, 41_.
  EXPECT_EQ(dialog.cNextKey2(), "41_");
}

TEST_F(MoveDialogTest, MarkedDocumentsMoveToAnotherVesselsYear) {
  select("7_");
  window->operative().plus_key();  // marks 7_, goes on to 8_
  window->operative().plus_key();  // marks 8_
  ASSERT_EQ(window->operative().mark_qty(), 2);
  MoveDialog dialog(*window);
  EXPECT_EQ(dialog.windowTitle(), "Move/Copy     2 Selected Documents To ...");
  dialog.vessel_field()->ref_name()->setText(kSouth);
  dialog.vessel_field()->storclas(QStringLiteral("CHECK"));
  dialog.year_spinner()->setValue(2004);
  // Takes the year typed in the spinner, as Enter does; setValue() alone would leave the dialog on
  // the old year.
  dialog.confirm_year();

  // With no folder selected the run must stop at a message, before any question about moving.
  dialog.target_tree()->setCurrentItem(nullptr);
  dialog.run(false);
  EXPECT_EQ(prompter.dialogs().value(0), "Select a Target Folder, Please ...");

  // Emptied so that index 0 is the coming question and not the earlier message.
  prompter.clear();
  dialog.target_tree()->setCurrentItem(item(dialog.target_tree(), "Архив"));
  // The answer is queued before run(), because the question is asked and answered inside that
  // call.
  prompter.answer(Button::No);
  dialog.run(false);
  EXPECT_EQ(prompter.dialogs().value(0),
            "Do You Want To MOVE     2 Selected Documents\nTo the Folder Архив of SOUTH STAR "
            "(2004) ?");
  // After No the target still has its four original records.
  EXPECT_EQ(rows("BR_00002", 2004).size(), 4);

  prompter.answer(Button::Yes);
  dialog.run(false);
  // The moved documents get new keys from the target's own numbering, 41_ and 42_ after 40_, and
  // the chosen folder 3_ as parent; their old keys 7_ and 8_ are not carried over.
  EXPECT_EQ(rows("BR_00002", 2004),
            (QStringList{"1_ 0_", "2_ 0_", "3_ 1_", "40_ 3_", "41_ 3_", "42_ 3_"}));
  EXPECT_FALSE(rows("BR_00001", 2005).contains("7_ 5_"));
  EXPECT_FALSE(rows("BR_00001", 2005).contains("8_ 5_"));
  // 9_ lies in the same folder but was not marked, so it has to stay.
  EXPECT_TRUE(rows("BR_00001", 2005).contains("9_ 5_"));
  // The documents window shows the source folder, nothing marked any more.
  EXPECT_EQ(window->operative().current_key(), "5_");
  // The marked rows no longer exist in the source, so the marks must be dropped with them.
  EXPECT_EQ(window->operative().mark_qty(), 0);
}

}  // namespace
}  // namespace ism
