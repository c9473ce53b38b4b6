/*
 * Checks the demo content while it is still plain data in the program, without creating an
 * installation. The factor tests fix the four-character code that factor_code builds, and the
 * element test then uses those codes to resolve the factor lists of the section trees. Other tests
 * hold names, rights and orderings to the limits of the tables and the editor. Nothing is shared
 * between the tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "installation/DemoContent.h"

namespace {

using namespace ism::demo;

// Each part takes two places and a blank place becomes an underscore: "5" and "3" give "5_3_",
// while "12" and "3" give "123_". The fixed width of four is what lets factor lists be stored
// without separators.
TEST(DemoContent, FactorCodeReplacesBlanks) {
  EXPECT_EQ(factor_code(QStringLiteral("5"), QStringLiteral("3")), QStringLiteral("5_3_"));
  EXPECT_EQ(factor_code(QStringLiteral("1"), QStringLiteral("12")), QStringLiteral("1_12"));
  EXPECT_EQ(factor_code(QStringLiteral("12"), QStringLiteral("3")), QStringLiteral("123_"));
}

// The key-area report lists the areas in the text order of their codes: it must be 1, 2 ... 12.
TEST(DemoContent, AreaCodesSortInNumericOrder) {
  // Codes are kept untrimmed because their padding decides the text order: " 2" sorts before "10",
  // but a bare "2" would sort after it.
  QStringList codes;
  for (const KeyArea& a : key_areas()) codes << QString::fromUtf8(a.kod_typ);
  QStringList by_text = codes;
  by_text.sort();
  QStringList by_number = codes;
  std::sort(by_number.begin(), by_number.end(), [](const QString& a, const QString& b) {
    return a.trimmed().toInt() < b.trimmed().toInt();
  });
  EXPECT_EQ(by_text, by_number);
}

// The element editor's rules and the table widths: content that breaks them would show the
// user demo data that the program itself could never have saved.
TEST(DemoContent, EveryElementObeysTheEditorsRulesAndTheFieldWidths) {
  QSet<QString> codes;
  for (const Factor& f : factors()) {
    const QString code = factor_code(QString::fromUtf8(f.kod_typ), QString::fromUtf8(f.name_ism));
    EXPECT_FALSE(codes.contains(code)) << "duplicate factor " << code.toStdString();
    codes.insert(code);
  }
  for (const KeyArea& a : key_areas()) EXPECT_LE(QString::fromUtf8(a.name_ru).size(), 60);

  for (const Section& s : sections()) {
    // Starting at -1 forces the first element of a section to depth 0. Later a step down may go
    // one level at a time, so 0 then 2 fails because 2 > 0 + 1, while going back up may skip
    // levels.
    int depth = -1;
    for (const Element& e : s.elements) {
      const std::string where =
          std::to_string(s.base) + "/" + std::to_string(s.section) + " " + e.name;
      EXPECT_LE(e.depth, depth + 1) << where << ": depth jumps";
      depth = e.depth;
      EXPECT_LE(QString::fromUtf8(e.name).size(), 100) << where;
      if (e.inyear_max != 0) {
        EXPECT_LE(e.inyear_min, e.inyear_max) << where;
      }
      if (e.importance < 0) {
        EXPECT_EQ(e.inyear_max, 0) << where;
      }
      // Together with the check above, a negative importance and a zero inyear_max go hand in hand
      // wherever n5 is set.
      if (e.n5 != 0 && e.inyear_max == 0) {
        EXPECT_LT(e.importance, 0) << where;
      }
      EXPECT_TRUE(e.importance >= -5 && e.importance <= 10) << where;
      EXPECT_TRUE(e.n5 >= 0 && e.n5 <= 16 && e.n4 >= 0 && e.n4 <= 8) << where;
      EXPECT_LE(e.inyear_max, 999) << where;  // the analysis holds them in three digits
      EXPECT_EQ(e.form != Form::None, e.n5 != 0) << where << ": a form needs a periodicity";
      const QString list = QString::fromUtf8(e.factors);
      // The list is codes of four characters run together, at most ten of them, so a length such
      // as 6 would mean a broken code.
      EXPECT_EQ(list.size() % 4, 0) << where;
      EXPECT_LE(list.size(), 40) << where;
      for (int i = 0; i + 4 <= list.size(); i += 4)
        EXPECT_TRUE(codes.contains(list.mid(i, 4)))
            << where << ": unknown factor " << list.mid(i, 4).toStdString();
    }
  }
}

TEST(DemoContent, NamesFitTheirTables) {
  bool admin = false;
  for (const User& u : users()) {
    EXPECT_LE(QString::fromUtf8(u.us_name).size(), 8);
    EXPECT_EQ(QString::fromUtf8(u.us_name), QString::fromUtf8(u.us_name).toUpper());
    EXPECT_TRUE(u.rights >= 1 && u.rights <= 7);
    // Name and rights must match in the same record; a level 7 user under another name does not
    // count.
    admin |= u.rights == 7 && QString::fromUtf8(u.us_name) == QLatin1String(kAdminName);
  }
  EXPECT_TRUE(admin);
  for (const Department& d : departments()) {
    EXPECT_LE(QString::fromUtf8(d.shipname).size(), 20);
    EXPECT_EQ(QString::fromUtf8(d.shipname), QString::fromUtf8(d.shipname).toUpper());
  }
  for (const Position& p : positions()) EXPECT_LE(QString::fromUtf8(p.name_ru).size(), 30);
}

}  // namespace
