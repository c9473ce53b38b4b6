// The list of templates: which elements are kept, what their rows say, and walks that must end.
#include "StoreFixture.h"
#include "documents/TemplateList.h"
#include "installation/InitPublic.h"
#include "reports/PrintBuffer.h"

namespace ism {
namespace {

class TemplateListTest : public ::testing::Test, public test::StoreFixture {
 protected:
  TemplateListTest() {
    g.aTempl_when = templ_when_table();
    g.aTempl_who = templ_who_table();
  }

  // Sets the filling rules of an element of base 1: periodicity, who, where, how long.
  void rules(const char* key, int n5, int n4 = 0, int n3 = 0, int n2 = 0, int base = 1) {
    auto t = xbase::Table::open(head_path(base).toStdString(), {});
    ASSERT_TRUE(t.ok());
    xbase::Table& table = **t;
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip()) {
      if (QString::fromStdString(*table.get_string(table.field_index("prj_key"))).trimmed() !=
          QLatin1String(key))
        continue;
      ASSERT_TRUE(table.lock_record().ok());
      for (auto [field, value] : {std::pair{"n5", n5}, {"n4", n4}, {"n3", n3}, {"n2", n2}})
        ASSERT_TRUE(table.replace(table.field_index(field), xbase::Value(double(value))).ok());
    }
    ASSERT_TRUE(table.close().ok());
  }

  // "KIND text" per row, in the buffer's order.
  QStringList listed() {
    PrintBuffer print;
    print_tree(env, print);
    QStringList out;
    for (qsizetype i = 0; i < print.size(); ++i) {
      const ReportRow r = print.row(i);
      out << r.kind() + u' ' + r.value(QStringLiteral("text")).trimmed();
    }
    return out;
  }
};

TEST_F(TemplateListTest, KeepsTheFormsWithAPeriodicityAndTheFoldersOnTheWay) {
  add({{1, "1_", "0_", 1, "Корень", "Root", true},
       {1, "2_", "1_", 2, "Папка без форм", "", true},
       {1, "3_", "2_", 1, "Справка", "", false},
       {1, "4_", "1_", 1, "Папка с формой", "", true},
       {1, "5_", "4_", 2, "Отчёт", "Report", false},
       {1, "6_", "4_", 1, "Акт", "", false},
       {2, "1_", "0_", 1, "Без форм", "", true}});
  rules("5_", 3, 5, 4, 1);  // monthly by the master; n3 4 is beyond the list
  rules("6_", 12);
  EXPECT_EQ(listed(), (QStringList{"DIR SMS Documents", "ZAG D1 Раздел 1", "LEVEL1 Корень",
                                   "LEVEL2 Папка с формой", "LEVEL3 Акт", "LEVEL3 Отчёт"}));
  PrintBuffer print;
  print_tree(env, print);
  const ReportRow report = print.row(5);
  EXPECT_EQ(report.value(QStringLiteral("text1")), QStringLiteral("Ежемесячно"));
  EXPECT_EQ(report.value(QStringLiteral("text2")), QStringLiteral("Капитаном"));
  EXPECT_EQ(report.value(QStringLiteral("text3")).trimmed(), QString());
  EXPECT_EQ(report.value(QStringLiteral("text4")), QStringLiteral("Постоянно"));
  EXPECT_EQ(g.dir_bas, g.dir_bas1);
}

TEST_F(TemplateListTest, BasesAndSectionsWithoutFormsLeaveNoRowsAndTheTemplateMarkShows) {
  add({{1, "1_", "0_", 1, "Корень", "", true}, {1, "2_", "1_", 1, "Без периода", "", false}});
  EXPECT_TRUE(listed().isEmpty());
  rules("2_", 6);
  add_template(1, "2_", "PK-docx");
  PrintBuffer print;
  EXPECT_EQ(print_tree(env, print), 2);
  EXPECT_EQ(print.row(print.size() - 1).value(QStringLiteral("text5")), QStringLiteral("V"));
}

TEST_F(TemplateListTest, DeepTreesPrintAtTheDeepestLevelAndCyclesEnd) {
  // Twelve levels below the root; the deepest carries the form.
  std::vector<std::string> keys, parents, names;
  for (int i = 1; i <= 12; ++i) {
    keys.push_back(std::to_string(i) + "_");
    parents.push_back(i == 1 ? "0_" : std::to_string(i - 1) + "_");
    names.push_back("Уровень " + std::to_string(i));
  }
  for (size_t i = 0; i < keys.size(); ++i)
    add({{1, keys[i].c_str(), parents[i].c_str(), 1, names[i].c_str(), "", i + 1 < keys.size()}});
  // Two elements that name each other as parents, one of them also reachable from the root.
  add({{1, "20_", "21_", 1, "Цикл А", "", true},
       {1, "21_", "20_", 1, "Цикл Б", "", true},
       {1, "22_", "1_", 2, "Вход в цикл", "", true},
       {1, "23_", "22_", 1, "Петля", "", true}});
  rules("12_", 1);
  rules("21_", 1);
  // 22_ -> 23_ and 23_'s child named 22_ would loop: make 22_'s parent 23_ as well.
  add({{1, "22_", "23_", 1, "Повтор ключа", "", false}});
  rules("22_", 2);
  const QStringList rows = listed();
  ASSERT_GE(rows.size(), 14);
  EXPECT_EQ(rows[2], QStringLiteral("LEVEL1 Уровень 1"));
  EXPECT_EQ(rows[10], QStringLiteral("LEVEL9 Уровень 9"));
  EXPECT_EQ(rows[11], QStringLiteral("LEVEL9 Уровень 10"));
  EXPECT_EQ(rows[13], QStringLiteral("LEVEL9 Уровень 12"));
  // The unreachable cycle is not listed; the loop below the root is walked once.
  EXPECT_FALSE(rows.join(u'|').contains(QStringLiteral("Цикл")));
  EXPECT_LE(rows.size(), 20);
}

}  // namespace
}  // namespace ism
