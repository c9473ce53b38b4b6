// Tables left behind by a process that died mid-operation, and damaged headers: every state
// opens as a consistent table.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TableTestUtil.h"

namespace xbase {
namespace {

using testing::must;
using testing::open_or_die;
using testing::TempDir;

namespace fs = std::filesystem;

// Every record as "KOD=memo", deleted ones marked with a leading '*'.
std::vector<std::string> contents(const fs::path& table) {
  std::vector<std::string> out;
  auto t = open_or_die(table);
  if (!t) return out;
  t->show_deleted(true);
  for (must(t->top()); !t->eof(); must(t->skip())) {
    auto kod = t->get_string(0);
    auto memo = t->get_string(1);
    EXPECT_TRUE(memo.ok()) << (memo.ok() ? "" : memo.error().message);
    out.push_back((t->deleted() ? "*" : "") + *kod + "=" + (memo.ok() ? *memo : "?"));
  }
  return out;
}

std::string memo_of(char c) { return std::string(40 + 30 * (c - 'A'), c); }

// A file state a pack can leave when the process dies; files not named stay as before the pack.
struct PackCrash {
  const char* name;
  bool dbf_pack;      // NAME.dbf.pack holds the first half of the packed table
  bool dbf_packed;    // NAME.dbf.packed holds the packed table
  bool memo_pack;     // NAME.fpt.pack holds the packed memo file
  bool memo_renamed;  // NAME.fpt already is the packed memo file
  bool packed;        // the table must open as packed (else as before)
};

class PackInterrupted : public ::testing::TestWithParam<PackCrash> {
 protected:
  void SetUp() override {
    ASSERT_OK(Table::create(dir_ / "t.dbf",
                            {{"KOD", FieldType::Character, 1}, {"NOTE", FieldType::Memo}}));
    {
      auto t = open_or_die(dir_ / "t.dbf", {.mode = OpenMode::Exclusive});
      ASSERT_TRUE(t);
      for (char c = 'A'; c <= 'F'; ++c) {
        ASSERT_OK(t->append_blank());
        ASSERT_OK(t->replace(0, std::string(1, c)));
        ASSERT_OK(t->replace(1, memo_of(c)));
        if (c == 'B' || c == 'D') ASSERT_OK(t->set_deleted(true));
      }
    }
    fs::create_directory(packed_dir_);
    fs::copy(dir_ / "t.dbf", packed_dir_ / "t.dbf");
    fs::copy(dir_ / "t.fpt", packed_dir_ / "t.fpt");
    auto t = open_or_die(packed_dir_ / "t.dbf", {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    ASSERT_OK(t->pack());
  }

  TempDir dir_;
  fs::path packed_dir_ = dir_ / "packed";
};

TEST_P(PackInterrupted, OpensConsistent) {
  const PackCrash& c = GetParam();
  const std::vector<std::string> before{"A=" + memo_of('A'), "*B=" + memo_of('B'),
                                        "C=" + memo_of('C'), "*D=" + memo_of('D'),
                                        "E=" + memo_of('E'), "F=" + memo_of('F')};
  const std::vector<std::string> after{"A=" + memo_of('A'), "C=" + memo_of('C'),
                                       "E=" + memo_of('E'), "F=" + memo_of('F')};
  const auto packed_dbf = packed_dir_ / "t.dbf", packed_memo = packed_dir_ / "t.fpt";
  if (c.dbf_pack) {
    fs::copy(packed_dbf, dir_ / "t.dbf.pack");
    fs::resize_file(dir_ / "t.dbf.pack", fs::file_size(packed_dbf) / 2);
  }
  if (c.dbf_packed) fs::copy(packed_dbf, dir_ / "t.dbf.packed");
  if (c.memo_pack) fs::copy(packed_memo, dir_ / "t.fpt.pack");
  if (c.memo_renamed) fs::copy(packed_memo, dir_ / "t.fpt", fs::copy_options::overwrite_existing);

  EXPECT_EQ(contents(dir_ / "t.dbf"), c.packed ? after : before);
  if (c.packed) {
    EXPECT_FALSE(fs::exists(dir_ / "t.dbf.packed"));
    EXPECT_FALSE(fs::exists(dir_ / "t.fpt.pack"));
  }
  // A later pack works over whatever the crash left.
  {
    auto t = open_or_die(dir_ / "t.dbf", {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    ASSERT_OK(t->pack());
  }
  EXPECT_EQ(contents(dir_ / "t.dbf"), after);
  EXPECT_FALSE(fs::exists(dir_ / "t.dbf.pack"));
}

INSTANTIATE_TEST_SUITE_P(
    States, PackInterrupted,
    ::testing::Values(PackCrash{"WritingTheTable", true, false, false, false, false},
                      PackCrash{"BothNewFilesWritten", true, false, true, false, false},
                      PackCrash{"AtTheCommitPoint", false, true, true, false, true},
                      PackCrash{"MemoFileReplaced", false, true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A header counting more records than the file holds: a strict open refuses it, a lenient one
// (checks, repairs) reads the records present, also when moving re-reads the count.
TEST(DamagedHeader, LenientOpenKeepsTheCountCutToTheFile) {
  TempDir dir;
  const auto path = dir / "t.dbf";
  ASSERT_OK(Table::create(path, {{"KOD", FieldType::Character, 2}}));
  {
    auto t = open_or_die(path, {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    for (const char* k : {"A", "B", "C"}) {
      ASSERT_OK(t->append_blank());
      ASSERT_OK(t->replace(0, std::string(k)));
    }
  }
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    f.write("\x09\x00\x00\x00", 4);
  }
  auto strict = Table::open(path, {.read_only = true});
  ASSERT_FALSE(strict.ok());
  EXPECT_EQ(strict.error().kind, ErrorKind::Corrupt);

  auto t = open_or_die(path, {.read_only = true, .lenient = true});
  ASSERT_TRUE(t);
  std::string seen;
  for (auto st = t->top(); !t->eof(); st = t->skip()) {
    ASSERT_OK(st);
    seen += *t->get_string(0);
  }
  EXPECT_EQ(seen, "A B C ");
  EXPECT_EQ(*t->record_count(), 3u);
}

}  // namespace
}  // namespace xbase
