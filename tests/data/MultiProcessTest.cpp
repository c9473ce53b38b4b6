// Several workstations at once, as separate processes on one data directory.
#include <QProcess>
#include <memory>
#include <set>
#include <vector>

#include "DataFixture.h"
#include "data/CodeCounter.h"
#include "data/Counters.h"
#include "data/IndexFiles.h"
#include "data/Records.h"
#include "xbase/CdxIndex.h"

namespace ism {
namespace {

// Eight processes with 500 draws each make the 4,000 codes or keys that the tests below count.
constexpr int kProcesses = 8;
constexpr int kEach = 500;

// Starts every process before any is waited for, so that they really overlap. QProcess can be
// neither copied nor moved, hence the pointers; destroying the vector kills what still runs.
std::vector<std::unique_ptr<QProcess>> start(const QList<QStringList>& argument_lists) {
  std::vector<std::unique_ptr<QProcess>> procs;
  for (const QStringList& args : argument_lists) {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(ISM_DATA_WORKER), args);
    procs.push_back(std::move(p));
  }
  return procs;
}

// Returns the worker's output, one code or key per line. EXPECT is used because ASSERT works only
// in functions returning void.
QStringList finish(QProcess& p) {
  EXPECT_TRUE(p.waitForFinished(240000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class MultiProcess : public test::DataFixture {};

TEST_F(MultiProcess, EightWorkstationsDrawDifferentCodesInSequence) {
  ASSERT_TRUE(create_table(acc_inf_path(env), catalogue::acc_inf_structure()).ok());
  QList<QStringList> args;
  for (int i = 0; i < kProcesses; ++i)
    args << QStringList{QStringLiteral("codes"), g.SPR_klas, QStringLiteral("NCON"),
                        QString::number(kEach)};
  auto procs = start(args);
  std::set<QByteArray> all;
  for (auto& p : procs) {
    QByteArray previous;
    for (const QString& line : finish(*p)) {
      // Codes travel as hex: their bytes above 127 would not survive the UTF-8 conversion in
      // finish.
      const QByteArray code = QByteArray::fromHex(line.toLatin1());
      EXPECT_LT(previous, code);  // each workstation sees the counter go up
      previous = code;
      all.insert(code);
    }
  }
  // The set drops repeats, so a full count means that no two workstations drew the same code.
  ASSERT_EQ(all.size(), size_t(kProcesses * kEach));
  // Together they are exactly the first 4,000 codes of the sequence.
  QByteArray code;
  // The set iterates in ascending byte order, which is also the counter's order. Starting from the
  // empty code, each step must give exactly the next element; a code drawn but never reported
  // would show up as a gap.
  for (const QByteArray& got : all) {
    code = *next_code(code);
    ASSERT_EQ(got, code);
  }
  // One record for the kind, although every workstation found none at first.
  auto t = xbase::Table::open(acc_inf_path(env).toStdString());
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*(*t)->record_count(), 1u);
}

TEST_F(MultiProcess, EightWorkstationsAppendingWithKeysNeverShareAKey) {
  const QString file = path(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"));
  make_table(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"), {"DOC_KEY:C:10", "DOC_NAME:C:20"});
  {
    // The exclusive open lasts only for this block; the workers need the table free before they
    // start.
    auto t = xbase::Table::open(file.toStdString(), test::exclusive_open());
    ASSERT_TRUE(t.ok());
    // KEYNUM sorts keys by number: 9_ and 10_ become 9 and 10 right-aligned in ten characters, so
    // 9 comes first, while as plain text 10_ would precede 9_.
    ASSERT_TRUE(index_files::build(
                    **t, {{QStringLiteral("DOC_KEY"), QStringLiteral("doc_key"), {}},
                          {QStringLiteral("KEYNUM"), QStringLiteral("STR(VAL(doc_key),10,0)"), {}}})
                    .ok());
  }
  QList<QStringList> args;
  for (int i = 0; i < kProcesses; ++i)
    args << QStringList{QStringLiteral("append"), file, QString::number(kEach)};
  auto procs = start(args);
  std::set<QString> reported;
  for (auto& p : procs)
    for (const QString& key : finish(*p)) reported.insert(key);
  // Checks what the workers said they stored; the loop below counts what the file really holds, so
  // a key lost or overwritten after being reported is noticed too.
  EXPECT_EQ(reported.size(), size_t(kProcesses * kEach));

  auto t = xbase::Table::open(file.toStdString());
  ASSERT_TRUE(t.ok());
  ASSERT_EQ(*(*t)->record_count(), uint32_t(kProcesses * kEach));
  std::set<std::string> stored;
  // Record numbers start at 1, so the last one equals the count.
  for (uint32_t r = 1; r <= uint32_t(kProcesses * kEach); ++r) {
    ASSERT_TRUE((*t)->go(r).ok());
    stored.insert(*(*t)->get_string(0));
  }
  EXPECT_EQ(stored.size(), size_t(kProcesses * kEach));
  auto index = xbase::CdxIndex::open(**t);
  ASSERT_TRUE(index.ok());
  auto check = (*index)->check();
  ASSERT_TRUE(check.ok());
  EXPECT_TRUE(check->ok());
  // The index was opened on the table and is released first, then the table, before another
  // process checks the files.
  index->reset();
  t->reset();

  QProcess ismdb;
  ismdb.start(QStringLiteral(ISM_ISMDB), {QStringLiteral("check"), file});
  ASSERT_TRUE(ismdb.waitForFinished(60000));
  EXPECT_EQ(ismdb.exitCode(), 0) << ismdb.readAllStandardOutput().toStdString()
                                 << ismdb.readAllStandardError().toStdString();

  // The check really reads the index: a record appended behind its back is reported.
  {
    // Appending through the table alone, with no index opened, leaves the new record without keys,
    // so the check must now fail.
    auto behind = xbase::Table::open(file.toStdString(), test::exclusive_open());
    ASSERT_TRUE(behind.ok());
    ASSERT_TRUE((*behind)->append_blank().ok());
    ASSERT_TRUE((*behind)->close().ok());
  }
  ismdb.start(QStringLiteral(ISM_ISMDB), {QStringLiteral("check"), file});
  ASSERT_TRUE(ismdb.waitForFinished(60000));
  EXPECT_NE(ismdb.exitCode(), 0) << ismdb.readAllStandardOutput().toStdString();
}

TEST_F(MultiProcess, ARecordLockedElsewhereIsWaitedForAndTakenWhenReleased) {
  make_table(QStringLiteral("CLASS/userlist.dbf"), {"US_NAME:C:8", "US_CODE:C:4"});
  ASSERT_EQ(opn_basa(env, QStringLiteral("USERLIST")), QStringLiteral("USERLIST"));
  ASSERT_TRUE(add_rec(env, 0, QStringLiteral("USERLIST")));
  // Releases the record so that the worker can lock it.
  unlock(env, QStringLiteral("USERLIST"));

  auto procs = start({{QStringLiteral("hold"), path(QStringLiteral("CLASS/userlist.dbf")),
                       QStringLiteral("1"), QStringLiteral("1500")}});
  QProcess& holder = *procs[0];
  // Waits until the worker reports its lock; otherwise rec_lock could get the record first and
  // never have to wait.
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

  SystemClock real_clock;
  Pause real_pause;
  // The fixture's pause only moves a fixed clock, so no real time would pass for the worker's 1500
  // ms. This environment waits for real but shares the workspace and the prompter, which is why
  // the status can be read below.
  DataEnv live{g, ws, prompter, real_clock, real_pause, nullptr};
  ASSERT_TRUE(ws.find(QStringLiteral("USERLIST"))->table().go(1).ok());
  EXPECT_TRUE(rec_lock(live, 0, QStringLiteral("USERLIST")));
  EXPECT_EQ(prompter.statuses().value(0), QStringLiteral("Waiting Record ... Waiting Record ..."));
  // The "locked" line was already read above, so only the release message is left.
  EXPECT_EQ(finish(holder), QStringList{QStringLiteral("unlocked")});
}

}  // namespace
}  // namespace ism
