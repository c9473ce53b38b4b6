// Whole-file builds whose keys do not fit the memory they are given: the keys are sorted in
// runs on disk and merged, and the file written must be the one an all-in-memory build writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "TableTestUtil.h"
#include "xbase/CdxIndex.h"
#include "xbase/CdxNode.h"
#include "xbase/KeySort.h"

namespace xbase {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Files of ours left in the temporary directory (where the sorter goes when the index's own
// directory refuses it).
std::set<std::string> our_temporary_files() {
  std::set<std::string> names;
  const std::string mine = "xbase-" + std::to_string(::getpid()) + "-";
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
    std::string n = e.path().filename().string();
    if (n.rfind(mine, 0) == 0) names.insert(n);
  }
  return names;
}

// The build memory of the process, set for one test.
class BuildMemory {
 public:
  explicit BuildMemory(size_t bytes) { set_index_build_memory(bytes); }
  ~BuildMemory() { set_index_build_memory(0); }
};

enum class Pattern { Random, Ascending, Descending };

struct SortCase {
  const char* what;
  size_t entry_size;
  size_t entries;
  uint32_t distinct;  // key values to draw from (few: many duplicates)
  Pattern pattern;
  size_t memory;
  bool spills;
};

// Entries as a build makes them: key bytes (a common prefix, then the value big-endian), then
// a record number big-endian.
std::vector<std::string> make_entries(const SortCase& c) {
  std::mt19937 rng(static_cast<uint32_t>(c.entries * 31 + c.entry_size));
  std::vector<std::string> out;
  const size_t klen = c.entry_size - 4;
  for (size_t i = 0; i < c.entries; ++i) {
    uint32_t v = c.pattern == Pattern::Random      ? rng() % c.distinct
                 : c.pattern == Pattern::Ascending ? static_cast<uint32_t>(i)
                                                   : static_cast<uint32_t>(c.entries - i);
    std::string e(klen, 'P');
    for (size_t b = 0; b < std::min<size_t>(klen, 4); ++b)
      e[klen - 1 - b] = static_cast<char>(v >> (8 * b));
    const uint32_t recno = static_cast<uint32_t>(i + 1);
    for (int b = 3; b >= 0; --b) e.push_back(static_cast<char>(recno >> (8 * b)));
    out.push_back(std::move(e));
  }
  return out;
}

TEST(KeySorter, GivesEveryEntryInByteOrderWhereverTheyWereKept) {
  const SortCase cases[] = {
      {"in memory, few keys", 24, 5000, 7, Pattern::Random, size_t{1} << 20, false},
      {"runs on disk", 24, 5000, 7, Pattern::Random, 4000, true},
      {"more runs than one merge reads", 24, 5000, 7, Pattern::Random, 1000, true},
      {"two-byte keys", 6, 20000, 3, Pattern::Random, 4096, true},
      {"keys in order", 12, 10000, 0, Pattern::Ascending, 4096, true},
      {"keys in reverse order", 12, 10000, 0, Pattern::Descending, 4096, true},
      {"long keys, long common prefix", 244, 2000, 5, Pattern::Random, 50000, true},
      {"chunks on threads", 8, 300000, 1u << 30, Pattern::Random, size_t{1} << 30, false},
      {"chunks on threads, runs on disk", 8, 300000, 1u << 30, Pattern::Random, size_t{1} << 20,
       true},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> entries = make_entries(c);
    KeySorter sorter(c.entry_size, c.memory, entries.size(), dir / "t.cdx.sort");
    for (const std::string& e : entries) {
      if (sorter.full()) ASSERT_OK(sorter.spill());
      std::memcpy(sorter.push(), e.data(), e.size());
    }
    ASSERT_OK(sorter.finish());
    EXPECT_EQ(sorter.spills() > 0, c.spills);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{}) << "the spill file has a name";
    std::sort(entries.begin(), entries.end());
    size_t i = 0;
    while (const uint8_t* e = sorter.next()) {
      ASSERT_LT(i, entries.size());
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(e), c.entry_size), entries[i])
          << "entry " << i;
      ++i;
    }
    ASSERT_OK(sorter.status());
    EXPECT_EQ(i, entries.size());
  }
}

class CdxBulkBuild : public ::testing::Test {
 protected:
  // Few distinct values everywhere: long runs of equal keys cross every run boundary.
  void SetUp() override {
    path_ = dir_ / "t.dbf";
    FieldSpec who{"WHO", FieldType::Character, 8};
    who.nullable = true;
    ASSERT_OK(Table::create(path_, {{"KOD", FieldType::Character, 4},
                                    {"NAME", FieldType::Character, 20},
                                    {"NUM", FieldType::Numeric, 8, 2},
                                    who}));
    auto t = testing::open_or_die(path_, {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
      ASSERT_OK(t->append_blank());
      ASSERT_OK(t->replace(0, std::to_string(rng() % 7)));
      ASSERT_OK(t->replace(1, i % 9 == 0 ? std::string() : "name " + std::to_string(rng() % 60)));
      ASSERT_OK(t->replace(2, static_cast<double>(rng() % 40)));
      if (i % 5 == 0) {
        ASSERT_OK(t->set_null(3));
      } else {
        ASSERT_OK(t->replace(3, std::to_string(rng() % 3)));
      }
    }
    ASSERT_OK(t->close());
  }

  // Builds the index anew in an exclusive open; the file's bytes.
  std::string build() {
    fs::remove(dir_ / "t.cdx");
    auto t = testing::open_or_die(path_, {.mode = OpenMode::Exclusive});
    if (!t) return {};
    auto idx = CdxIndex::create(*t, kTags);
    EXPECT_TRUE(idx.ok()) << idx.error().message;
    if (!idx.ok()) return {};
    auto report = (*idx)->check();
    EXPECT_TRUE(report.ok() && report->ok());
    idx->reset();
    return file_bytes(dir_ / "t.cdx");
  }

  const std::vector<TagSpec> kTags = {{"name", "name", "", false, false},
                                      {"kodname", "kod+name", "", false, false},
                                      {"num", "num", "", false, false},
                                      {"uniq", "LEFT(name,6)", "", true, false},
                                      {"named", "name", "!EMPTY(name)", false, false},
                                      {"down", "kod", "", false, true},
                                      {"who", "who", "", false, false}};
  TempDir dir_;
  fs::path path_;
};

TEST_F(CdxBulkBuild, KeysSortedOnDiskGiveTheFileOfAnInMemoryBuild) {
  const std::string in_memory = build();
  ASSERT_FALSE(in_memory.empty());
  // 64 KB among seven tags: a few dozen runs for each; 1 KB: thousands, merged in passes.
  for (size_t memory : {size_t{64} << 10, size_t{1} << 10}) {
    SCOPED_TRACE(memory);
    BuildMemory budget(memory);
    const std::string spilled = build();
    EXPECT_TRUE(spilled == in_memory) << "the index differs from the one built in memory";
    EXPECT_EQ(names_in(dir_.path()), (std::set<std::string>{"t.dbf", "t.cdx"}));
  }
  EXPECT_EQ(our_temporary_files(), std::set<std::string>{});
}

// The build packs its leaves itself as they fill: each must be the page that CdxNode's encoder
// makes of the same entries, filled as far as CdxLeafSizer lets a leaf fill (what every other
// writer of leaves uses).
TEST_F(CdxBulkBuild, LeavesArePackedAsTheNodeEncoderPacksThem) {
  const std::string file = build();
  ASSERT_GT(file.size(), kCdxHeaderSize + kCdxPageSize);
  auto page = [&](uint32_t at) { return reinterpret_cast<const uint8_t*>(file.data()) + at; };
  auto directory = CdxTagHeader::decode(page(0));
  ASSERT_OK(directory);
  CdxNode tags;
  ASSERT_OK(CdxNode::decode(page(directory->root), 10, ' ', tags));
  ASSERT_EQ(tags.size(), kTags.size());
  int leaves = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    const std::string name(reinterpret_cast<const char*>(tags.key(i)), 10);
    SCOPED_TRACE(name);
    auto header = CdxTagHeader::decode(page(tags.recnos[i]));
    ASSERT_OK(header);
    const uint8_t pad = name.rfind("NUM ", 0) == 0 ? 0 : ' ';
    uint32_t at = header->root;
    CdxNode n;
    ASSERT_OK(CdxNode::decode(page(at), header->key_length, pad, n));
    while (!n.leaf()) {
      at = n.children.at(0);
      ASSERT_LE(at + kCdxPageSize, file.size());
      ASSERT_OK(CdxNode::decode(page(at), header->key_length, pad, n));
    }
    for (;;) {
      uint8_t again[kCdxPageSize];
      ASSERT_TRUE(n.encode(pad, again));
      ASSERT_EQ(std::memcmp(again, page(at), kCdxPageSize), 0) << "leaf at " << at;
      ++leaves;
      // Full as the sizer sees it: it takes every entry and refuses the next leaf's first.
      CdxLeafSizer sizer(header->key_length, pad);
      for (size_t k = 0; k < n.size(); ++k) ASSERT_TRUE(sizer.add(n.key(k), n.recnos[k]));
      if (n.right == kCdxNone) break;
      at = n.right;
      ASSERT_LE(at + kCdxPageSize, file.size());
      CdxNode next;
      ASSERT_OK(CdxNode::decode(page(at), header->key_length, pad, next));
      ASSERT_GT(next.size(), 0u);
      EXPECT_FALSE(sizer.add(next.key(0), next.recnos[0])) << "room left in the leaf before " << at;
      n = std::move(next);
    }
  }
  EXPECT_GT(leaves, 300);
}

// A build whose temporary file cannot grow fails, and leaves the files as they were: no index
// after a create, the old index after a reindex, and no temporary file either way.
TEST_F(CdxBulkBuild, AFailedBuildLeavesNoTemporaryFile) {
  const std::string before = build();
  ASSERT_FALSE(before.empty());
  BuildMemory budget(size_t{64} << 10);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto limit_files = [&](rlim_t bytes) {
    rlimit l = old_limit;
    l.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &l) == 0;
  };
  {
    auto t = testing::open_or_die(path_, {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    auto idx = CdxIndex::open(*t);
    ASSERT_OK(idx);
    // The keys of the name tag alone take 480 KB in runs.
    ASSERT_TRUE(limit_files(size_t{200} << 10));
    Status reindexed = (*idx)->reindex();
    ASSERT_TRUE(limit_files(old_limit.rlim_cur));
    EXPECT_FALSE(reindexed.ok());
  }
  EXPECT_EQ(file_bytes(dir_ / "t.cdx"), before);
  EXPECT_EQ(names_in(dir_.path()), (std::set<std::string>{"t.dbf", "t.cdx"}));
  {
    fs::remove(dir_ / "t.cdx");
    auto t = testing::open_or_die(path_, {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    ASSERT_TRUE(limit_files(size_t{200} << 10));
    auto idx = CdxIndex::create(*t, kTags);
    ASSERT_TRUE(limit_files(old_limit.rlim_cur));
    EXPECT_FALSE(idx.ok());
  }
  EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{"t.dbf"});
  EXPECT_EQ(our_temporary_files(), std::set<std::string>{});
  ::signal(SIGXFSZ, old_handler);
}

}  // namespace
}  // namespace xbase
