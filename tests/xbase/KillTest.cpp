// Writers killed in the middle of their work: every write, rename, sync and truncate of an
// operation is a kill point (the killpoint library, preloaded). After each kill the table
// opens, every record committed before the operation is there, no tag definition is lost and
// the index agrees with the table (rebuilt on open when it did not). Sixteen shared writers
// with four of them killed at random moments leave an index that agrees with the table too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"
#include "TableTestUtil.h"
#include "xbase/CdxIndex.h"

namespace xbase {
namespace {

using testing::must;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr int kSeedRecords = 300;

const std::vector<TagSpec> kTags{{"KOD", "KOD", "", false, false},
                                 {"NUM", "NUM", "", false, false},
                                 {"BIG", "UPPER(KOD)", "NUM > 100", false, false}};

// Text joined with append (GCC 12 warns falsely about operator+ on short literals).
std::string join(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string seed_kod(int i) { return join({"S", std::to_string(1000 + i)}); }

// A table of kSeedRecords records (every seventh deleted, each with a memo) and its index.
void make_seed(const fs::path& dir) {
  const fs::path p = dir / "t.dbf";
  ASSERT_OK(Table::create(p, {{"KOD", FieldType::Character, 20},
                              {"NUM", FieldType::Numeric, 10},
                              {"NOTE", FieldType::Memo}}));
  auto t = testing::open_or_die(p, {.mode = OpenMode::Exclusive});
  ASSERT_TRUE(t);
  for (int i = 0; i < kSeedRecords; ++i) {
    ASSERT_OK(t->append_blank());
    ASSERT_OK(t->replace(0, seed_kod(i)));
    ASSERT_OK(t->replace(1, static_cast<double>(i)));
    ASSERT_OK(t->replace(2, std::string(50 + i % 200, 'm')));
    if (i % 7 == 3) ASSERT_OK(t->set_deleted(true));
  }
  auto idx = CdxIndex::create(*t, kTags);
  ASSERT_OK(idx);
}

struct Spawned {
  int status = -1;  // exit status; -1 when killed
  bool killed = false;
};

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& input = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  for (const auto& e : env) env_strings.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

Spawned wait_for(pid_t pid) {
  Spawned r;
  int ws = 0;
  if (pid > 0 && ::waitpid(pid, &ws, 0) == pid) {
    if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    r.killed = WIFSIGNALED(ws);
  }
  return r;
}

// One operation of the harness: the program and its input, and how many of its kill points
// are tried (0 = every one).
struct Operation {
  const char* name;
  std::vector<std::string> argv;  // "T" stands for the table's path
  std::string input;              // standard input (JSON lines for ismdb append)
  int sample = 0;
};

std::string append_lines(int n, const std::string& prefix) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += join({"{\"KOD\":\"", prefix, std::to_string(i), "\",\"NUM\":", std::to_string(i),
               ",\"NOTE\":\"note ", std::to_string(i), "\"}\n"});
  }
  return s;
}

std::vector<Operation> operations() {
  return {
      {"append (exclusive)", {ISMDB_EXE, "append", "T"}, append_lines(20, "A"), 0},
      {"append (exclusive, large)", {ISMDB_EXE, "append", "T"}, append_lines(15000, "L"), 40},
      {"append (shared)", {XBASE_CRASH_CHILD, "append-shared", "T", "12", "H"}, "", 0},
      {"replace", {XBASE_CRASH_CHILD, "replace", "T"}, "", 40},
      {"pack", {ISMDB_EXE, "pack", "T"}, "", 0},
      {"reindex", {ISMDB_EXE, "reindex", "T"}, "", 0},
      // 2 KB for the keys of three tags: each tag's keys sorted in runs on disk and merged.
      {"reindex (keys in runs on disk)", {XBASE_CRASH_CHILD, "reindex", "T", "2048"}, "", 0},
  };
}

// Runs an operation on a copy of the seed; kill_at 0 counts the kill points instead.
Spawned run_operation(const Operation& op, const fs::path& dir, long kill_at, long* points) {
  std::vector<std::string> argv = op.argv;
  for (auto& a : argv)
    if (a == "T") a = (dir / "t.dbf").string();
  const fs::path input = dir / "input.jsonl";
  std::ofstream(input) << op.input;
  std::vector<std::string> env{std::string("LD_PRELOAD=") + XBASE_KILLPOINT};
  const fs::path count = dir / "points.txt";
  if (kill_at > 0)
    env.push_back("ISM_KILL_AT=" + std::to_string(kill_at));
  else
    env.push_back("ISM_KILL_COUNT=" + count.string());
  Spawned r = wait_for(spawn(argv, env, input));
  if (points) {
    std::ifstream in(count);
    in >> *points;
  }
  return r;
}

// What every state after a kill must satisfy. `what` names the case in failures.
// `mode`: the next open, exclusive or shared (which repairs under the table lock).
void expect_consistent(const fs::path& dir, const std::string& what, bool* rebuilt = nullptr,
                       OpenMode mode = OpenMode::Exclusive) {
  auto t = Table::open(dir / "t.dbf", {.mode = mode});
  ASSERT_TRUE(t.ok()) << what << ": " << t.error().message;
  (*t)->show_deleted(true);
  std::set<std::string> kods;
  for (Status st = (*t)->top(); !(*t)->eof(); st = (*t)->skip()) {
    ASSERT_OK(st);
    auto kod = (*t)->get_string(0);
    ASSERT_OK(kod);
    std::string k = *kod;
    k.erase(0, k.find_first_not_of(' '));
    while (!k.empty() && k.back() == ' ') k.pop_back();
    const bool deleted = (*t)->deleted();
    kods.insert(k);
    std::string turned(k.rbegin(), k.rend());
    if (!deleted) kods.insert(turned);  // a replace may have turned it around
  }
  // Live seed records survive every operation (pack removes only the deleted ones).
  for (int i = 0; i < kSeedRecords; ++i) {
    if (i % 7 == 3) continue;
    EXPECT_TRUE(kods.count(seed_kod(i))) << what << ": record " << seed_kod(i) << " lost";
  }
  auto idx = CdxIndex::open(**t);
  ASSERT_TRUE(idx.ok()) << what << ": " << idx.error().message;
  if (rebuilt) *rebuilt = !(*idx)->notice().empty();
  const auto& tags = (*idx)->tags();
  ASSERT_EQ(tags.size(), kTags.size()) << what << ": tag definitions lost";
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(tags[i].name, kTags[i].name) << what;
    EXPECT_EQ(tags[i].key, kTags[i].key) << what;
    EXPECT_EQ(tags[i].filter, kTags[i].filter) << what;
  }
  auto report = (*idx)->check();
  ASSERT_OK(report);
  for (const auto& p : report->problems) ADD_FAILURE() << what << ": " << p;
  EXPECT_FALSE(fs::exists(dir / "t.cdx.writing")) << what << ": marker left after the open";
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename().string().find(".sort"), std::string::npos)
        << what << ": temporary file of a build left: " << e.path().filename();
  }
}

TEST(KillInjection, EveryStateAfterAKillOpensConsistent) {
  TempDir seed;
  make_seed(seed.path());
  int tried = 0;
  int rebuilt_count = 0;
  for (const Operation& op : operations()) {
    long points = 0;
    {
      TempDir dir;
      fs::copy(seed.path(), dir.path(), fs::copy_options::recursive);
      Spawned whole = run_operation(op, dir.path(), 0, &points);
      ASSERT_EQ(whole.status, 0) << op.name << " fails without a kill";
      expect_consistent(dir.path(), std::string(op.name) + " without a kill");
    }
    ASSERT_GT(points, 0) << op.name;
    std::vector<long> chosen;
    if (op.sample == 0 || points <= op.sample) {
      for (long n = 1; n <= points; ++n) chosen.push_back(n);
    } else {
      // The first and last few, and an even spread between them.
      for (long n = 1; n <= 3; ++n) chosen.push_back(n);
      for (int s = 1; s < op.sample - 6; ++s) chosen.push_back(1 + points * s / (op.sample - 6));
      for (long n = points - 2; n <= points; ++n) chosen.push_back(n);
    }
    std::cout << op.name << ": " << chosen.size() << " of " << points << " kill points\n";
    for (long n : chosen) {
      TempDir dir;
      fs::copy(seed.path(), dir.path(), fs::copy_options::recursive);
      Spawned r = run_operation(op, dir.path(), n, nullptr);
      const std::string what = std::string(op.name) + ", killed at point " + std::to_string(n) +
                               " of " + std::to_string(points);
      EXPECT_TRUE(r.killed) << what << ": not killed (status " << r.status << ")";
      bool rebuilt = false;
      expect_consistent(dir.path(), what, &rebuilt);
      ++tried;
      rebuilt_count += rebuilt ? 1 : 0;
    }
  }
  std::cout << "kill points tried: " << tried << ", index rebuilt on open after " << rebuilt_count
            << " of them\n";
}

// Sixteen workstations append to one shared table; four are killed at random moments.
TEST(KillInjection, SixteenSharedWritersFourKilled) {
  constexpr int kWriters = 16;
  constexpr int kEach = 1500;
  std::mt19937 rng(27);
  for (int round = 0; round < 4; ++round) {
    TempDir dir;
    make_seed(dir.path());
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w) {
      pids.push_back(spawn({XBASE_CRASH_CHILD, "append-shared", (dir / "t.dbf").string(),
                            std::to_string(kEach), join({"W", std::to_string(w), "_"})},
                           {}));
      ASSERT_GT(pids.back(), 0);
    }
    std::vector<int> victims{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::shuffle(victims.begin(), victims.end(), rng);
    victims.resize(4);
    for (int v : victims) {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<>(10, 40)(rng)));
      ::kill(pids[static_cast<size_t>(v)], SIGKILL);
    }
    std::set<int> survivors;
    for (int w = 0; w < kWriters; ++w) {
      Spawned r = wait_for(pids[static_cast<size_t>(w)]);
      if (!r.killed) {
        EXPECT_EQ(r.status, 0) << "round " << round << ": writer " << w << " failed";
        survivors.insert(w);
      }
    }
    const std::string what = join({"round ", std::to_string(round)});
    bool rebuilt = false;
    expect_consistent(dir.path(), what, &rebuilt,
                      round % 2 == 1 ? OpenMode::Shared : OpenMode::Exclusive);
    std::cout << what << ": " << kWriters - survivors.size() << " writers killed, index "
              << (rebuilt ? "rebuilt" : "unchanged") << " on the next "
              << (round % 2 == 1 ? "shared" : "exclusive") << " open\n";
    // Every survivor's records are there.
    auto t = testing::open_or_die(dir / "t.dbf", {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    std::map<std::string, int> per_writer;
    for (must(t->top()); !t->eof(); must(t->skip())) {
      auto kod = t->get_string(0);
      ASSERT_OK(kod);
      if ((*kod)[0] == 'W') ++per_writer[kod->substr(0, kod->find('_'))];
    }
    for (int w : survivors)
      EXPECT_EQ(per_writer[join({"W", std::to_string(w)})], kEach) << what << ": writer " << w;
  }
}

}  // namespace
}  // namespace xbase
