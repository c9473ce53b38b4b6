// A failed index build must leave nothing behind that blocks the next open of the table.
#include <gtest/gtest.h>

#include <chrono>

#include "TableTestUtil.h"
#include "xbase/CdxIndex.h"

namespace xbase {
namespace {

using testing::TempDir;

// Each pass fails a build, closes the table, then opens it again in the same mode and times that
// open together with open_or_create.
TEST(CdxFailedBuild, NextOpenNeitherWaitsNorSeesAHalfFile) {
  TempDir dir;
  const auto path = dir / "year.dbf";
  ASSERT_OK(Table::create(path, {{"NAME", FieldType::Character, 10}}));
  for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
    {
      auto t = Table::open(path, OpenOptions{.mode = mode});
      ASSERT_OK(t);
      // The table has only the field NAME, so a key on kod_head cannot be resolved and the build
      // fails.
      auto idx = CdxIndex::create(**t, {TagSpec{"kod", "kod_head", "", false, false}});
      EXPECT_FALSE(idx.ok());
    }
    const auto started = std::chrono::steady_clock::now();
    auto t = Table::open(path, OpenOptions{.mode = mode});
    ASSERT_OK(t);
    // In the Exclusive pass the index made by the Shared pass already exists before the failing
    // create.
    auto again = CdxIndex::open_or_create(**t, {TagSpec{"name", "name", "", false, false}});
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_LT(waited, std::chrono::seconds(5));
    ASSERT_TRUE(again.ok()) << again.error().message;
    ASSERT_TRUE(*again);
    // Position 0 shows that the failed build's kod tag is not listed ahead of name.
    EXPECT_EQ((*again)->find_tag("name"), 0);
  }
}

}  // namespace
}  // namespace xbase
