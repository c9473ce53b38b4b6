// The shared record editor on a real year table (NONCONF, as the nonconformities editor uses
// it): what OK writes, when the record is locked, what Cancel leaves, and what the form gives
// back to a window that had the table open.
#include <functional>

#include "app/EditForm.h"
#include "data/Counters.h"
#include "data/DataFixture.h"
#include "data/OpenTable.h"
#include "data/Records.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Builds a record code from byte values. Codes here hold control characters such as 15 and 16,
// which cannot be typed readably in a literal.
QString code(std::initializer_list<int> digits) {
  std::string raw;
  for (int d : digits) raw.push_back(static_cast<char>(d));
  // As a field reads it: the stored bytes through the table's code page.
  return QString::fromStdString(xbase::CodePage::get(1251).to_utf8(raw));
}

// The nonconformity editor's settings, with hooks that see the record while it is saved.
class NonconfForm final : public EditForm {
 public:
  // The key matters for EDIT, where it names the record looked up by the c_kod tag; ADD leaves it
  // empty and gets a new code.
  NonconfForm(DataEnv& env, const QString& what_do, const QString& key = {})
      : EditForm(env, QStringLiteral("NONCONF"), what_do) {
    Yes_no1.ali_bas = QStringLiteral("NONCONF");
    Yes_no1.ali_tag = QStringLiteral("c_kod");
    Yes_no1.ali_code = key;
    Yes_no1.ali_year = QStringLiteral("VES_DATA\\2005");
    Yes_no1.ali_add = QStringLiteral("NCON");
    Yes_no1.ali_add_fld = QStringLiteral("c_kod");
  }
  // Decides on the edit buffer alone, so a refusal comes before a record is appended or changed.
  bool check_save() override {
    return !buffer().text(QStringLiteral("c_captain")).trimmed().isEmpty();
  }
  // Runs inside save(), while the record is locked and current; returning false makes the save
  // fail. Left empty, it counts as success.
  std::function<bool(xbase::Table&)> on_addreplace;

 protected:
  bool addreplace() override { return on_addreplace ? on_addreplace(table()->table()) : true; }
};

class EditFormTest : public test::DataFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(create_table(acc_inf_path(env), catalogue::acc_inf_structure()).ok());
  }
  QString nonconf_path() const { return path(QStringLiteral("USER/VES_DATA/2005/NONCONF.dbf")); }

  // Adds an entry through the form; returns its code.
  QString add(const QString& captain, const QString& memo = {}) {
    // The form is local, so its destructor has run and its table is closed by the time the caller
    // looks at the file.
    NonconfForm f(env, QStringLiteral("ADD"));
    EXPECT_TRUE(f.open());
    f.buffer().set(QStringLiteral("c_captain"), captain);
    f.on_addreplace = [&](xbase::Table& t) {
      // The memo goes straight into the table's current record, not through the edit buffer.
      return memo.isEmpty() || t.replace(t.field_index("c_namezam"), memo.toStdString()).ok();
    };
    EXPECT_TRUE(f.save());
    return f.buffer().text(QStringLiteral("c_kod"));
  }

  // The other workstation: a second shared open of the table file.
  std::unique_ptr<xbase::Table> other() {
    // Both opens live in one process, so these tests depend on a record lock belonging to the open
    // table and not to the process; otherwise the second open could not see the form's lock.
    auto t = xbase::Table::open(nonconf_path().toStdString());
    EXPECT_TRUE(t.ok());
    return t.ok() ? std::move(*t) : nullptr;
  }
  // Whether the other workstation could lock record n now (it lets it go again).
  bool other_can_lock(uint32_t n) {
    auto t = other();
    const bool locked = t && t->lock_record(n, 0).ok();
    // The probe must not keep the lock, or it would itself stand in the way of the form's next
    // save.
    if (locked) (void)t->unlock_all();
    return locked;
  }

  // Every record as "captain|code|deleted|memo".
  QStringList records() {
    QStringList out;
    auto t = other();
    if (!t) return out;
    // Without this, deleted records would be skipped and the "D" column could not show them.
    t->show_deleted(true);
    // Record numbers start at 1, so the resulting list is in physical order and record n is entry
    // n - 1.
    for (uint32_t n = 1; n <= *t->record_count(); ++n) {
      (void)t->go(n);
      // The captain is trimmed of its field padding, but the code is kept whole so that it
      // compares exactly with code(). A live record leaves the third column empty, hence the
      // double bar in "Иванов|code||описание".
      out << QString::fromStdString(*t->get_string(t->field_index("c_captain"))).trimmed() + "|" +
                 QString::fromStdString(*t->get_string(t->field_index("c_kod"))) + "|" +
                 (t->deleted() ? "D" : "") + "|" +
                 QString::fromStdString(*t->get_string(t->field_index("c_namezam")));
    }
    return out;
  }
};

TEST_F(EditFormTest, AddAppendsWithTheNextCodeAndReleasesTheLock) {
  const QString first = add("Иванов", "описание");
  const QString second = add("Петров");
  // The two codes differ by one in the last byte, 16 and then 17, which shows the second add
  // continued from the first.
  EXPECT_EQ(first, code({15, 15, 15, 16}));
  EXPECT_EQ(second, code({15, 15, 15, 17}));
  EXPECT_EQ(records(), (QStringList{"Иванов|" + first + "||описание", "Петров|" + second + "||"}));
  EXPECT_TRUE(other_can_lock(1));
  EXPECT_TRUE(other_can_lock(2));
  EXPECT_EQ(ws.open_count(), 0) << "the form closes what it opened";
}

TEST_F(EditFormTest, CancelOrRefusedSaveAppendsNothing) {
  add("Иванов");
  {
    NonconfForm f(env, QStringLiteral("ADD"));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.buffer().name(), QStringLiteral("NONCONF"));
    EXPECT_TRUE(f.buffer().text(QStringLiteral("c_captain")).trimmed().isEmpty());
    f.buffer().set(QStringLiteral("c_stmeh"), QStringLiteral("Сидоров"));
    // Only c_stmeh is filled at this point. The captain set afterwards would pass the check, so
    // the single record at the end shows that leaving without OK writes nothing either.
    EXPECT_FALSE(f.save()) << "check_save refuses an empty captain";
    f.buffer().set(QStringLiteral("c_captain"), QStringLiteral("Петров"));
    // Cancel: the form goes away without OK.
  }
  EXPECT_EQ(records().size(), 1);
}

TEST_F(EditFormTest, EditWritesTheBufferLockedOnlyDuringTheSave) {
  add("Иванов", "первое");
  // The target is the second record, so a save that wrote to the first one by mistake would show
  // in records()[0].
  const QString key = add("Петров", "второе");

  NonconfForm f(env, QStringLiteral("EDIT"), key);
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.buffer().text(QStringLiteral("c_captain")).trimmed(), QStringLiteral("Петров"));
  EXPECT_TRUE(other_can_lock(2)) << "editing holds no lock";

  // Both flags start with the values the test does not want: a hook that did not run leaves one of
  // the two expectations failing.
  bool locked_in_addreplace = true;
  bool current_in_addreplace = false;
  f.on_addreplace = [&](xbase::Table& t) {
    // Asked from inside the hook because the lock is held only while save() is at work.
    locked_in_addreplace = !other_can_lock(2);
    // Code called from addreplace may rely on the form's table being the selected one and standing
    // on the edited record.
    current_in_addreplace = ws.current() && &ws.current()->table() == &t && t.recno() == 2;
    return true;
  };
  f.buffer().set(QStringLiteral("c_captain"), QStringLiteral("Петров-Водкин"));
  ASSERT_TRUE(f.save());
  EXPECT_TRUE(locked_in_addreplace);
  EXPECT_TRUE(current_in_addreplace);
  EXPECT_TRUE(other_can_lock(2)) << "the lock ends with the save";
  EXPECT_EQ(records()[0], "Иванов|" + code({15, 15, 15, 16}) + "||первое");
  EXPECT_EQ(records()[1], "Петров-Водкин|" + key + "||второе") << "memo fields stay as they were";
}

TEST_F(EditFormTest, EditOfAMissingOrVanishedRecord) {
  const QString key = add("Иванов");
  {
    // No entry has a code ending in 99, so open() fails and must also close the table it opened
    // for the search.
    NonconfForm f(env, QStringLiteral("EDIT"), code({15, 15, 15, 99}));
    EXPECT_FALSE(f.open());
    EXPECT_EQ(ws.open_count(), 0);
  }
  NonconfForm f(env, QStringLiteral("EDIT"), key);
  ASSERT_TRUE(f.open());
  {
    // Another workstation deletes the entry while it is being edited.
    auto t = other();
    // The lock is released again before the save, so the save below fails because the record is
    // gone and not because it is locked.
    ASSERT_TRUE(t->go(1).ok() && t->lock_record().ok() && t->set_deleted(true).ok());
    ASSERT_TRUE(t->unlock_all().ok());
  }
  f.buffer().set(QStringLiteral("c_captain"), QStringLiteral("Петров"));
  EXPECT_FALSE(f.save());
  // value(0) yields an empty string when nothing was asked, so a missing message fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(prompter.dialogs().value(0), QStringLiteral("Record Not Found .."));
  EXPECT_EQ(records(), (QStringList{"Иванов|" + key + "|D|"}));
}

TEST_F(EditFormTest, AFailedAddLeavesNoHalfEntry) {
  NonconfForm f(env, QStringLiteral("ADD"));
  ASSERT_TRUE(f.open());
  f.buffer().set(QStringLiteral("c_captain"), QStringLiteral("Иванов"));
  // The failure comes after the record was appended, so the form has to mark that record deleted.
  f.on_addreplace = [](xbase::Table&) { return false; };
  EXPECT_FALSE(f.save());
  EXPECT_FALSE(f.saved());
  f.on_addreplace = nullptr;
  EXPECT_TRUE(f.save()) << "OK again after the failure";
  const QStringList all = records();
  // The second OK appends a new record and does not revive the deleted one: record 1 carries "D",
  // record 2 is live.
  ASSERT_EQ(all.size(), 2);
  EXPECT_TRUE(all[0].startsWith("Иванов|") && all[0].endsWith("|D|")) << qPrintable(all[0]);
  EXPECT_FALSE(all[1].contains("|D|")) << qPrintable(all[1]);
}

TEST_F(EditFormTest, ATableTheWindowHadOpenIsGivenBackAsItWas) {
  add("Иванов");
  add("Петров");
  // The window's state is chosen so that a change would show: table in slot 3, order c_date,
  // record 1, slot 5 selected. The form then edits record 2 in the same table.
  OpenArgs args;
  args.year_path = QStringLiteral("VES_DATA\\2005");
  args.slot = QStringLiteral("3");
  ASSERT_EQ(opn_basa(env, QStringLiteral("NONCONF"), args), QStringLiteral("NONCONF"));
  OpenTable* mine = ws.find(QStringLiteral("NONCONF"));
  ASSERT_TRUE(mine->set_order(QStringLiteral("c_date")).ok());
  ASSERT_TRUE(mine->table().go(1).ok());
  ws.select(5);
  {
    NonconfForm f(env, QStringLiteral("EDIT"), code({15, 15, 15, 17}));
    ASSERT_TRUE(f.open());
    f.buffer().set(QStringLiteral("c_stmeh"), QStringLiteral("Сидоров"));
    ASSERT_TRUE(f.save());
  }
  // The same object is still there, so the form used the window's open table and did not close it.
  // Order, record and selected slot must be put back when the form goes away.
  ASSERT_EQ(ws.find(QStringLiteral("NONCONF")), mine) << "still open in its slot";
  EXPECT_EQ(mine->order().toLower(), QStringLiteral("c_date"));
  EXPECT_EQ(mine->table().recno(), 1u);
  EXPECT_EQ(ws.current_slot(), 5);
}

}  // namespace
}  // namespace ism
