// Tables written by other xBase software, compared with what their README files state.
#include <gtest/gtest.h>

#include "TableTestUtil.h"

namespace xbase {
namespace {

using testing::must;
using testing::open_or_die;
using testing::testdata;

// Opens stored tables read-only, moves the record cursor where needed and checks decoded fields,
// header properties or the error of a refused open. Field getters read the current record, so
// positioning comes before them. Tables that must open go through open_or_die, and the ASSERT_TRUE
// after it ends the test before a null handle is dereferenced; where refusal is expected,
// Table::open is called directly and its error inspected.
OpenOptions read_only() {
  OpenOptions o;
  o.read_only = true;
  return o;
}

TEST(Fixture, VisualFoxProCp1251) {
  auto t = open_or_die(testdata("infused-dbf/cp1251.dbf"), read_only());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->info().codepage, 1251);
  EXPECT_EQ(*t->record_count(), 4u);
  EXPECT_TRUE(t->structural_index_flag());
  // Nothing positions the cursor first: the test relies on record 1 being current after opening.
  EXPECT_EQ(*t->get_number(0), 1);
  // rfind with position 0 can match only at the start, so 0 means "begins with". The two trailing
  // spaces belong to the prefix and must be present in the value.
  EXPECT_EQ(t->get_string(1)->rfind("амбулаторно-поликлиническое  ", 0), 0u);
  ASSERT_OK(t->skip());
  EXPECT_EQ(t->get_string(1)->rfind("больничное", 0), 0u);
}

TEST(Fixture, AutoincrementCurrencyAndNulls) {
  auto t = open_or_die(testdata("infused-dbf/dbase_31.dbf"), read_only());
  ASSERT_TRUE(t);
  EXPECT_EQ(*t->record_count(), 77u);
  EXPECT_EQ(t->fields().size(), 10u);  // _NullFlags hidden
  const auto& id = t->fields()[t->field_index("productid")];
  // The counter holds the next value to hand out: the last of the 77 records has id 77, so 78
  // follows with step 1.
  EXPECT_EQ(id.autoinc_next, 78u);
  EXPECT_EQ(id.autoinc_step, 1u);
  // std::get throws if the variant holds another alternative, so this checks the integer type as
  // well as the value.
  EXPECT_EQ(std::get<int64_t>(*t->get(0)), 1);
  EXPECT_DOUBLE_EQ(*t->get_number(t->field_index("UNITPRICE")), 18.0);
  ASSERT_OK(t->bottom());
  EXPECT_EQ(std::get<int64_t>(*t->get(0)), 77);
}

TEST(Fixture, AllVisualFoxProNineKinds) {
  auto t = open_or_die(testdata("php-xbase/foxpro/vfp.dbf"), read_only());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->info().version, 0x32);
  int nulls = 0;
  for (must(t->top()); !t->eof(); must(t->skip()))
    for (size_t i = 0; i < t->fields().size(); ++i) {
      auto v = t->get(static_cast<int>(i));
      if (t->fields()[i].name == "GENERAL") {
        // The writer of this file put 1, 2, 3 there: blocks inside the memo header.
        ASSERT_FALSE(v.ok());
        EXPECT_EQ(v.error().kind, ErrorKind::Corrupt);
        // The result holds an error here, so the checks below must not see it.
        continue;
      }
      ASSERT_TRUE(v.ok()) << t->fields()[i].name << ": " << v.error().message;
      nulls += std::holds_alternative<Null>(*v);
    }
  EXPECT_EQ(nulls, 0);  // the set bits are all varlength bits
  const int v = t->field_index("varchar");
  ASSERT_OK(t->go(1));
  EXPECT_EQ(*t->get_string(v), "qwe");
  ASSERT_OK(t->go(3));
  EXPECT_EQ(*t->get_string(v), "zxc");
  EXPECT_TRUE(std::holds_alternative<Bytes>(*t->get(t->field_index("name_bin"))));
}

TEST(Fixture, VarcharLengthByte) {
  auto t = open_or_die(testdata("infused-dbf/dbase_32.dbf"), read_only());
  ASSERT_TRUE(t);
  EXPECT_EQ(*t->get_string(0), "Bad Meets Evil");
}

TEST(Fixture, DateTimeAndCurrencyInDbaseHeader) {
  auto t = open_or_die(testdata("dbd-xbase/types.dbf"), read_only());
  ASSERT_TRUE(t);
  ASSERT_OK(t->go(2));
  EXPECT_EQ(t->get_datetime(t->field_index("T"))->iso(), "2003-04-04T16:13:11");
  // Counted in ten-thousandths this is 8589934591, or 2^33 - 1, which does not fit in 32 bits, so
  // reading only the low half would fail.
  EXPECT_DOUBLE_EQ(*t->get_number(t->field_index("PAYMENT")), 858993.4591);
}

struct MemoCase {
  const char* file;
  uint32_t records;
  int block_size;
  uint32_t recno;
  const char* memo_field;
  const char* starts_with;
};

class MemoFixture : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoFixture, ReadsTheMemo) {
  const auto& c = GetParam();
  auto t = open_or_die(testdata(c.file), read_only());
  ASSERT_TRUE(t);
  EXPECT_EQ(*t->record_count(), c.records);
  EXPECT_EQ(t->info().memo_block_size, c.block_size);
  ASSERT_OK(t->go(c.recno));
  auto text = t->get_string(t->field_index(c.memo_field));
  ASSERT_TRUE(text.ok()) << text.error().message;
  // substr stops at the end of a shorter text, so a memo that is too short fails the comparison
  // instead of throwing.
  EXPECT_EQ(text->substr(0, std::string(c.starts_with).size()), c.starts_with);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MemoFixture,
    ::testing::Values(MemoCase{"infused-dbf/dbase_83.dbf", 67, 512, 1, "DESC",
                               "Our Original assortment"},
                      MemoCase{"dbfread/tests/cases/memotest.dbf", 3, 512, 2, "MEMO", "Bob memo"},
                      MemoCase{"infused-dbf/dbase_8b.dbf", 10, 512, 1, "MEMO", "First memo"}));

TEST(Fixture, DegenerateAndForeignHeaders) {
  auto polygon = open_or_die(testdata("infused-dbf/polygon.dbf"), read_only());
  ASSERT_TRUE(polygon);
  EXPECT_TRUE(polygon->fields().empty());
  EXPECT_EQ(*polygon->record_count(), 1u);

  auto rooms = open_or_die(testdata("dbd-xbase/rooms.dbf"), read_only());  // 0x0A terminator
  ASSERT_TRUE(rooms);
  EXPECT_EQ(*rooms->record_count(), 42u);

  auto dbase2 = Table::open(testdata("infused-dbf/dbase_02.dbf"), read_only());
  ASSERT_FALSE(dbase2.ok());
  EXPECT_EQ(dbase2.error().kind, ErrorKind::Unsupported);

  auto missing = Table::open(testdata("infused-dbf/dbase_83_missing_memo.dbf"), read_only());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  // NotFound would also fit an absent table, so the message must show that the memo file is what
  // was missed.
  EXPECT_NE(missing.error().message.find("memo file"), std::string::npos);
}

TEST(Fixture, WideCharacterFieldFromDecimalByte) {
  auto t = open_or_die(testdata("php-xbase/foxpro/pr90.dbf"), read_only());
  ASSERT_TRUE(t);
  // 300 does not fit in the one-byte width: the decimals byte supplies the high part, 1 * 256 +
  // 44.
  EXPECT_EQ(t->fields()[t->field_index("NOTE")].width, 300);
}

TEST(Fixture, UnmarkedCp866WithCallerCodePage) {
  OpenOptions o = read_only();
  o.codepage = 866;
  auto t = open_or_die(testdata("php-xbase/dbf/cbrf_122019N1.dbf"), o);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t->record_count(), 442u);
  bool found = false;
  // Both loops test found, so a later field cannot overwrite a match with false.
  for (must(t->top()); !t->eof() && !found; must(t->skip()))
    for (size_t i = 0; i < t->fields().size() && !found; ++i)
      if (t->fields()[i].type == FieldType::Character)
        found = t->get_string(static_cast<int>(i))->find("ЮниКредит") != std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace xbase
