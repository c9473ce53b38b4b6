// An exclusive open keeps its latest appends in memory until the buffer fills or the table
// closes. Reading while part of the table is in the file and part still buffered must see
// every record, whichever way the table is walked.
#include <gtest/gtest.h>

#include "TableTestUtil.h"

namespace xbase::testing {
namespace {

TEST(TableAppendBufferTest, ReadsAcrossTheFileAndTheAppendBuffer) {
  TempDir dir;
  const auto path = dir / "buffered.dbf";
  ASSERT_TRUE(
      Table::create(path, {{"N", FieldType::Numeric, 6}, {"PAD", FieldType::Character, 200}}));
  OpenOptions exclusive;
  exclusive.mode = OpenMode::Exclusive;
  auto t = open_or_die(path, exclusive);
  ASSERT_TRUE(t);
  // About 1.5 append buffers: the first records are written, the last ones wait.
  constexpr uint32_t kCount = 1600;
  for (uint32_t i = 1; i <= kCount; ++i) {
    ASSERT_TRUE(t->append_blank());
    ASSERT_TRUE(t->replace(0, static_cast<double>(i)));
  }
  uint32_t seen = 0;
  ASSERT_TRUE(t->top());
  while (!t->eof()) {
    ++seen;
    ASSERT_EQ(*t->get_number(0), seen);
    ASSERT_TRUE(t->skip(1));
  }
  EXPECT_EQ(seen, kCount);
  ASSERT_TRUE(t->go(2));
  EXPECT_EQ(*t->get_number(0), 2);
}

}  // namespace
}  // namespace xbase::testing
