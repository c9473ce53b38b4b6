/*
 * Checks how document keys, section codes and table names are written and read back, and how
 * sections and directories lead to titles, pictures and tables. A key is a number followed by an
 * underscore, which is turned into a number for comparison and back into text for the next key.
 * Section codes and padded keys join into the fixed-width full key. The tests share no state:
 * those that need settings fill a Globals of their own.
 */
#include <gtest/gtest.h>

#include "documents/DocumentBases.h"
#include "documents/DocumentKeys.h"

namespace ism {
namespace {

struct KeyCase {
  const char* key;
  qint64 value;
};

class KeyValueTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyValueTest, NumberBeforeTheUnderscore) {
  EXPECT_EQ(key_value(QString::fromLatin1(GetParam().key)), GetParam().value);
}

// Blanks on either side are ignored, as in a key read from a padded field. Text without a leading
// number gives 0 instead of an error: the empty string, a lone underscore and letters.
INSTANTIATE_TEST_SUITE_P(Keys, KeyValueTest,
                         ::testing::Values(KeyCase{"1_", 1}, KeyCase{"10_       ", 10},
                                           KeyCase{"  17_", 17}, KeyCase{"0_", 0}, KeyCase{"", 0},
                                           KeyCase{"_", 0}, KeyCase{"abc", 0},
                                           KeyCase{"123456789_", 123456789}));

TEST(DocumentKeys, NextKeyIsNumericNotTextual) {
  EXPECT_EQ(key_after(9), "10_");
  // Compared as text, 9_ would be the larger and 10_ would be handed out a second time. The
  // numeric maximum is 10, so the next key is 11_.
  EXPECT_EQ(key_after(std::max(key_value(u"9_"), key_value(u"10_"))), "11_");
  EXPECT_EQ(key_after(0), "1_");
  // The parent orders sort the numeric value right-aligned, so 10_ follows 9_ as text too.
  EXPECT_LT(parent_order_key(u"9_"), parent_order_key(u"10_"));
  // The number is right-aligned in ten characters without its underscore, here nine blanks and a
  // zero.
  EXPECT_EQ(parent_order_key(u"0_"), QString(9, u' ') + u'0');
}

TEST(DocumentKeys, SectionCodesFullKeysAndTables) {
  EXPECT_EQ(section_code(1), "   1");
  EXPECT_EQ(section_code(10), "  10");
  EXPECT_EQ(section_number(u"  10"), 10);
  EXPECT_EQ(section_number(u"    "), 0);
  // Four characters of section code and ten of padded key make the fourteen of a full key.
  EXPECT_EQ(full_key(section_code(10), u"7_"), "  107_        ");
  EXPECT_EQ(full_key(section_code(10), u"7_").size(), kFullKeyWidth);
  // Blanks around the key are removed before it is padded, so a leading blank does not shift it.
  EXPECT_EQ(pad_key(u" 3_ "), "3_        ");
  // Section 1 has the bare table name, and its number is not appended.
  EXPECT_EQ(page_table(1), "DOCUM");
  EXPECT_EQ(page_table(10), "DOCUM10");
  EXPECT_EQ(template_table(1), "TEMPLAT");
  EXPECT_EQ(template_table(10), "TEMPLAT10");
  EXPECT_EQ(template_table_of("docum12"), "TEMPLAT12");
}

TEST(DocumentBases, PicturesAndDirectories) {
  // With both flags set the folder picture wins over the template one.
  EXPECT_EQ(template_picture(u'l', true, true), "l_folder");
  EXPECT_EQ(template_picture(u'g', false, true), "g_templat");
  EXPECT_EQ(template_picture(u'b', false, false), "b_docum");
  EXPECT_EQ(QString::fromLatin1(base_info(3).tooltip), "ISPS Code");
  Globals g;
  g.dir_bas1 = "/soft/COMPANY";
  g.dir_bas3 = "/soft/SCHEMA";
  // The directory matches although its case differs and it ends in a slash. One that matches no
  // base gives 0.
  EXPECT_EQ(base_of_directory(g, "/soft/schema/"), 3);
  EXPECT_EQ(base_of_directory(g, "/soft/other"), 0);
}

TEST(DocumentBases, SectionRowsInEitherLanguage) {
  Globals g;
  g.SPR_pict = "/soft/PICT";
  // Thirteen rows, one more than the limit, so the cut at the end is exercised.
  for (int i = 1; i <= 13; ++i)
    g.vessel_docs.append(
        {QStringLiteral("V%1 рус").arg(i), "книга", QStringLiteral("V%1 en").arg(i), "book"});
  const auto ru = section_rows(g, 5, false);
  ASSERT_EQ(ru.size(), kMaxSections);  // never more than twelve sections
  EXPECT_EQ(ru[0].title, "V1 рус");
  EXPECT_EQ(ru[0].page_table, "DOCUM");
  EXPECT_EQ(ru[9].page_table, "DOCUM10");
  EXPECT_EQ(ru[9].section, 10);
  // The picture is named after the English kind, book, even in the Russian rows.
  EXPECT_EQ(ru[0].picture, "/soft/PICT/book_cb.bmp");
  const auto en = section_rows(g, 5, true);
  EXPECT_EQ(en[1].title, "V2 en");
  EXPECT_EQ(en[1].kind, "book");
  EXPECT_TRUE(section_rows(g, 6, false).isEmpty());
}

}  // namespace
}  // namespace ism
