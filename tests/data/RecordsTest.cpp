/*
 * Checks record locking, position markers, TableState and slot numbering on a USERLIST table of
 * three records that is opened anew for each test. In the locking tests a second workstation,
 * other, opens the same file in its own Workspace and locks a record, then rec_lock is called
 * through env. Both sides run on one thread, so the wait is steered from inside by pause.on_sleep
 * or by keys and answers queued in prompter beforehand.
 */
#include "DataFixture.h"
#include "data/IndexFiles.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "platform/ProgramExit.h"

namespace ism {
namespace {

class RecordsTest : public test::DataFixture {
 protected:
  // Adds CHARLIE, ALPHA and BRAVO as records 1 to 3; the tests address them by these numbers. Each
  // record is locked for its write and unlocked at once, since a lock left behind would block the
  // other workstation.
  void SetUp() override {
    make_table(QStringLiteral("CLASS/userlist.dbf"), {"US_NAME:C:8", "US_CODE:C:4"});
    ASSERT_EQ(opn_basa(env, QStringLiteral("USERLIST")), QStringLiteral("USERLIST"));
    for (const char* name : {"CHARLIE", "ALPHA", "BRAVO"}) {
      ASSERT_TRUE(add_rec(env, 0, QStringLiteral("USERLIST")));
      ASSERT_TRUE(rec_lock(env, 0, QStringLiteral("USERLIST")));
      ASSERT_TRUE(table().replace(0, xbase::Value(std::string(name))).ok());
      unlock(env, QStringLiteral("USERLIST"));
    }
  }
  // Looks up the alias on every call and does not check the result, so USERLIST must be open.
  xbase::Table& table() { return ws.find(QStringLiteral("USERLIST"))->table(); }

  // A second workstation with the same table open.
  Workspace other_ws;
  // Built from other_ws, which therefore has to be declared before it: members are initialised in
  // the order of declaration.
  DataEnv other{g, other_ws, prompter, clock, pause, nullptr};
};

TEST_F(RecordsTest, WaitsForALockedRecordAndTakesItWhenReleased) {
  ASSERT_FALSE(opn_basa(other, QStringLiteral("USERLIST")).isEmpty());
  xbase::Table& theirs = other_ws.find(QStringLiteral("USERLIST"))->table();
  ASSERT_TRUE(theirs.go(2).ok());
  ASSERT_TRUE(theirs.lock_record().ok());
  ASSERT_TRUE(table().go(2).ok());
  prompter.clear();
  // The other side lets go at the hundredth pause. With a wait of 0 and no Esc, nothing else would
  // end the loop in rec_lock.
  pause.on_sleep = [&](int n) {
    if (n == 100) (void)theirs.unlock_all();
  };
  ws.select(5);
  EXPECT_TRUE(rec_lock(env, 0, QStringLiteral("USERLIST")));
  EXPECT_TRUE(table().record_locked());
  EXPECT_GE(pause.sleeps, 100);
  // The waiting text appears once however long the wait lasts, and an empty status then clears it.
  EXPECT_EQ(prompter.statuses(),
            (QStringList{QStringLiteral("Waiting Record ... Waiting Record ..."), QString()}));
  EXPECT_EQ(ws.current_slot(), 5);
}

// With a positive wait the question comes when the time is up. Cancel makes rec_lock return false,
// so there is just one dialog.
TEST_F(RecordsTest, PositiveWaitAsksRetryOrCancel) {
  ASSERT_FALSE(opn_basa(other, QStringLiteral("USERLIST")).isEmpty());
  xbase::Table& theirs = other_ws.find(QStringLiteral("USERLIST"))->table();
  ASSERT_TRUE(theirs.go(1).ok());
  ASSERT_TRUE(theirs.lock_record().ok());
  ASSERT_TRUE(table().go(1).ok());
  prompter.clear();
  prompter.answer(Button::Cancel);
  EXPECT_FALSE(rec_lock(env, 0.1, QStringLiteral("USERLIST")));
  ASSERT_EQ(prompter.shown().size(), 1);
  EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("Record Can't Be Locked.."));
  EXPECT_EQ(prompter.shown()[0].icon, Icon::Stop);
}

TEST_F(RecordsTest, EscWhileWaitingForARecordOffersToQuit) {
  ASSERT_FALSE(opn_basa(other, QStringLiteral("USERLIST")).isEmpty());
  xbase::Table& theirs = other_ws.find(QStringLiteral("USERLIST"))->table();
  ASSERT_TRUE(theirs.go(3).ok());
  ASSERT_TRUE(theirs.lock_record().ok());
  ASSERT_TRUE(table().go(3).ok());
  // Pressed before the call, so the key is already pending when the wait begins. The wait of 0 has
  // no limit, which leaves Esc and the Yes as the way out.
  prompter.press_escape();
  prompter.answer(Button::Yes);
  EXPECT_THROW(rec_lock(env, 0, QStringLiteral("USERLIST")), ProgramExit);
  EXPECT_TRUE(prompter.dialogs().contains(QStringLiteral("Do You Want To Quit ?")));
}

struct MarkerCase {
  int recno;  // 0: past the last record
  // The record number right-aligned in ten columns, so 3 becomes nine spaces and "3"; past the
  // last record it is the word BOTTOM.
  const char* marker;
};

// Each case gets its own SetUp, so none starts from a position another one left.
class Markers : public RecordsTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Markers, CnrecAndBack) {
  const MarkerCase& c = GetParam();
  // There are three records, so go(4) succeeds and leaves the table past the end, where CNREC
  // gives BOTTOM.
  if (c.recno == 0)
    ASSERT_TRUE(table().go(4).ok());
  else
    ASSERT_TRUE(table().go(uint32_t(c.recno)).ok());
  const QString marker = CNREC(env, QStringLiteral("USERLIST"));
  EXPECT_EQ(marker, QString::fromLatin1(c.marker));
  // Without this move the table would still stand where the marker points, and go_marker could
  // pass by doing nothing.
  ASSERT_TRUE(table().top().ok());
  ASSERT_TRUE(go_marker(env, QStringLiteral("USERLIST"), marker));
  EXPECT_EQ(CNREC(env, QStringLiteral("USERLIST")), QString::fromLatin1(c.marker));
}

INSTANTIATE_TEST_SUITE_P(Cases, Markers,
                         ::testing::Values(MarkerCase{3, "         3"}, MarkerCase{1, "         1"},
                                           MarkerCase{0, "BOTTOM"}));

TEST_F(RecordsTest, TableStateRestoresOrderRecordAndSlotOrClosesWhatItOpened) {
  OpenTable* t = ws.find(QStringLiteral("USERLIST"));
  ASSERT_TRUE(t->set_order(QString()).ok());
  ASSERT_TRUE(table().go(2).ok());
  ws.select(4);
  {
    // The state is taken at construction and put back when the block ends, so the order, record
    // and slot changed inside must be undone by the destructor alone.
    TableState state(env, QStringLiteral("USERLIST"));
    EXPECT_TRUE(state.was_open());
    ASSERT_TRUE(t->set_order(QStringLiteral("us_name")).ok());
    ASSERT_TRUE(table().top().ok());
    ws.select(7);
  }
  EXPECT_EQ(t->order(), QString());
  EXPECT_EQ(table().recno(), 2u);
  EXPECT_EQ(ws.current_slot(), 4);

  {
    // NONCONF is not open at this point, so the destructor closes the table opened inside the
    // block instead of restoring a position, and slot 4 is current again.
    TableState state(env, QStringLiteral("NONCONF"));
    EXPECT_FALSE(state.was_open());
    ASSERT_FALSE(opn_basa(env, QStringLiteral("NONCONF")).isEmpty());
  }
  EXPECT_FALSE(ws.used(QStringLiteral("NONCONF")));
  EXPECT_EQ(ws.current_slot(), 4);
}

TEST_F(RecordsTest, SlotsAreHandedOutFromElevenAndAliasesNameOneTable) {
  EXPECT_EQ(ws.slot_of(QStringLiteral("userlist")), Workspace::kFirstAutoSlot);
  EXPECT_EQ(ws.GET_AREA(), QStringLiteral("12"));
  ASSERT_FALSE(opn_basa(env, QStringLiteral("NONCONF"), OpenArgs().set_slot(QStringLiteral("13")))
                   .isEmpty());
  // An explicit slot does not move the automatic numbering: USERLIST holds 11 and NONCONF 13, so
  // 12 is still the next free one. PERSON then takes 12, and the next is 14 because 13 is
  // occupied.
  EXPECT_EQ(ws.GET_AREA(), QStringLiteral("12"));
  ASSERT_FALSE(opn_basa(env, QStringLiteral("PERSON")).isEmpty());
  EXPECT_EQ(ws.GET_AREA(), QStringLiteral("14"));
  EXPECT_EQ(ws.highest_free_slot(), Workspace::kMaxSlots);
  // A string of digits is taken as the slot number itself, even with no table there; an unknown
  // alias gives nullopt.
  EXPECT_EQ(ws.slot_of(QStringLiteral("3")), 3);
  EXPECT_EQ(ws.slot_of(QStringLiteral("NOSUCH")), std::nullopt);
  // Opening under an alias that is in use replaces that table.
  ASSERT_FALSE(
      opn_basa(env, QStringLiteral("POSITION"), OpenArgs().set_alias(QStringLiteral("PERSON")))
          .isEmpty());
  EXPECT_EQ(ws.find(QStringLiteral("PERSON"))->path(), path(QStringLiteral("CLASS/POSITION.dbf")));
  // USERLIST, NONCONF and the POSITION table under the alias PERSON: the replaced table no longer
  // counts.
  EXPECT_EQ(ws.open_count(), 3);
}

}  // namespace
}  // namespace ism
