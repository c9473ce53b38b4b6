/*
 * Runs opn_basa on tables made in the fixture's directory tree and checks how it creates, finds,
 * reuses, waits for and reindexes them. A test calls it through env, then reads the outcome from
 * ws (open tables, current slot) and from prompter (dialogs and status lines). Answers are queued
 * in prompter before the call that will ask for them. The contention tests add a second
 * workstation: another DataEnv with its own Workspace but the same globals, prompter, clock and
 * pause. The reindex tests hang a recorder on env.reindex and compare the fractions it was given.
 */
#include <QFile>

#include "DataFixture.h"
#include "data/IndexFiles.h"
#include "data/Records.h"
#include "data/Reindex.h"
#include "platform/ProgramExit.h"

namespace ism {
namespace {

using test::DataFixture;

class OpenerTest : public DataFixture {
 protected:
  // Only the fields are given here. The tags KOD, PRJ_NUMB and NUMB, which the index test expects,
  // are not part of this list.
  void make_head() {
    make_table(QStringLiteral("COMPANY/head.dbf"),
               {"PRJ_KOD:C:4", "PRJ_KEY:C:10", "PRJ_PARENT:C:10", "PRJ_NUMB:N:4", "N0:N:3",
                "N1:N:3", "N2:N:3", "N3:N:3", "N4:N:3", "N5:N:3"});
  }
  // ASSERT_TRUE returns from this helper only: a failed add_rec ends the loop, but the calling
  // test runs on with fewer records.
  void append(const QString& alias, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(add_rec(env, 0, alias));
  }
};

// No make_table comes first, so the table can only come from the open itself. Creating it must
// raise no dialog.
TEST_F(OpenerTest, NonconfIsCreatedInTheYearWithItsTwoTags) {
  const QString alias = opn_basa(env, QStringLiteral("NONCONF"));
  ASSERT_EQ(alias, QStringLiteral("NONCONF"));
  EXPECT_TRUE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/NONCONF.dbf"))));
  OpenTable* t = ws.find(alias);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tags(), (QStringList{QStringLiteral("C_KOD"), QStringLiteral("C_DATE")}));
  // Compared in upper case, so the test does not depend on the case in which the active tag's name
  // is kept.
  EXPECT_EQ(t->order().toUpper(), QStringLiteral("C_KOD"));
  EXPECT_EQ(ws.current_slot(), Workspace::kFirstAutoSlot);
  EXPECT_TRUE(prompter.dialogs().isEmpty());
}

// The first open leaves head.cdx behind, which the checked remove relies on. The tables are closed
// before the file goes, so the second open has to work from the disk.
TEST_F(OpenerTest, HeadRebuildsItsThreeTagsWhenTheIndexFileIsGone) {
  make_head();
  ASSERT_FALSE(opn_basa(env, QStringLiteral("HEAD")).isEmpty());
  ws.close_all();
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("COMPANY/head.cdx"))));
  ASSERT_EQ(opn_basa(env, QStringLiteral("HEAD")), QStringLiteral("HEAD"));
  OpenTable* t = ws.find(QStringLiteral("HEAD"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tags(), (QStringList{QStringLiteral("KOD"), QStringLiteral("PRJ_NUMB"),
                                    QStringLiteral("NUMB")}));
  EXPECT_EQ(t->order(), QStringLiteral("KOD"));
  EXPECT_FALSE(t->exclusive());  // reopened in the mode asked for
}

// A year table made before doc_m was created binary gets the flag at its first exclusive open;
// a shared open leaves the header alone.
TEST_F(OpenerTest, AnExclusiveOpenFlagsTheDocumentMemoAsRawBytes) {
  make_table(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"),
             {"DOC_KEY:C:10", "DOC_PARENT:C:10", "DOC_DATE:D", "KOD_HEAD:C:14", "DOC_M:M"});
  // Looks the table up anew on each call, because close_all and the next open come between the
  // calls. It uses the result unchecked, so USERDOCS has to be open whenever it runs.
  auto binary = [&] {
    OpenTable* t = ws.find(QStringLiteral("USERDOCS"));
    const int doc = t->table().field_index("doc_m");
    return t->table().fields()[size_t(doc)].binary();
  };
  ASSERT_FALSE(opn_basa(env, QStringLiteral("USERDOCS")).isEmpty());
  EXPECT_FALSE(binary());
  ws.close_all();
  ASSERT_FALSE(opn_basa(env, QStringLiteral("USERDOCS"), OpenArgs().set_exclusive()).isEmpty());
  EXPECT_TRUE(binary());
  ws.close_all();
  ASSERT_FALSE(opn_basa(env, QStringLiteral("USERDOCS")).isEmpty());
  EXPECT_TRUE(binary());  // in the file, not only in memory
}

// The leading "?" makes opn_basa return the file's path instead of an alias. No table is made
// beforehand, and afterwards only the files remain: nothing is open and slot 1 is still current.
TEST_F(OpenerTest, PathOnlyModeBuildsTheIndexAndLeavesNothingOpen) {
  const QString p = opn_basa(env, QStringLiteral("?FIND_KEY"));
  EXPECT_EQ(p, path(QStringLiteral("CLASS/find_key.dbf")));
  EXPECT_EQ(ws.open_count(), 0);
  EXPECT_TRUE(file_exists(path(QStringLiteral("CLASS/find_key.cdx"))));
  EXPECT_EQ(ws.current_slot(), 1);
}

// Covers both answers to the same question: No gives an empty alias and opens nothing, Yes leaves
// through ProgramExit.
TEST_F(OpenerTest, MissingTableAsksWhetherToQuit) {
  prompter.answer(Button::No);
  EXPECT_TRUE(opn_basa(env, QStringLiteral("HEAD")).isEmpty());
  ASSERT_EQ(prompter.dialogs().size(), 1);
  EXPECT_EQ(prompter.dialogs()[0],
            path(QStringLiteral("COMPANY/head.dbf")) + QStringLiteral(" Not Found ... Quit ? "));
  EXPECT_EQ(ws.open_count(), 0);

  prompter.answer(Button::Yes);
  EXPECT_THROW(opn_basa(env, QStringLiteral("HEAD")), ProgramExit);
}

// The path checked is the spelling found on the disk, not the one asked for, so a table whose name
// is in capitals keeps it.
TEST_F(OpenerTest, FindsFilesWrittenInAnotherCase) {
  make_table(QStringLiteral("CLASS/USERLIST.DBF"), {"US_NAME:C:8", "US_CODE:C:4"});
  ASSERT_EQ(opn_basa(env, QStringLiteral("USERLIST")), QStringLiteral("USERLIST"));
  EXPECT_EQ(ws.find(QStringLiteral("USERLIST"))->path(),
            path(QStringLiteral("CLASS/USERLIST.DBF")));
}

TEST_F(OpenerTest, AnOpenSharedTableIsNotReopenedForACallerThatDoesNotSelect) {
  make_head();
  ASSERT_FALSE(opn_basa(env, QStringLiteral("HEAD")).isEmpty());
  OpenTable* first = ws.find(QStringLiteral("HEAD"));
  // Slot 3 is not HEAD's own slot, so an open that selected the table by mistake would show in
  // current_slot.
  ws.select(3);
  EXPECT_EQ(opn_basa(env, QStringLiteral("HEAD"), OpenArgs().set_no_select()),
            QStringLiteral("HEAD"));
  // The same pointer means the table was not closed and opened again, so pointers to it held by
  // other callers stay usable.
  EXPECT_EQ(ws.find(QStringLiteral("HEAD")), first);
  EXPECT_EQ(ws.current_slot(), 3);
  // Selecting reopens in the alias's own slot; the alias stays unique.
  EXPECT_EQ(opn_basa(env, QStringLiteral("HEAD")), QStringLiteral("HEAD"));
  EXPECT_EQ(ws.open_count(), 1);
  EXPECT_EQ(ws.current_slot(), Workspace::kFirstAutoSlot);
}

TEST_F(OpenerTest, ATableHeldExclusivelyElsewhereCanBeGivenUp) {
  make_head();
  // A second Workspace in the same process plays the other workstation. It has to outlive the call
  // under test, since its exclusive open is what blocks env.
  Workspace other_ws;
  DataEnv other{g, other_ws, prompter, clock, pause, nullptr};
  ASSERT_FALSE(opn_basa(other, QStringLiteral("HEAD"), OpenArgs().set_exclusive()).isEmpty());
  // Both workstations share one prompter, so whatever the other's open reported is dropped before
  // the exact comparison below.
  prompter.clear();
  prompter.answer(Button::Retry);
  prompter.answer(Button::Cancel);
  // A positive wait ends in a question. Retry starts a second wait of 0.2, which ends in the same
  // question, and Cancel then gives up with an empty alias: two answers, two equal dialogs.
  EXPECT_TRUE(opn_basa(env, QStringLiteral("HEAD"), OpenArgs().set_wait(0.2)).isEmpty());
  const QString file = path(QStringLiteral("COMPANY/head.dbf"));
  EXPECT_EQ(prompter.dialogs(),
            (QStringList{QStringLiteral("File ") + file + QStringLiteral(" Can't Be Locked.."),
                         QStringLiteral("File ") + file + QStringLiteral(" Can't Be Locked..")}));
  EXPECT_TRUE(prompter.statuses().contains(file + QStringLiteral(" Can't Be Used ...")));
  EXPECT_FALSE(ws.used(QStringLiteral("HEAD")));
}

TEST_F(OpenerTest, WaitingWithoutLimitShowsTheFileAndEndsOnEscYes) {
  make_head();
  Workspace other_ws;
  DataEnv other{g, other_ws, prompter, clock, pause, nullptr};
  ASSERT_FALSE(opn_basa(other, QStringLiteral("HEAD"), OpenArgs().set_exclusive()).isEmpty());
  prompter.clear();
  // Esc after a while, No (go on waiting); Esc again, Yes.
  pause.on_sleep = [&](int n) {
    if (n == 30 || n == 60) prompter.press_escape();
  };
  prompter.answer(Button::No);
  prompter.answer(Button::Yes);
  EXPECT_THROW(opn_basa(env, QStringLiteral("HEAD"), OpenArgs().set_wait(0)), ProgramExit);
  const QString file = path(QStringLiteral("COMPANY/head.dbf"));
  // value(0) gives an empty string for an empty list, so a missing status fails the comparison
  // instead of indexing out of range.
  EXPECT_EQ(prompter.statuses().value(0),
            QStringLiteral("Waiting File ") + file + QStringLiteral(" ..."));
  // One status line serves the whole wait: neither the repeated tries nor the No after the first
  // Esc puts it up again.
  EXPECT_EQ(
      prompter.statuses().count(QStringLiteral("Waiting File ") + file + QStringLiteral(" ...")),
      1);
  EXPECT_EQ(prompter.dialogs(), (QStringList{QStringLiteral("Do You Want To Quit ?"),
                                             QStringLiteral("Do You Want To Quit ?")}));
}

// Keeps what a reindex reports, in the order of the calls. env.reindex holds a plain pointer to
// it, so it must live until the last reindex has returned. The lists grow across runs until a test
// clears them.
class RecordingProgress final : public ReindexProgress {
 public:
  void show_file(const QString& p) override { files << p; }
  void shape_col(double f) override { fractions << f; }
  void show_counter(const QString& t) override { counters << t; }
  void hide_counter() override { ++hidden; }
  QStringList files;
  QList<double> fractions;
  QStringList counters;
  int hidden = 0;
};

TEST_F(OpenerTest, ReindexBasSkipsMissingTablesAndPacks) {
  make_head();
  make_table(QStringLiteral("COMPANY/templat.dbf"),
             {"PRJ_KOD:C:4", "PRJ_KEY:C:10", "DOC_M:M", "DOC_G:G"});
  ASSERT_FALSE(opn_basa(env, QStringLiteral("HEAD")).isEmpty());
  append(QStringLiteral("HEAD"), 3);
  OpenTable* head = ws.find(QStringLiteral("HEAD"));
  ASSERT_TRUE(head->table().go(2).ok());
  // The table is open in shared mode, so the record is locked before its deleted mark is written.
  ASSERT_TRUE(rec_lock(env, 0, QStringLiteral("HEAD")));
  ASSERT_TRUE(head->table().set_deleted(true).ok());
  ws.close_all();

  RecordingProgress progress;
  env.reindex = &progress;
  EXPECT_EQ(opn_basa(env, QStringLiteral("REINDEX_BAS"), OpenArgs().set_wait(0)),
            QStringLiteral("REINDEX_BAS"));
  EXPECT_EQ(progress.files, (QStringList{path(QStringLiteral("COMPANY/head.dbf")),
                                         path(QStringLiteral("COMPANY/templat.dbf"))}));
  // The fractions are positions in a group of 25: head is 1/25 and templat 25/25. The missing
  // tables in between report nothing but still count in the divisor.
  EXPECT_EQ(progress.fractions, (QList<double>{1.0 / 25, 1.0}));
  EXPECT_EQ(ws.open_count(), 0);
  EXPECT_TRUE(file_exists(path(QStringLiteral("COMPANY/templat.cdx"))));

  // Opened directly to count what is on the disk: three records were added and the second was
  // marked deleted, so packing leaves 2.
  auto t = xbase::Table::open(path(QStringLiteral("COMPANY/head.dbf")).toStdString());
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*(*t)->record_count(), 2u);
}

TEST_F(OpenerTest, ReindexModesReportTheirFractions) {
  make_table(QStringLiteral("CLASS/shipfile.dbf"), {"SHIPNAME:C:20", "DIR_BR:C:8"});
  make_table(QStringLiteral("CLASS/userlist.dbf"), {"US_NAME:C:8", "US_CODE:C:4"});
  ASSERT_TRUE(NEW_FILE(QStringLiteral("FIND_KEY"), path(QStringLiteral("CLASS/find_key.dbf"))));
  // The class group also covers the reference tables without a group number.
  make_table(QStringLiteral("CLASS/ISM_TYP.dbf"), {"KOD_TYP:C:2", "NAME_TYP:C:60"});
  RecordingProgress progress;
  env.reindex = &progress;
  opn_basa(env, QStringLiteral("REINDEXCLASS"), OpenArgs().set_wait(0));
  // Four of seven positions have a table. The gaps at 2/7, 5/7 and 7/7 are missing ones, so a run
  // need not end on 1.0.
  EXPECT_EQ(progress.fractions, (QList<double>{1.0 / 7, 3.0 / 7, 4.0 / 7, 6.0 / 7}));
  EXPECT_TRUE(file_exists(path(QStringLiteral("CLASS/ISM_TYP.cdx"))));

  // The same recorder serves the second run, and its fractions would otherwise be appended to the
  // first run's four.
  progress.fractions.clear();
  make_table(QStringLiteral("USER/VES_DATA/2005/userjour.dbf"), {"J_USER:C:8", "J_DT:T"});
  opn_basa(env, QStringLiteral("REINDEX_VES"), OpenArgs().set_wait(0));
  EXPECT_EQ(progress.fractions, (QList<double>{1.0}));
  EXPECT_TRUE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userjour.cdx"))));
}

}  // namespace
}  // namespace ism
