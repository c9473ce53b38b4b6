/*
 * Checks that ismrem_rows() reads ism_rem.dbf from a given directory and returns its rows ordered
 * by area and then factor. The test builds a small table out of order, reads it back through the
 * report and compares the codes, then asks for a directory that does not exist.
 */
#include "app/ApplicationIsmrem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "xbase/Table.h"

namespace ism {
namespace {

using xbase::FieldType;

TEST(ApplicationIsmremTest, RowsInKeyAreaThenFactorOrder) {
  QTemporaryDir tmp;
  const std::string path = (tmp.path() + "/ism_rem.dbf").toStdString();
  ASSERT_TRUE(xbase::Table::create(path, {{"kod_ism", FieldType::Character, 4},
                                          {"kod_typ", FieldType::Character, 2},
                                          {"name_typ", FieldType::Character, 60},
                                          {"NAME_ism", FieldType::Character, 2}})
                  .ok());
  {
    // The inner block closes this writing handle before the report opens the file.
    auto t = xbase::Table::open(path);
    ASSERT_TRUE(t.ok());
    struct Row {
      const char* code;
      const char* area;
      const char* factor;
    };
    // Numbers are right-aligned in two characters, so " 2" sorts before "12" as text. Sorting by
    // the code instead would put 1_12 ahead of 1_2.
    for (const Row& r : {Row{"2_1", " 2", " 1"}, Row{"1_2", " 1", " 2"}, Row{"1_1", " 1", " 1"},
                         Row{"1_12", " 1", "12"}}) {
      ASSERT_TRUE((*t)->append_blank().ok());
      // Fields are addressed by their position in the create() list; number 2, name_typ, stays
      // blank.
      ASSERT_TRUE((*t)->replace(0, std::string(r.code)).ok());
      ASSERT_TRUE((*t)->replace(1, std::string(r.area)).ok());
      ASSERT_TRUE((*t)->replace(3, std::string(r.factor)).ok());
      ASSERT_TRUE((*t)->flush().ok());
    }
  }
  auto rows = ismrem_rows(tmp.path());
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows.value().size(), 4);
  QStringList codes;
  for (qsizetype i = 0; i < rows.value().size(); ++i)
    codes << rows.value().row(i).value("kod_ism").trimmed();
  EXPECT_EQ(codes, (QStringList{"1_1", "1_2", "1_12", "2_1"}));

  // No table yet: an empty report.
  auto none = ismrem_rows(tmp.path() + "/nowhere");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value().size(), 0);
}

}  // namespace
}  // namespace ism
