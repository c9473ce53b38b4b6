/*
 * Runs the template store against HEAD and template tables made by StoreFixture, and checks that
 * what it adds is written once and counted per section. Each test adds elements, calls the store
 * through env, then looks at the returned value, the prompter's statuses or the stored records.
 * Tables that the store opens in the shared workspace ws must be closed again, unless the caller
 * had them open first.
 */
#include <gtest/gtest.h>

#include "data/Messages.h"
#include "documents/StoreFixture.h"
#include "documents/TemplateStore.h"

namespace ism {
namespace {

class TemplateStoreTest : public ::testing::Test, public test::StoreFixture {};

TEST_F(TemplateStoreTest, SectionWithoutRecordsGetsItsRootOnceAndOldHeadIsUpgraded) {
  add({{2, "1_", "0_", 0, "Другой раздел", "Other", true}});
  const SectionContent first = read_section(env, 1);
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(first.root_added);
  ASSERT_EQ(first.records.size(), 1u);
  EXPECT_EQ(first.records[0].name, "ISM");
  EXPECT_EQ(prompter.statuses().count("UPGRADE TABLE HEAD"), 2);  // two separate changes

  const SectionContent again = read_section(env, 1);
  EXPECT_FALSE(again.root_added);
  EXPECT_EQ(section_records(1), QStringList({"1_ 0_ ISM"}));
  EXPECT_EQ(section_records(2), QStringList({"1_ 0_ Другой раздел"}));
  EXPECT_EQ(prompter.statuses().count("UPGRADE TABLE HEAD"), 2);  // nothing more to upgrade

  auto head = xbase::Table::open(head_path().toStdString(), {});
  ASSERT_TRUE(head.ok());
  for (const char* f : {"ListIsmRem", "inyear_min", "inyear_max", "importance"})
    EXPECT_GE((*head)->field_index(f), 0) << f;
  EXPECT_EQ((*head)->fields()[(*head)->field_index("ListIsmRem")].width, 40);
  EXPECT_EQ(ws.open_count(), 0);  // everything it opened is closed again
}

TEST_F(TemplateStoreTest, TemplatesCountOnlyWithAFile) {
  add({{1, "1_", "0_", 0, "Корень", "Root", true},
       {1, "2_", "1_", 0, "С шаблоном", "With", false},
       {1, "3_", "1_", 0, "Пустой", "Empty", false}});
  add_template(1, "2_", "PK\x03\x04 a word-processor file");
  add_template(1, "3_", "");
  // Section 2 gets a file for 3_ without an element of that key, and has_template still finds it
  // below.
  add_template(2, "3_", "another section's file");
  const SectionContent c = read_section(env, 1);
  EXPECT_EQ(c.with_template, QSet<QString>({"2_"}));
  EXPECT_TRUE(has_template(env, 1, "2_"));
  EXPECT_FALSE(has_template(env, 1, "3_"));
  EXPECT_TRUE(has_template(env, 2, "3_"));
}

TEST_F(TemplateStoreTest, NewKeysAreNumericPerSectionAndSkipDeleted) {
  add({{1, "1_", "0_", 0, "a", "a", true},
       {1, "9_", "1_", 0, "b", "b", false},
       {1, "10_", "1_", 0, "c", "c", false},
       {2, "40_", "0_", 0, "d", "d", false}});
  // 10_ is the largest key of section 1 by number; compared as text, 9_ would win and 10_ would be
  // given out twice. Section 2's 40_ does not count, and a section without records starts at 1_.
  EXPECT_EQ(newkey_head(env, section_code(1)), "11_");
  EXPECT_EQ(newkey_head(env, section_code(3)), "1_");
  {
    auto t = xbase::Table::open(head_path().toStdString(), {});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->go(3).ok());
    ASSERT_TRUE((*t)->lock_record().ok());
    ASSERT_TRUE((*t)->set_deleted(true).ok());
  }
  // With record 3 (10_) deleted, 9_ is the largest key left, so 10_ is free again.
  EXPECT_EQ(newkey_head(env, section_code(1)), "10_");

  ASSERT_FALSE(opn_basa(env, "HEAD").isEmpty());
  const auto key = append_head(env, section_code(1));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, "10_");
  EXPECT_EQ(newkey_head(env, section_code(1)), "11_");
  EXPECT_TRUE(ws.used("HEAD"));  // it was open before: it stays open
  ws.close_all();
  // The appended record carries only its key: the blank parent and name leave two trailing spaces.
  EXPECT_TRUE(section_records(1).contains("10_  "));
}

}  // namespace
}  // namespace ism
