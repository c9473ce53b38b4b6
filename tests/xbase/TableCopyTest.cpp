/*
 * Checks what survives when a table is rebuilt with more fields or its records are copied into
 * another layout. Each test creates its tables in a temporary directory, fills them through
 * exclusive opens, calls the copying function, then reads the result back by field position.
 * Closing the writer before reopening makes the checks read what reached the files.
 */
#include <gtest/gtest.h>

#include "TableTestUtil.h"

namespace xbase {
namespace {

using testing::open_or_die;
using testing::TempDir;

TEST(TableCopy, AddFieldsKeepsRecordsMemosAndDeletedFlags) {
  TempDir dir;
  const auto path = dir / "up.dbf";
  ASSERT_OK(Table::create(path, {{"KOD", FieldType::Character, 4}, {"NOTE", FieldType::Memo}}));
  {
    auto t = open_or_die(path, {.mode = OpenMode::Exclusive});
    for (int i = 0; i < 3; ++i) {
      ASSERT_OK(t->append_blank());
      ASSERT_OK(t->replace(0, std::string("K") + std::to_string(i)));
      ASSERT_OK(t->replace(1, std::string("memo ") + std::to_string(i)));
    }
    // Applies to the current record, the last one appended, so record 3 carries both "memo 2" and
    // the deleted flag.
    ASSERT_OK(t->set_deleted(true));
  }
  ASSERT_OK(add_fields(path, {{"EXTRA", FieldType::Numeric, 5, 1}}));
  auto t = open_or_die(path);
  ASSERT_EQ(t->fields().size(), 3u);
  t->show_deleted(true);
  ASSERT_EQ(*t->record_count(), 3u);
  ASSERT_OK(t->go(3));
  EXPECT_TRUE(t->deleted());
  EXPECT_EQ(*t->get_string(1), "memo 2");
  EXPECT_EQ(*t->get_number(2), 0);
}

TEST(TableCopy, CopiesByNameAcrossCodePages) {
  TempDir dir;
  ASSERT_OK(Table::create(dir / "a.dbf",
                          {{"NAME", FieldType::Character, 10}, {"ONLY_A", FieldType::Logical}}));
  ASSERT_OK(Table::create(dir / "b.dbf",
                          {{"X", FieldType::Numeric, 2}, {"name", FieldType::Character, 6}},
                          {.codepage_mark = 0x65}));
  auto a = open_or_die(dir / "a.dbf", {.mode = OpenMode::Exclusive});
  ASSERT_OK(a->append_blank());
  ASSERT_OK(a->replace(0, std::string("Жук")));
  auto b = open_or_die(dir / "b.dbf", {.mode = OpenMode::Exclusive});
  // Fields pair by name regardless of case, NAME with name; ONLY_A and X have no partner. Text is
  // converted from 1251 to 866 and padded to the target's width of 6.
  ASSERT_OK(copy_records(*a, *b));
  ASSERT_OK(b->top());
  EXPECT_EQ(*b->get_string(1), "Жук   ");
  EXPECT_EQ(static_cast<uint8_t>(b->field_bytes(1)[0]), 0x86);  // Ж in cp866
  ASSERT_OK(copy_structure(*a, dir / "c.dbf"));
  auto c = open_or_die(dir / "c.dbf");
  EXPECT_EQ(c->fields().size(), 2u);
  EXPECT_EQ(c->info().codepage, 1251);
}

}  // namespace
}  // namespace xbase
