// Locks between workstations, with a second process as the other workstation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "TableTestUtil.h"
#include "xbase/CdxIndex.h"

namespace xbase {
namespace {

using testing::must;
using testing::open_or_die;
using testing::TempDir;

// The other workstation: runs the child, reads its first line, holds it until release().
class Workstation {
 public:
  // Takes args by value because execv wants writable char pointers into the strings. The
  // constructor blocks in fgets until the child has printed a line or ended, so once the object
  // exists the child has reached the state its reply reports. If execv fails, the child exits with
  // 127 and prints nothing, which leaves the reply empty.
  explicit Workstation(std::vector<std::string> args) {
    int to_child[2], from_child[2];
    EXPECT_EQ(::pipe(to_child), 0);
    EXPECT_EQ(::pipe(from_child), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      std::vector<char*> argv;
      static std::string exe = XBASE_LOCK_CHILD;
      argv.push_back(exe.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    // Keeping this end open keeps the child's standard input from reaching its end; release()
    // closes it to let the child finish.
    stdin_ = to_child[1];
    // Programs the test starts meanwhile must not hold the child's standard input open.
    ::fcntl(stdin_, F_SETFD, FD_CLOEXEC);
    ::fcntl(from_child[0], F_SETFD, FD_CLOEXEC);
    out_ = ::fdopen(from_child[0], "r");
    // Takes at most 511 characters; the rest of a longer line would come out of the following
    // next_line().
    char line[512] = {0};
    if (std::fgets(line, sizeof line, out_)) reply_ = line;
    while (!reply_.empty() && reply_.back() == '\n') reply_.pop_back();
  }
  ~Workstation() { release(); }
  const std::string& reply() const { return reply_; }
  // The child's next line of output (waits for it); "" at end of output.
  std::string next_line() {
    char line[512] = {0};
    std::string r = std::fgets(line, sizeof line, out_) ? line : "";
    while (!r.empty() && r.back() == '\n') r.pop_back();
    return r;
  }
  // Runs from the destructor, from kill_hard() and directly from tests, so pid_ turns -1 to make a
  // repeated call do nothing. Standard input must be closed before waitpid: a child that is
  // waiting for its end would otherwise never exit, and the wait would not return.
  void release() {
    if (pid_ <= 0) return;
    ::close(stdin_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    std::fclose(out_);
    pid_ = -1;
  }
  // SIGKILL cannot be caught, so the child runs no destructors and closes nothing itself;
  // release() then collects the dead process. Needs a child that is still held, so it has to come
  // before any release().
  void kill_hard() {
    ::kill(pid_, SIGKILL);
    release();
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  FILE* out_ = nullptr;
  std::string reply_;
};

// Gives each test its own directory with a table of three records, "rec 1" to "rec 3". The
// exclusive open in SetUp ends with that function, so the tests can open the table in either mode.
// NAME is 20 wide and reads back padded with spaces, which the comparisons below take into
// account.
class Locks : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "shared.dbf";
    ASSERT_OK(Table::create(path_, {{"NAME", FieldType::Character, 20}, {"TXT", FieldType::Memo}}));
    auto t = open_or_die(path_, {.mode = OpenMode::Exclusive});
    for (int i = 0; i < 3; ++i) {
      ASSERT_OK(t->append_blank());
      ASSERT_OK(t->replace(0, std::string("rec ") + std::to_string(i + 1)));
    }
  }
  TempDir dir_;
  std::filesystem::path path_;
};

// The inner block ends the exclusive child before this process opens the table shared; the second
// half then needs that shared open to stay alive while the two other children try theirs.
TEST_F(Locks, SharedAndExclusiveOpensExcludeEachOther) {
  {
    Workstation other({path_.string(), "exclusive"});
    ASSERT_EQ(other.reply(), "OK");
    auto mine = Table::open(path_);
    ASSERT_FALSE(mine.ok());
    EXPECT_EQ(mine.error().kind, ErrorKind::InUse);
    const auto start = std::chrono::steady_clock::now();
    mine = Table::open(path_, {.wait_seconds = 0.3});
    EXPECT_EQ(mine.error().kind, ErrorKind::InUse);
    // The bound is 10 ms below the requested 0.3 s, to leave room for timer rounding; an open that
    // failed at once would still be caught.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
  }
  auto mine = open_or_die(path_);  // shared
  Workstation shared_too({path_.string(), "shared"});
  EXPECT_EQ(shared_too.reply(), "OK");
  Workstation exclusive({path_.string(), "exclusive"});
  // rfind with position 0 is a prefix test, so text after INUSE in the reply does not matter.
  EXPECT_EQ(exclusive.reply().rfind("INUSE", 0), 0u) << exclusive.reply();
}

// The other side lets go about 200 ms into a wait of up to 5 s. The join comes before the result
// is checked and before `other` is destroyed, so two threads never run release() at the same time.
TEST_F(Locks, ExclusiveOpenSucceedsOnceTheOtherCloses) {
  Workstation other({path_.string(), "shared"});
  ASSERT_EQ(other.reply(), "OK");
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.release();
  });
  auto mine = Table::open(path_, {.mode = OpenMode::Exclusive, .wait_seconds = 5});
  closer.join();
  EXPECT_TRUE(mine.ok()) << mine.error().message;
}

TEST_F(Locks, RecordLocksAndTheTableLock) {
  auto mine = open_or_die(path_);
  Workstation other({path_.string(), "shared", "record", "2"});
  ASSERT_EQ(other.reply(), "OK");
  ASSERT_OK(mine->go(2));
  auto st = mine->lock_record();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().kind, ErrorKind::InUse);
  // In a shared open, a write to a record that another workstation has locked is refused as well,
  // not only the explicit lock.
  EXPECT_EQ(mine->replace(0, std::string("x")).error().kind, ErrorKind::InUse);
  EXPECT_EQ(mine->lock_table().error().kind, ErrorKind::InUse);
  // Record locks are independent of each other: record 3 can be had while record 2 is taken.
  ASSERT_OK(mine->lock_record(3));
  {
    // At this point record 2 is locked by the first child and record 3 by this process; a table
    // lock must be refused while others hold record locks.
    Workstation table_lock({path_.string(), "shared", "table"});
    EXPECT_EQ(table_lock.reply().rfind("INUSE", 0), 0u) << table_lock.reply();
  }
  other.release();
  ASSERT_OK(mine->lock_record(2, 2));
  ASSERT_OK(mine->replace(0, std::string("mine")));
  ASSERT_OK(mine->unlock_record());
  Workstation reader({path_.string(), "shared", "record", "2"});
  EXPECT_EQ(reader.reply(), "OK");
}

// The locks have to belong to the open table, not to the process: classic fcntl record locks do
// not conflict within one process and would let b lock the record a already holds.
TEST_F(Locks, TwoOpensInOneProcessExcludeEachOther) {
  auto a = open_or_die(path_);
  auto b = open_or_die(path_);
  ASSERT_OK(a->lock_record(1));
  EXPECT_EQ(b->lock_record(1).error().kind, ErrorKind::InUse);
  ASSERT_OK(a->unlock_record(1));
  ASSERT_OK(b->lock_record(1));
}

TEST_F(Locks, ConcurrentAppendsLoseNothing) {
  auto mine = open_or_die(path_);
  {
    Workstation a({path_.string(), "shared", "append", "200"});
    Workstation b({path_.string(), "shared", "append", "200"});
    for (int i = 0; i < 100; ++i) {
      // The new record stays locked from here to unlock_record(), so its name is filled in before
      // others can lock it.
      ASSERT_OK(mine->append_blank(30));
      ASSERT_OK(mine->replace(0, std::string("parent")));
      ASSERT_OK(mine->unlock_record());
    }
    EXPECT_EQ(a.reply(), "OK");
    EXPECT_EQ(b.reply(), "OK");
  }
  // Both children have exited at the end of the block above, so the count is final: 3 from SetUp,
  // 200 from each child and 100 from here make 503.
  EXPECT_EQ(*mine->record_count(), 503u);
  int parents = 0, blank = 0;
  for (must(mine->top()); !mine->eof(); must(mine->skip())) {
    const auto name = *mine->get_string(0);
    parents += name.rfind("parent", 0) == 0;
    // A name of 20 spaces would be a record that was appended but whose replace got lost.
    blank += name == std::string(20, ' ');
  }
  EXPECT_EQ(parents, 100);
  EXPECT_EQ(blank, 0);
}

// A walk in record order reaches what another workstation appends while it walks, after the
// records it had already read ahead, and its last skip finds no more.
TEST_F(Locks, AWalkInRecordOrderSeesAppendsByAnother) {
  auto mine = open_or_die(path_, {.read_only = true});
  must(mine->top());  // reads the three records there are ahead
  std::vector<std::string> names{*mine->get_string(0)};
  // Stops on record 2, so the appends happen in the middle of the walk, with record 3 still to
  // come.
  must(mine->skip());
  names.push_back(*mine->get_string(0));
  {
    Workstation other({path_.string(), "shared", "append", "4"});
    ASSERT_EQ(other.reply(), "OK");
  }
  for (must(mine->skip()); !mine->eof(); must(mine->skip())) names.push_back(*mine->get_string(0));
  const auto padded = [](std::string s) { return s + std::string(20 - s.size(), ' '); };
  EXPECT_EQ(names, (std::vector<std::string>{padded("rec 1"), padded("rec 2"), padded("rec 3"),
                                             padded("child 0"), padded("child 1"),
                                             padded("child 2"), padded("child 3")}));
  // At the end of the file the record number is one past the last record: 3 + 4 records give 8.
  EXPECT_EQ(mine->recno(), 8u);
}

TEST_F(Locks, AChangeByAnotherIsSeenAfterLocking) {
  auto mine = open_or_die(path_);
  ASSERT_OK(mine->go(1));
  // Reading the record first matters: it puts the old content in this open's hands, so the read
  // after lock_record() shows that locking fetches the record anew.
  EXPECT_EQ(*mine->get_string(0), "rec 1" + std::string(15, ' '));
  Workstation other({path_.string(), "shared", "replace", "1", "changed"});
  ASSERT_EQ(other.reply(), "OK");
  ASSERT_OK(mine->lock_record());
  EXPECT_EQ(*mine->get_string(0), "changed" + std::string(13, ' '));
}

TEST_F(Locks, AKilledWriterLeavesAReadableTable) {
  {
    Workstation writer({path_.string(), "exclusive", "append", "3000"});
    ASSERT_EQ(writer.reply(), "OK");
    writer.kill_hard();  // the appends are done, but the table was never closed
  }
  auto t = open_or_die(path_);
  ASSERT_TRUE(t);
  // Only the three records of SetUp, whose writer closed the table normally, are required; how
  // many of the killed writer's appends are counted is left open.
  EXPECT_GE(*t->record_count(), 3u);
  for (must(t->top()); !t->eof(); must(t->skip())) ASSERT_OK(t->get_string(0));
}

// One workstation walks an index order again and again while another appends thousands of
// records to the same tag (leaf and interior splits included). Every walk must finish
// without an error and see the keys in order; once the appends are done, it sees them all.
TEST_F(Locks, ScanningAnOrderWhileAnotherAppends) {
  constexpr uint32_t kAppends = 20000;
  {
    auto t = open_or_die(path_, {.mode = OpenMode::Exclusive});
    auto idx = CdxIndex::create(*t, {TagSpec{"name", "name", "", false, false}});
    ASSERT_TRUE(idx.ok()) << idx.error().message;
  }
  auto mine = open_or_die(path_);
  auto idx = CdxIndex::open(*mine);
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  auto& index = **idx;
  ASSERT_OK(index.set_order("name"));

  Workstation other({path_.string(), "shared", "indexed-append", std::to_string(kAppends)});
  ASSERT_EQ(other.reply(), "STARTED");
  int walks = 0, partial = 0;
  size_t seen = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Each walk starts counting from zero, so the loop ends with the first walk that sees all 20003
  // records, or at the deadline, which keeps a lost record from looping forever.
  while (seen < 3 + kAppends && std::chrono::steady_clock::now() < deadline) {
    std::string previous;
    seen = 0;
    ASSERT_OK(mine->top());
    while (!mine->eof()) {
      auto name = mine->get_string(0);
      ASSERT_TRUE(name.ok()) << name.error().message;
      // Equal neighbours are allowed; a key smaller than the one before it means the walk went
      // wrong among changing pages.
      ASSERT_LE(previous, *name) << "walk " << walks << ", record " << mine->recno();
      previous = *name;
      ++seen;
      ASSERT_OK(mine->skip(1));
    }
    ASSERT_LE(seen, 3 + kAppends);
    ++walks;
    // Counts walks that ended before all records were there. At least one is needed, or the test
    // would have scanned only a finished index.
    partial += seen < 3 + kAppends;
  }
  EXPECT_EQ(other.next_line(), "OK");
  EXPECT_EQ(seen, 3 + kAppends);
  EXPECT_GT(partial, 0) << "the walks did not overlap the appends";
  auto report = index.check();
  ASSERT_TRUE(report.ok()) << report.error().message;
  for (const std::string& p : report->problems) ADD_FAILURE() << p;
}

// Seeks in a shared open keep cached pages only while nobody else has changed the file, and a
// cache trimmed to a budget far below the tag's size gives the same answers. Between the two
// rounds of seeks another workstation adds as many keys again, scattered among the first ones,
// so that nearly every page the cache holds is split or rewritten.
TEST_F(Locks, SeeksSeeAnotherWritersPagesWhateverTheCacheKeeps) {
  constexpr uint32_t kBatch = 3000;
  // The multiplier is odd, so multiplying modulo 2^32 maps different i to different keys, while
  // neighbours land far apart: 1 gives k9e3779b1 and 2 gives k3c6ef362. The child must write the
  // same keys, since seek_all looks them up.
  const auto key = [](uint32_t i) {
    char k[16];
    std::snprintf(k, sizeof k, "k%08x", i * 2654435761u);
    return std::string(k);
  };
  for (size_t budget : {CdxPageCache::kDefaultBudget, size_t{16} << 10}) {
    SCOPED_TRACE("cache budget " + std::to_string(budget));
    {
      auto t = open_or_die(path_, {.mode = OpenMode::Exclusive});
      // Empties the table so that record numbers start at 1 again for each budget; seek_all relies
      // on key(i) being in record i.
      ASSERT_OK(t->zap());
      auto idx = CdxIndex::create(*t, {TagSpec{"name", "name", "", false, false}});
      ASSERT_TRUE(idx.ok()) << idx.error().message;
    }
    auto mine = open_or_die(path_);
    auto idx = CdxIndex::open(*mine);
    ASSERT_TRUE(idx.ok()) << idx.error().message;
    CdxIndex& index = **idx;
    index.set_cache_budget(budget);
    ASSERT_OK(index.set_order("name"));
    const auto seek_all = [&](uint32_t batches) {
      for (uint32_t i = 1; i <= batches * kBatch; ++i) {
        auto found = index.seek(key(i), SeekMatch::Exact);
        ASSERT_TRUE(found.ok()) << found.error().message;
        ASSERT_TRUE(*found) << key(i);
        ASSERT_EQ(mine->recno(), i) << key(i);
      }
    };
    // Batch 0 writes records 1 to 3000 and batch 1 records 3001 to 6000. The second seek_all
    // repeats the first 3000 keys, whose pages may still be cached from before the other writer
    // changed them.
    for (uint32_t batch = 0; batch < 2; ++batch) {
      Workstation other({path_.string(), "shared", "indexed-append", std::to_string(kBatch),
                         std::to_string(batch * kBatch + 1)});
      ASSERT_EQ(other.reply(), "STARTED");
      // Waits for the last append; seeking earlier could miss keys that are not written yet.
      ASSERT_EQ(other.next_line(), "OK");
      seek_all(batch + 1);
    }
    std::string previous;
    uint32_t seen = 0;
    for (must(mine->top()); !mine->eof(); must(mine->skip(1)), ++seen) {
      auto name = mine->get_string(0);
      ASSERT_TRUE(name.ok()) << name.error().message;
      // Strictly ascending, unlike the walk in the previous test, because all keys here differ; a
      // record met twice fails too.
      ASSERT_LT(previous, *name);
      previous = *name;
    }
    EXPECT_EQ(seen, 2 * kBatch);
  }
}

// ismdb append on a table another workstation has open fails at once, or waits with --wait.
TEST_F(Locks, IsmdbAppendWaitsForTheTableWithWait) {
  const std::filesystem::path input = dir_ / "in.jsonl";
  // The temporary stream closes at the end of this statement, so the line is on file before ismdb
  // reads it.
  std::ofstream(input) << "{\"NAME\":\"waited\"}\n";
  Workstation other({path_.string(), "shared"});
  ASSERT_EQ(other.reply(), "OK");
  auto busy = testing::run_program({ISMDB_EXE, "append", path_.string()}, input);
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.err.find("in use"), std::string::npos) << busy.err;
  // run_program blocks until ismdb exits, so the table has to be released from another thread.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.release();
  });
  auto waited = testing::run_program({ISMDB_EXE, "append", path_.string(), "--wait", "30"}, input);
  later.join();
  EXPECT_EQ(waited.status, 0) << waited.err;
  auto t = open_or_die(path_);
  ASSERT_TRUE(t);
  // Three records plus one: the waiting append added its line, and the refused one left nothing
  // behind.
  EXPECT_EQ(*t->record_count(), 4u);
}

}  // namespace
}  // namespace xbase
