// Index files we write: building all tags, keeping them current on every kind of write,
// orders and seeks, rebuilding, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "TableTestUtil.h"
#include "xbase/CdxIndex.h"

namespace xbase {
namespace {

using testing::must;
using testing::TempDir;

const std::vector<FieldSpec> kFields = {{"KOD", FieldType::Character, 4},
                                        {"NAME", FieldType::Character, 20},
                                        {"NUM", FieldType::Numeric, 8, 2},
                                        {"DAT", FieldType::Date, 8}};

TagSpec tag(std::string name, std::string key, std::string filter = "", bool unique = false,
            bool descending = false) {
  return TagSpec{std::move(name), std::move(key), std::move(filter), unique, descending};
}

const std::vector<TagSpec> kTags = {tag("kod", "kod+DTOS(dat)"),
                                    tag("name", "UPPER(name)"),
                                    tag("num", "num"),
                                    tag("dat", "dat"),
                                    tag("named", "name", "!EMPTY(name)"),
                                    tag("down", "kod", "", false, true),
                                    tag("uniq", "LEFT(name,3)", "", true)};

std::string random_name(std::mt19937& rng) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  std::string s;
  int n = 1 + static_cast<int>(rng() % 19);
  for (int i = 0; i < n; ++i) s.push_back(kLetters[rng() % (sizeof kLetters - 1)]);
  return s;
}

Status add(Table& t, const std::string& kod, const std::string& name, double num, Date dat) {
  XBASE_TRY(t.append_blank());
  XBASE_TRY(t.replace(0, kod));
  XBASE_TRY(t.replace(1, name));
  XBASE_TRY(t.replace(2, num));
  XBASE_TRY(t.replace(3, dat));
  return t.flush();
}

class CdxIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "docs.dbf";
    ASSERT_OK(Table::create(path_, kFields));
    reopen(OpenMode::Exclusive);
  }

  void reopen(OpenMode mode) {
    index_.reset();
    table_.reset();
    OpenOptions o;
    o.mode = mode;
    table_ = testing::open_or_die(path_, o);
  }

  void fill(int n, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    for (int i = 0; i < n; ++i) {
      std::string kod = std::to_string(rng() % 50);
      ASSERT_OK(add(*table_, kod, i % 17 == 0 ? "" : random_name(rng),
                    static_cast<double>(rng() % 2000) - 1000,
                    Date::from_ymd(2000 + static_cast<int>(rng() % 20),
                                   1 + static_cast<int>(rng() % 12), 1)));
    }
  }

  void expect_consistent() {
    auto report = index_->check();
    ASSERT_TRUE(report.ok()) << report.error().message;
    for (const std::string& p : report->problems) ADD_FAILURE() << p;
  }

  // Record numbers visited from top to bottom in the current order.
  std::vector<uint32_t> walk() {
    std::vector<uint32_t> seen;
    must(table_->top());
    while (!table_->eof()) {
      seen.push_back(table_->recno());
      must(table_->skip(1));
      if (seen.size() > 100000) break;
    }
    return seen;
  }

  TempDir dir_;
  std::filesystem::path path_;
  std::unique_ptr<Table> table_;
  std::unique_ptr<CdxIndex> index_;
};

TEST_F(CdxIndexTest, BuildsAllTagsAndKeepsThemCurrent) {
  fill(300);
  auto idx = CdxIndex::create(*table_, kTags);
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  EXPECT_TRUE(table_->structural_index_flag());
  expect_consistent();

  // Thousands of appends split leaves and interior nodes.
  fill(3000, 2);
  expect_consistent();

  // Replacing keys, deleting and recalling records.
  std::mt19937 rng(3);
  for (int i = 0; i < 800; ++i) {
    ASSERT_OK(table_->go(1 + rng() % 3300));
    ASSERT_OK(table_->replace(1, random_name(rng)));
    if (i % 3 == 0) ASSERT_OK(table_->set_deleted(i % 2 == 0));
  }
  ASSERT_OK(table_->flush());
  expect_consistent();

  // Pack renumbers the records: the tags follow.
  ASSERT_OK(table_->pack());
  expect_consistent();
  int uniq = index_->find_tag("UNIQ");
  auto entries = index_->entries(uniq);
  ASSERT_TRUE(entries.ok());
  for (size_t i = 1; i < entries->size(); ++i) EXPECT_LT((*entries)[i - 1].key, (*entries)[i].key);
}

// Reads a file's trees page by page: every interior entry must hold the last entry of its
// child, which other programs' seeks go by, and the pages of each level must be linked left
// and right in key order. Returns the number of interior entries seen.
int check_tree_pages(const std::filesystem::path& cdx, const std::vector<TagInfo>& tags) {
  std::ifstream in(cdx, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto page = [&](uint32_t off) {
    EXPECT_LE(size_t{off} + kCdxHeaderSize / 2, file.size());
    return reinterpret_cast<const uint8_t*>(file.data()) + off;
  };
  int seen = 0;
  std::vector<std::vector<std::pair<uint32_t, CdxNode>>> levels;  // pages by depth, in order
  // The last entry of the subtree under off, checking the subtree on the way.
  std::function<IndexEntry(uint32_t, int, uint8_t, size_t)> last_of =
      [&](uint32_t off, int kl, uint8_t pad, size_t depth) {
        CdxNode n;
        EXPECT_TRUE(CdxNode::decode(page(off), kl, pad, n).ok());
        if (levels.size() <= depth) levels.resize(depth + 1);
        levels[depth].emplace_back(off, n);
        for (size_t i = 0; !n.leaf() && i < n.size(); ++i) {
          IndexEntry child = last_of(n.children[i], kl, pad, depth + 1);
          EXPECT_EQ(child.key, std::string(reinterpret_cast<const char*>(n.key(i)), kl))
              << "page " << off << " entry " << i;
          EXPECT_EQ(child.recno, n.recnos[i]) << "page " << off << " entry " << i;
          ++seen;
        }
        if (n.size() == 0) return IndexEntry{};
        return IndexEntry{std::string(reinterpret_cast<const char*>(n.key(n.size() - 1)), kl),
                          n.recnos.back()};
      };
  auto dir = CdxTagHeader::decode(page(0));
  EXPECT_TRUE(dir.ok());
  CdxNode names;
  EXPECT_TRUE(CdxNode::decode(page(dir->root), 10, ' ', names).ok());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name(reinterpret_cast<const char*>(names.key(i)), 10);
    name.erase(name.find_last_not_of(' ') + 1);
    auto info =
        std::find_if(tags.begin(), tags.end(), [&](const TagInfo& t) { return t.name == name; });
    EXPECT_NE(info, tags.end()) << name;
    if (info == tags.end()) continue;
    auto h = CdxTagHeader::decode(page(names.recnos[i]));
    EXPECT_TRUE(h.ok());
    levels.clear();
    last_of(h->root, h->key_length, info->kind == KeyKind::Character ? ' ' : 0, 0);
    for (const auto& level : levels) {
      for (size_t k = 0; k < level.size(); ++k) {
        uint32_t left = k == 0 ? kCdxNone : level[k - 1].first;
        uint32_t right = k + 1 == level.size() ? kCdxNone : level[k + 1].first;
        EXPECT_EQ(level[k].second.left, left) << name << " page " << level[k].first;
        EXPECT_EQ(level[k].second.right, right) << name << " page " << level[k].first;
      }
    }
  }
  return seen;
}

// An exclusive open changes its pages where they are cached and encodes them when it writes
// (flush, close): another open must read back exactly the entries the writer had, through
// splits, a flush in the middle, and erases that empty pages.
TEST_F(CdxIndexTest, PagesChangedInMemoryReachTheFile) {
  auto idx = CdxIndex::create(*table_, kTags);
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  fill(2000, 4);
  ASSERT_OK(index_->flush());
  fill(1500, 5);
  std::mt19937 rng(6);
  for (uint32_t r = 1; r <= 3500; r += 1 + rng() % 4) {
    ASSERT_OK(table_->go(r));
    ASSERT_OK(table_->replace(1, r < 1500 ? std::string("zz") : random_name(rng)));
  }
  // After a write of every page, a few splits whose neighbours see no other change, and a
  // largest key in every tag, which only the leaf and the entries above it take.
  ASSERT_OK(table_->flush());
  ASSERT_OK(index_->flush());
  fill(300, 7);
  ASSERT_OK(add(*table_, "ZZZZ", "zzzzzzzzzzzzzzzzzzzz", 9999, Date::from_ymd(2100, 1, 1)));
  std::vector<std::vector<IndexEntry>> before;
  for (size_t t = 0; t < kTags.size(); ++t) {
    auto e = index_->entries(static_cast<int>(t));
    ASSERT_TRUE(e.ok()) << e.error().message;
    before.push_back(std::move(*e));
  }
  reopen(OpenMode::Shared);
  auto again = CdxIndex::open(*table_);
  ASSERT_TRUE(again.ok()) << again.error().message;
  index_ = std::move(*again);
  for (size_t t = 0; t < kTags.size(); ++t) {
    auto e = index_->entries(static_cast<int>(t));
    ASSERT_TRUE(e.ok()) << e.error().message;
    ASSERT_EQ(e->size(), before[t].size()) << kTags[t].name;
    for (size_t i = 0; i < e->size(); ++i) {
      ASSERT_EQ((*e)[i].key, before[t][i].key) << kTags[t].name << " entry " << i;
      ASSERT_EQ((*e)[i].recno, before[t][i].recno) << kTags[t].name << " entry " << i;
      // Seeks go down through the interior pages: their keys must have followed the leaves.
      if (i + 1 < e->size() && (*e)[i + 1].key == (*e)[i].key) continue;
      auto found = index_->find(static_cast<int>(t), (*e)[i].key, SeekMatch::Exact);
      ASSERT_TRUE(found.ok() && found->has_value()) << kTags[t].name << " entry " << i;
      ASSERT_EQ((*found)->key, (*e)[i].key) << kTags[t].name << " entry " << i;
    }
    // Backwards through the left links, which splits change on the neighbouring page.
    ASSERT_OK(index_->set_order(kTags[t].name));
    std::vector<uint32_t> forward = walk();
    std::vector<uint32_t> backward;
    ASSERT_OK(table_->bottom());
    while (!table_->eof() && !table_->bof() && backward.size() <= forward.size()) {
      backward.push_back(table_->recno());
      ASSERT_OK(table_->skip(-1));
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << kTags[t].name;
  }
  expect_consistent();
  EXPECT_GT(check_tree_pages(index_->path(), index_->tags()), 100);
}

// A build reads the records in large blocks: records already on disk, appends still buffered
// and a current record with changes not yet written must all come out exactly once.
TEST_F(CdxIndexTest, BuildSeesEveryRecordOnceWhereverItIs) {
  fill(30000);  // more than one read block, the last ones still in the append buffer
  ASSERT_OK(table_->append_blank());
  ASSERT_OK(table_->replace(1, std::string("unsaved")));
  ASSERT_OK(table_->go(7));
  ASSERT_OK(table_->replace(1, std::string("changed")));
  auto idx =
      CdxIndex::create(*table_, {tag("name", "name"), tag("uniq", "LEFT(name,3)", "", true)});
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  ASSERT_OK(table_->top());  // writes the changed record: the tags must not take it twice
  expect_consistent();
  auto entries = index_->entries(0);
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries->size(), 30001u);
  ASSERT_OK(index_->set_order("name"));
  auto found = index_->seek("changed", SeekMatch::Exact);
  ASSERT_TRUE(found.ok() && *found);
  EXPECT_EQ(table_->recno(), 7u);
}

// The record current before a pack has another number afterwards; the rebuilt tags must take
// every record from the packed file, not the bytes the table still held.
TEST_F(CdxIndexTest, PackFromARecordThatMovesDown) {
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_OK(add(*table_, "K", name, 1, Date{}));
  auto idx = CdxIndex::create(*table_, {tag("name", "name")});
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  ASSERT_OK(table_->go(1));
  ASSERT_OK(table_->set_deleted(true));
  ASSERT_OK(table_->go(3));
  ASSERT_OK(table_->pack());
  expect_consistent();
  auto entries = index_->entries(0);
  ASSERT_TRUE(entries.ok());
  std::vector<uint32_t> recnos;
  for (const auto& e : *entries) recnos.push_back(e.recno);
  EXPECT_EQ(recnos, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(table_->recno(), 1u);
}

// Keys that read a nullable column carry the indicator byte: 0x80 before a value, NULL as
// 0x00 and pad bytes, sorting first; setting and clearing NULL moves the entry.
TEST(CdxNullKeys, NullSortsFirstAndFollowsChanges) {
  TempDir dir;
  FieldSpec who{"WHO", FieldType::Character, 4};
  who.nullable = true;
  FieldSpec when{"WHEN", FieldType::Date, 8};
  when.nullable = true;
  ASSERT_OK(Table::create(dir / "n.dbf", {who, when, {"KOD", FieldType::Character, 2}}));
  OpenOptions o;
  o.mode = OpenMode::Exclusive;
  auto t = testing::open_or_die(dir / "n.dbf", o);
  for (const char* w : {"bob", "", "al"}) {
    ASSERT_OK(t->append_blank());
    ASSERT_OK(t->replace(2, std::string("K")));
    if (*w) {
      ASSERT_OK(t->replace(0, std::string(w)));
      ASSERT_OK(t->replace(1, Date::from_ymd(2024, 5, 1)));
    } else {
      ASSERT_OK(t->set_null(0));
      ASSERT_OK(t->set_null(1));
    }
  }
  auto idx = CdxIndex::create(
      *t, {tag("who", "who"), tag("both", "kod+who"), tag("when", "when"), tag("kod", "kod")});
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  auto& index = **idx;
  const std::vector<TagInfo>& tags = index.tags();
  EXPECT_TRUE(tags[0].nullable);
  EXPECT_EQ(tags[0].key_length, 5);
  EXPECT_TRUE(tags[1].nullable);
  EXPECT_EQ(tags[2].key_length, 9);
  EXPECT_FALSE(tags[3].nullable);
  EXPECT_EQ(tags[3].key_length, 2);
  auto keys = [&](int tag) {
    std::vector<std::pair<std::string, uint32_t>> out;
    auto entries = index.entries(tag);
    EXPECT_TRUE(entries.ok());
    if (entries.ok())
      for (const IndexEntry& e : *entries) out.emplace_back(e.key, e.recno);
    return out;
  };
  using Keys = std::vector<std::pair<std::string, uint32_t>>;
  auto null_key = [](size_t length) { return std::string(1, '\0') + std::string(length - 1, ' '); };
  EXPECT_EQ(keys(0), (Keys{{null_key(5), 2},
                           {"\x80"
                            "al  ",
                            3},
                           {"\x80"
                            "bob ",
                            1}}));
  EXPECT_EQ(keys(1), (Keys{{null_key(7), 2},
                           {"\x80"
                            "K al  ",
                            3},
                           {"\x80"
                            "K bob ",
                            1}}));
  EXPECT_EQ(keys(2)[0], (std::pair<std::string, uint32_t>{std::string(9, '\0'), 2}));

  ASSERT_OK(t->go(1));
  ASSERT_OK(t->set_null(0));
  ASSERT_OK(t->go(2));
  ASSERT_OK(t->replace(0, std::string("cy")));
  ASSERT_OK(t->flush());
  EXPECT_EQ(keys(0), (Keys{{null_key(5), 1},
                           {"\x80"
                            "al  ",
                            3},
                           {"\x80"
                            "cy  ",
                            2}}));
  auto report = index.check();
  ASSERT_TRUE(report.ok()) << report.error().message;
  for (const std::string& p : report->problems) ADD_FAILURE() << p;
}

TEST_F(CdxIndexTest, RemovingMostKeysFreesPagesForReuse) {
  fill(2000);
  auto idx = CdxIndex::create(*table_, {tag("name", "name")});
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  for (uint32_t r = 1; r <= 1900; ++r) {
    ASSERT_OK(table_->go(r));
    ASSERT_OK(table_->replace(1, std::string("zz")));
  }
  ASSERT_OK(table_->flush());
  expect_consistent();
  ASSERT_OK(index_->flush());
  auto size_before = std::filesystem::file_size(index_->path());
  for (uint32_t r = 1; r <= 1900; ++r) {
    ASSERT_OK(table_->go(r));
    ASSERT_OK(table_->replace(1, "a" + std::to_string(r)));
  }
  ASSERT_OK(table_->flush());
  ASSERT_OK(index_->flush());
  expect_consistent();
  EXPECT_LE(std::filesystem::file_size(index_->path()),
            size_before + 8 * 512);  // freed pages came back
}

TEST_F(CdxIndexTest, OrdersDriveNavigation) {
  fill(200);
  auto idx = CdxIndex::create(*table_, kTags);
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  ASSERT_OK(index_->set_order("NaMe"));  // case-insensitive
  std::vector<uint32_t> asc = walk();
  ASSERT_EQ(asc.size(), 200u);
  auto entries = index_->entries(index_->find_tag("name"));
  ASSERT_TRUE(entries.ok());
  for (size_t i = 0; i < asc.size(); ++i) EXPECT_EQ(asc[i], (*entries)[i].recno);

  // A descending tag runs backwards; deleted records are hidden unless shown.
  ASSERT_OK(index_->set_order("down"));
  std::vector<uint32_t> down = walk();
  auto kod_entries = index_->entries(index_->find_tag("down"));
  ASSERT_EQ(down.size(), kod_entries->size());
  for (size_t i = 0; i < down.size(); ++i)
    EXPECT_EQ(down[i], (*kod_entries)[down.size() - 1 - i].recno);
  ASSERT_OK(table_->go(down[0]));
  ASSERT_OK(table_->set_deleted(true));
  ASSERT_OK(table_->flush());
  EXPECT_EQ(walk().front(), down[1]);
  table_->show_deleted(true);
  EXPECT_EQ(walk().front(), down[0]);
  ASSERT_OK(table_->bottom());
  EXPECT_EQ(table_->recno(), down.back());

  // A FOR tag holds only the records it accepts.
  ASSERT_OK(index_->set_order("named"));
  EXPECT_EQ(walk().size(), 200u - 12u);
  ASSERT_OK(index_->set_order(""));
  EXPECT_EQ(walk().front(), 1u);
  EXPECT_FALSE(index_->set_order("nosuch").ok());
}

TEST_F(CdxIndexTest, Seeks) {
  ASSERT_OK(add(*table_, "A1", "Smith", 10, Date::from_ymd(2005, 3, 14)));
  ASSERT_OK(add(*table_, "A2", "Smithers", -2.5, Date::from_ymd(2004, 1, 1)));
  ASSERT_OK(add(*table_, "B1", "Jones", 10, Date::from_ymd(2005, 3, 14)));
  ASSERT_OK(add(*table_, "C1", "Петров", 7, Date{}));
  auto idx = CdxIndex::create(*table_, kTags);
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);

  ASSERT_OK(index_->set_order("name"));
  struct {
    const char* text;
    SeekMatch match;
    bool found;
    uint32_t recno;
  } cases[] = {{"SMITH", SeekMatch::Prefix, true, 1}, {"SMITHE", SeekMatch::Prefix, true, 2},
               {"SMITH", SeekMatch::Exact, true, 1},  {"SMIT", SeekMatch::Exact, false, 0},
               {"JO", SeekMatch::Prefix, true, 3},    {"ПЕТ", SeekMatch::Prefix, true, 4},
               {"X", SeekMatch::Prefix, false, 0},    {"", SeekMatch::Prefix, true, 3}};
  for (const auto& c : cases) {
    auto r = index_->seek(c.text, c.match);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(*r, c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(table_->recno(), c.recno) << c.text;
    } else {
      EXPECT_TRUE(table_->eof()) << c.text;
    }
  }
  // After a seek, skip continues in index order.
  ASSERT_TRUE(*index_->seek("SMITH"));
  ASSERT_OK(table_->skip(1));
  EXPECT_EQ(table_->recno(), 2u);

  // A deleted match is passed over.
  ASSERT_OK(table_->go(1));
  ASSERT_OK(table_->set_deleted(true));
  ASSERT_OK(table_->flush());
  ASSERT_TRUE(*index_->seek("SMITH"));
  EXPECT_EQ(table_->recno(), 2u);
  EXPECT_FALSE(*index_->seek("SMITH", SeekMatch::Exact));

  ASSERT_OK(index_->set_order("num"));
  EXPECT_TRUE(*index_->seek_number(-2.5));
  EXPECT_EQ(table_->recno(), 2u);
  EXPECT_TRUE(*index_->seek_number(10));
  EXPECT_EQ(table_->recno(), 3u);  // record 1 is deleted
  EXPECT_FALSE(*index_->seek_number(11));
  ASSERT_OK(index_->set_order("dat"));
  EXPECT_TRUE(*index_->seek_number(Date::from_ymd(2004, 1, 1).jdn));
  EXPECT_EQ(table_->recno(), 2u);
  EXPECT_FALSE(index_->seek("x").ok());  // a date tag takes no text

  ASSERT_OK(table_->go(3));
  auto key = index_->current_key(index_->find_tag("kod"));
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(*key, "B1  20050314");
}

TEST_F(CdxIndexTest, OpenerBuildsAMissingFileAndReopensAnExistingOne) {
  fill(50);
  {
    auto idx = CdxIndex::open_or_create(*table_, kTags);
    ASSERT_TRUE(idx.ok()) << idx.error().message;
    ASSERT_NE(*idx, nullptr);
  }
  reopen(OpenMode::Shared);
  auto idx = CdxIndex::open_or_create(*table_, {});
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  EXPECT_EQ(index_->tags().size(), kTags.size());
  EXPECT_EQ(index_->tags()[0].name, "KOD");
  EXPECT_EQ(index_->tags()[0].key, "kod+DTOS(dat)");
  EXPECT_EQ(index_->tags()[4].filter, "!EMPTY(name)");
  EXPECT_TRUE(index_->tags()[5].descending);
  EXPECT_TRUE(index_->tags()[6].unique);
  // Shared opens maintain the tags under the index lock.
  fill(100, 9);
  expect_consistent();
  EXPECT_FALSE(index_->add_tag(tag("x", "kod")).ok());  // needs an exclusive open

  // Deleted index file: the opener builds it again.
  reopen(OpenMode::Exclusive);
  std::filesystem::remove(CdxIndex::structural_path(*table_));
  auto rebuilt = CdxIndex::open_or_create(*table_, kTags);
  ASSERT_TRUE(rebuilt.ok());
  index_ = std::move(*rebuilt);
  expect_consistent();
  ASSERT_OK(index_->drop_tag("name"));
  EXPECT_EQ(index_->find_tag("name"), -1);
  ASSERT_OK(index_->add_tag(tag("last", "RIGHT(name,2)+kod")));
  EXPECT_GE(index_->find_tag("LAST"), 0);
  expect_consistent();
  ASSERT_OK(table_->zap());
  expect_consistent();
  EXPECT_TRUE(index_->entries(0)->empty());
}

TEST_F(CdxIndexTest, BadTagDefinitionsAreRefused) {
  struct {
    TagSpec tag_spec;
    const char* part;
  } cases[] = {{tag("t", "nosuch"), "unknown field NOSUCH"},
               {tag("t", "FOO(kod)"), "unknown function FOO()"},
               {tag("toolongname1", "kod"), "1 to 10 characters"},
               {tag("t", "kod", "kod"), "not logical"},
               {tag("t", "REPLICATE(name,13)"), "key length 260"}};
  for (const auto& c : cases) {
    auto idx = CdxIndex::create(*table_, {c.tag_spec});
    ASSERT_FALSE(idx.ok()) << c.part;
    EXPECT_NE(idx.error().message.find(c.part), std::string::npos) << idx.error().message;
  }
}

// Damaged files: a clear error, never a crash or an endless walk.
TEST_F(CdxIndexTest, DamagedFilesGiveErrors) {
  fill(400);
  {
    auto idx = CdxIndex::create(*table_, {tag("name", "name")});
    ASSERT_TRUE(idx.ok());
  }
  std::filesystem::path cdx = CdxIndex::structural_path(*table_);
  std::string good;
  {
    std::ifstream in(cdx, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto u32 = [&](size_t off) {
    return uint32_t(uint8_t(good[off])) | uint32_t(uint8_t(good[off + 1])) << 8 |
           uint32_t(uint8_t(good[off + 2])) << 16 | uint32_t(uint8_t(good[off + 3])) << 24;
  };
  uint32_t tag_header = 1536;
  uint32_t root = u32(tag_header);
  struct Damage {
    const char* what;
    size_t offset;
    std::string bytes;
  };
  auto le = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  // The first leaf after the tag header: page 2048 (the tree is written leaves first).
  uint32_t leaf = 2560;
  std::vector<Damage> damages = {
      {"key length 0", tag_header + 12, std::string("\0\0", 2)},
      {"key length 300", tag_header + 12, std::string("\x2C\x01", 2)},
      {"root beyond the file", tag_header, le(0x40000000)},
      {"root not on a page", tag_header, le(root + 3)},
      {"leaf chain loops", leaf + 8, le(leaf)},
      {"interior child is itself", root + 12 + 20 + 4,
       std::string{char(root >> 24), char(root >> 16), char(root >> 8), char(root)}},
      {"leaf bit widths", leaf + 20, std::string("\x30\x30\x30\x09", 4)},
      {"leaf key count", leaf + 2, std::string("\xFF\x00", 2)},
      {"directory names garbage", 1024 + 24, std::string(40, '\x01')},
      {"file cut", 0, ""},
  };
  for (const Damage& d : damages) {
    std::string bad = good;
    if (d.bytes.empty()) {
      bad.resize(700);
    } else {
      bad.replace(d.offset, d.bytes.size(), d.bytes);
    }
    {
      std::ofstream out(cdx, std::ios::binary | std::ios::trunc);
      out << bad;
    }
    auto idx = CdxIndex::open(*table_);
    if (!idx.ok()) continue;  // refused at open: fine
    Status walked = {};
    auto e = (*idx)->entries(0);
    if (!e.ok()) walked = e.error();
    auto report = (*idx)->check();
    EXPECT_TRUE(!walked.ok() || !report.ok() || !report->ok()) << d.what << ": damage not noticed";
    ASSERT_OK((*idx)->set_order("name"));
    for (int i = 0; i < 3; ++i) (void)table_->top();
  }
}

}  // namespace
}  // namespace xbase

namespace xbase {
namespace {

std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Another reader (Perl's XBase::Index from Debian's libdbd-xbase-perl) lists our tags and keys
// in the same order as we do.
TEST_F(CdxIndexTest, PerlXBaseReadsOurFiles) {
  if (std::system("command -v index_dump >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
  }
  fill(3000);
  auto idx = CdxIndex::create(*table_, {tag("name", "UPPER(name)+kod"), tag("num", "num")});
  ASSERT_TRUE(idx.ok()) << idx.error().message;
  index_ = std::move(*idx);
  ASSERT_OK(index_->flush());
  std::string cdx = index_->path().string();
  EXPECT_EQ(run_capture("index_dump --type char '" + cdx + "'"), "NAME\nNUM\n");
  for (const char* name : {"name", "num"}) {
    int t = index_->find_tag(name);
    auto entries = index_->entries(t);
    ASSERT_TRUE(entries.ok());
    std::string want;
    for (const IndexEntry& e : *entries) {
      std::string key;
      if (std::string(name) == "num") {
        double v = decode_double_key(reinterpret_cast<const uint8_t*>(e.key.data()));
        key = std::to_string(static_cast<long long>(v));
        if (v != static_cast<double>(static_cast<long long>(v))) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%g", v);
          key = buf;
        }
      } else {
        key = e.key.substr(0, e.key.find_last_not_of(' ') + 1);
      }
      want += key + " " + std::to_string(e.recno) + "\n";
    }
    std::string type = std::string(name) == "num" ? "num" : "char";
    std::string got = run_capture("index_dump --type " + type + " '" + cdx + "' " +
                                  index_->tags()[static_cast<size_t>(t)].name);
    EXPECT_EQ(got.size(), want.size()) << name;
    EXPECT_TRUE(got == want) << name << ": keys differ from index_dump's";
  }
}

// Trimming between operations: the leaves used longest ago go first, interior pages only when
// they alone are over the budget, and pages assigned in place are measured when trimmed.
TEST(CdxPageCache, TrimsTheLeastRecentlyUsedLeavesFirst) {
  const auto page = [](bool leaf, size_t keys) {
    CdxNode n;
    n.attributes = leaf ? 2 : 0;
    n.key_length = 20;
    n.keys.assign(keys * 20, 'k');
    n.recnos.assign(keys, 1);
    if (!leaf) n.children.assign(keys, 512);
    return n;
  };
  const auto at = [](uint32_t i) { return 512 * i; };
  CdxPageCache cache;
  for (uint32_t i = 1; i <= 8; ++i) cache.insert(at(i), page(false, 17));
  for (uint32_t i = 100; i < 200; ++i) cache.insert(at(i), page(true, 27));
  for (uint32_t i = 100; i < 110; ++i) ASSERT_NE(cache.find(at(i)), nullptr);
  const size_t all = cache.bytes();
  cache.set_budget(all / 2);
  cache.trim();
  EXPECT_LE(cache.bytes(), all / 2);
  EXPECT_GT(cache.bytes(), all / 4);
  for (uint32_t i = 1; i <= 8; ++i) EXPECT_NE(cache.find(at(i)), nullptr) << "interior " << i;
  for (uint32_t i = 100; i < 110; ++i) EXPECT_NE(cache.find(at(i)), nullptr) << "used " << i;
  EXPECT_EQ(cache.find(at(110)), nullptr);  // the oldest untouched leaf
  EXPECT_NE(cache.find(at(199)), nullptr);  // the newest

  // A bound that holds one interior page and a half: every leaf goes, then the interior pages
  // used longest ago.
  CdxPageCache one;
  one.insert(at(1), page(false, 17));
  cache.set_budget(one.bytes() * 2);
  cache.trim();
  EXPECT_LE(cache.bytes(), one.bytes() * 2);
  for (uint32_t i = 100; i < 200; ++i) EXPECT_EQ(cache.find(at(i)), nullptr) << "leaf " << i;
  EXPECT_EQ(cache.find(at(7)), nullptr);
  EXPECT_NE(cache.find(at(8)), nullptr);

  cache.clear();
  EXPECT_EQ(cache.bytes(), 0u);
  cache.set_budget(CdxPageCache::kDefaultBudget);
  cache[at(1)] = page(true, 400);
  cache.trim();
  EXPECT_GT(cache.bytes(), 400u * 24);
}

}  // namespace
}  // namespace xbase
