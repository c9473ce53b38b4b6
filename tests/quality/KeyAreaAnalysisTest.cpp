// The analysis of key areas on small installations: the figures of each mode for the cases that
// matter (grades, negative importance, shares, S = 0, negative sums, elements without a
// template), and what the collection must leave out (deleted records, copies in the outgoing
// folder, bases without the key-area fields) or survive (parent cycles, damaged tables).
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "QualityFixture.h"
#include "quality/KeyAreaAnalysis.h"
#include "quality/KeyAreaPrintList.h"
#include "quality/TmpStatTable.h"

namespace ism::test {
namespace {

// The figures of a mode, one line per record (FACT, CHECKL) or area factor (AREAS), as the
// headless command prints them.
QStringList figures(const AnalysisData& data) {
  // Figures are compared as printed text, so two results that differ only beyond the printed
  // decimals count as equal. A CHECKL line holds factor code, element, number of documents,
  // average grade, plan and fact, for example 1_1_ 12_ 2 4.000 10.00 8.00.
  QStringList out;
  if (data.mode == AnalysisMode::Areas) {
    for (const AreaScore& a : area_scores(data))
      for (const FactorScore& f : a.factors)
        out << f.factor->kod_ism + u' ' + fixed_number(f.score);
    return out;
  }
  for (const RecordScore& r : record_scores(data)) {
    QString line = r.record->kod_ism + u' ' + r.record->kod_head.trimmed();
    if (data.mode == AnalysisMode::Fact)
      line += u' ' + fixed_number(r.share);
    else
      line += QStringLiteral(" %1 %2 %3 %4")
                  .arg(r.record->qty_fact)
                  .arg(fixed_number(r.record->average_dp, 3), fixed_number(r.plan),
                       fixed_number(r.fact));
    out << line;
  }
  return out;
}

// setup fills a new fixture that already has the root folder of base 1. The lines of expected must
// stand in the order in which figures() gives them.
struct Case {
  const char* name;
  AnalysisMode mode;
  std::function<void(QualityFixture&)> setup;
  QStringList expected;
};

TEST(KeyAreaAnalysisTest, FiguresOfEachMode) {
  const Case cases[] = {
      {"a grade of 0 counts as 5",
       AnalysisMode::Checkl,
       [](QualityFixture& f) {
         // A grade of 0 enters the average as 5: (5 + 3) / 2 = 4.000. The maximum of 2 documents
         // is reached, so the fact is the plan of 10.00 times 4/5, which is 8.00.
         f.form(1, "2_", "Журнал", 5, 1, 2, "1_1_");
         f.document("2_", 0);
         f.document("2_", 3);
       },
       {"1_1_ 12_ 2 4.000 10.00 8.00"}},
      {"importance -3 without documents: fact -6, plan 0",
       AnalysisMode::Checkl,
       [](QualityFixture& f) { f.form(1, "2_", "Акт", -3, 0, 0, "1_1_"); },
       {"1_1_ 12_ 0 0.000 0.00 -6.00"}},
      {"importances 2 and 6 with maximum 4",
       AnalysisMode::Checkl,
       [](QualityFixture& f) {
         // S is the sum of the importances, 2 + 6 = 8, and the plan is the element's part of 10:
         // 2/8 gives 2.50 and 6/8 gives 7.50. The first element has its 4 of 4 documents and keeps
         // 2.50; the second has 2 of 4 and gets half, 3.75.
         f.form(1, "2_", "Первый", 2, 0, 4, "1_1_");
         f.form(1, "3_", "Второй", 6, 0, 4, "1_1_", true, 3, "1_", 2);
         for (int i = 0; i < 4; ++i) f.document("2_", 5);
         for (int i = 0; i < 2; ++i) f.document("3_", 5);
       },
       {"1_1_ 12_ 4 5.000 2.50 2.50", "1_1_ 13_ 2 5.000 7.50 3.75"}},
      {"plan shares of importances 2 and 6",
       AnalysisMode::Fact,
       [](QualityFixture& f) {
         // The same S of 8 as above, here shown in percent: 2/8 is 25.00 and 6/8 is 75.00. No
         // documents are needed, as FACT shows how the plan is divided.
         f.form(1, "2_", "Первый", 2, 0, 4, "1_1_");
         f.form(1, "3_", "Второй", 6, 0, 4, "1_1_", true, 3, "1_", 2);
       },
       {"1_1_ 12_ 25.00", "1_1_ 13_ 75.00"}},
      {"S = 0 gives shares of 0",
       AnalysisMode::Fact,
       [](QualityFixture& f) {
         // An importance of 4 with maximum 0 adds nothing to S, and neither does a negative
         // importance. S is then 0, and the shares must be 0.00 instead of the result of a
         // division by zero.
         f.form(1, "2_", "Без плана", 4, 0, 0, "1_1_");
         f.form(1, "3_", "Акт", -2, 0, 0, "1_1_", true, 3, "1_", 2);
       },
       {"1_1_ 12_ 0.00", "1_1_ 13_ 0.00"}},
      {"S = 0 in the assessment: the negative case divides by nothing",
       AnalysisMode::Areas,
       [](QualityFixture& f) {
         // AREAS walks the areas and their factors, so both have to be entered for a score to
         // appear. The call with 1 and 1 defines the factor whose code is 1_1_.
         f.area("1", "Area");
         f.factor("1", "1", "Factor");
         f.form(1, "2_", "Акт", -2, 0, 0, "1_1_");
         // A second factor with an ordinary element shows that S = 0 in the first one does not
         // spoil its neighbour: 2 of 4 documents with grade 5 give 5.00.
         f.form(1, "3_", "Журнал", 8, 2, 4, "1_2_", true, 3, "1_", 2);
         f.factor("1", "2", "Second");
         f.document("3_", 5);
         f.document("3_", 5);
       },
       {"1_1_ 0.00", "1_2_ 5.00"}},
      {"a negative summed fact scores 0.00",
       AnalysisMode::Areas,
       [](QualityFixture& f) {
         f.area("1", "Area");
         f.factor("1", "1", "Factor");
         // One document of four with grade 5 earns 2.50, which the element of importance -5
         // outweighs. The sum is below zero and the score stops at 0.00.
         f.form(1, "2_", "Журнал", 4, 1, 4, "1_1_");
         f.form(1, "3_", "Акт", -5, 0, 0, "1_1_", true, 3, "1_", 2);
         f.document("2_", 5);
       },
       {"1_1_ 0.00"}},
      {"an element without a template counts nothing",
       AnalysisMode::Checkl,
       [](QualityFixture& f) {
         // The false marks the element as having no template. Its document is then ignored, so
         // count, average and fact are 0, but the plan stays at 10.00 because the element still
         // belongs to S.
         f.form(1, "2_", "Без шаблона", 5, 1, 2, "1_1_", false);
         f.document("2_", 4);
       },
       {"1_1_ 12_ 0 0.000 10.00 0.00"}},
      {"deleted elements and documents and outgoing copies are left out",
       AnalysisMode::Checkl,
       [](QualityFixture& f) {
         f.folder("3_", QStringLiteral("ИСХОДЯЩАЯ ПОЧТА"));
         f.form(1, "2_", "Журнал", 5, 0, 4, "1_1_");
         f.form(1, "4_", "Удалённый", 5, 0, 4, "1_1_", true, 3, "1_", 2, true);
         // The one document that counts: average 5.000, fact 10.00 times 1/4 = 2.50. Either of the
         // two grades of 1 below would pull the average down to 3.000. The plan of 10.00 shows
         // that the deleted element 4_ is out of S too; with it the plan would be 5.00.
         f.document("2_", 5);
         f.document("2_", 1, "5_", true);
         f.document("2_", 1, "3_");  // the copy made for sending
       },
       {"1_1_ 12_ 1 5.000 10.00 2.50"}},
      {"the factors of one element and a counter beyond 999",
       AnalysisMode::Checkl,
       [](QualityFixture& f) {
         // One element listed under two factors yields a record for each. S is summed per factor,
         // so both plans are the full 10.00 and not 5.00. With a maximum of 9999, three documents
         // earn 0.003, printed as 0.00; the four-digit limits must pass through the work table
         // uncut.
         f.form(1, "2_", "Вахтенный", 5, 1000, 9999, "1_1_    1_2_");
         for (int i = 0; i < 3; ++i) f.document("2_", 5);
       },
       {"1_1_ 12_ 3 5.000 10.00 0.00", "1_2_ 12_ 3 5.000 10.00 0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps elements and documents of one case out of the sums of the
    // next. The root folder comes before setup, whose elements hang below it.
    QualityFixture f;
    f.root_folder(1);
    c.setup(f);
    const auto result = collect_analysis(f.env, {c.mode, QLatin1String(QualityFixture::kBranch),
                                                 QLatin1String(QualityFixture::kYear)});
    ASSERT_TRUE(result.data) << result.error.toStdString();
    // Joined into one text, the lines are checked for number and order as well, and a failure
    // shows the whole result.
    EXPECT_EQ(figures(*result.data).join(u'\n').toStdString(),
              c.expected.join(u'\n').toStdString());
    for (const TmpStatRecord& r : result.data->tmp_stat) {
      // Cases without documents have nothing to divide by; the average must then be a plain 0, not
      // NaN.
      EXPECT_TRUE(std::isfinite(r.average_dp));
      // The case is picked out by its name, so the name has to keep these words for the note to be
      // checked.
      if (QString(c.name).contains(QLatin1String("without a template"))) {
        EXPECT_EQ(r.qty_err.trimmed(), QString::fromUtf8(kNoTemplateNote).trimmed());
      }
    }
  }
}

TEST(KeyAreaAnalysisTest, TheWorkTableLivesInTheTemporaryDirectoryUntilItIsClosed) {
  QualityFixture f;
  QString path;
  {
    auto table = TmpStatTable::create(f.g, f.clock);
    ASSERT_TRUE(table) << table.error().message;
    // Copied out of the table, because the checks after the block need the path when the table
    // object is gone.
    path = (*table)->path();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u'O'));
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(resolve_path(f.g.dir_tmp)).absoluteFilePath());
    // Deliberately in the wrong order. refill() also rewrites the vector it is given, sorted by
    // kod_ism, so an index taken before the call may point to a different record after it.
    std::vector<TmpStatRecord> records(2);
    records[0].kod_ism = QStringLiteral("2_1_");
    records[1].kod_ism = QStringLiteral("1_1_");
    records[1].qty_max = 9999;
    ASSERT_TRUE((*table)->refill(records).ok());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kod_ism, QStringLiteral("1_1_"));  // the kod_ism order
    // The value has moved together with its code, and all four digits have survived the table
    // field.
    EXPECT_EQ(records[0].qty_max, 9999);
    EXPECT_TRUE(QFile::exists(path));
  }
  // Leaving the block destroyed the table object, and that alone must remove the file.
  EXPECT_FALSE(QFile::exists(path));
  // The index file shares the table's name; chopped(4) takes off the dot and the three-letter
  // extension.
  EXPECT_FALSE(QFile::exists(path.chopped(4) + QStringLiteral(".cdx")));
}

TEST(KeyAreaAnalysisTest, ChartLabels) {
  // A label has at most 7 characters and ends after a space if one falls within them. Проверки
  // loses its last letter, while Отчёт о, although just 7 long, is cut to 6 with the space kept.
  // Characters are counted, not UTF-8 bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"Журнал связи с DPA", "Журнал "},
      {"Проверки", "Проверк"},
      {"Длинноеслово ещё", "Длинное"},
      {"Акт", "Акт"},
      {"Отчёт о", "Отчёт "},
      {"Абвгдеж з", "Абвгдеж"},
  };
  for (const auto& [name, label] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(chart_label(QString::fromUtf8(name)), QString::fromUtf8(label));
  }
}

TEST(KeyAreaAnalysisTest, TheWalkSurvivesParentCyclesAndSkipsBasesWithoutKeyAreaFields) {
  QualityFixture f;
  f.root_folder(1);
  f.form(1, "2_", "Журнал", 5, 0, 4, "1_1_");
  // 3_ and 4_ are each other's parents: not reachable from the root, and no endless walk.
  f.form(1, "3_", "Цикл А", 5, 0, 4, "1_1_", true, 3, "4_");
  f.form(1, "4_", "Цикл Б", 5, 0, 4, "1_1_", true, 3, "3_");
  // 5_ is its own parent and a child of nothing else.
  f.form(1, "5_", "Сам себе", 5, 0, 4, "1_1_", true, 3, "5_");
  // Base 2 holds a HEAD of the older layout without ListIsmRem: skipped without a message.
  QFile::remove(f.head_path(2));
  // The new table has the tree fields but none for the key areas, so it can be opened and read and
  // still has nothing to give to the analysis.
  QualityFixture::create(f.head_path(2), {{QStringLiteral("prj_kod"), 'C', 4, 0},
                                          {QStringLiteral("prj_key"), 'C', 10, 0},
                                          {QStringLiteral("prj_parent"), 'C', 10, 0},
                                          {QStringLiteral("name"), 'C', 100, 0},
                                          {QStringLiteral("n5"), 'N', 3, 0}});
  // FACT needs neither vessel nor year, so both stay empty.
  const auto result = collect_analysis(f.env, {AnalysisMode::Fact, {}, {}});
  ASSERT_TRUE(result.data) << result.error.toStdString();
  // Of the four elements, 2_ is the one reachable from the root. A record more would mean that the
  // walk had entered one of the cycles.
  ASSERT_EQ(result.data->tmp_stat.size(), 1u);
  EXPECT_EQ(result.data->tmp_stat[0].kod_head.trimmed(), QStringLiteral("12_"));
  EXPECT_TRUE(f.prompter.dialogs().isEmpty());
}

TEST(KeyAreaAnalysisTest, AnUnknownFactorCodeIsCollectedButInNoReport) {
  QualityFixture f;
  f.root_folder(1);
  f.area("1", "Area");
  f.factor("1", "1", "Known");
  // Two factor codes written without a blank between them, 1_1_ and 9_9_; only the first is
  // defined as a factor.
  f.form(1, "2_", "Журнал", 5, 0, 4, "1_1_9_9_");
  const auto result = collect_analysis(f.env, {AnalysisMode::Fact, {}, {}});
  ASSERT_TRUE(result.data);
  // The collection does not look codes up, so 9_9_ gets its own record. The element is alone under
  // each code and therefore has 100.00 in both.
  EXPECT_EQ(figures(*result.data).join(u'|').toStdString(), "1_1_ 12_ 100.00|9_9_ 12_ 100.00");
  // The list with charts and the one without are built by the same function, and the unknown code
  // must stay out of both.
  for (bool charts : {false, true}) {
    PrintBuffer rows;
    fill_analysis_print_list(*result.data, charts, rows);
    QStringList factors;
    for (qsizetype i = 0; i < rows.size(); ++i)
      if (rows.row(i).kind() == QLatin1String("DIR"))
        factors << rows.row(i).value(QStringLiteral("text1")).trimmed() + u'.' +
                       rows.row(i).value(QStringLiteral("text3")).trimmed();
    EXPECT_EQ(factors, QStringList{QStringLiteral("1.1")});
  }
}

TEST(KeyAreaAnalysisTest, MissingChoicesAndDamagedTablesAreMessagesNotFigures) {
  QualityFixture f;
  f.root_folder(1);
  f.form(1, "2_", "Журнал", 5, 0, 4, "1_1_");
  // CHECKL is asked without a vessel and AREAS without a year, so each call lacks just the one
  // choice its message names.
  EXPECT_EQ(collect_analysis(f.env, {AnalysisMode::Checkl, {}, QStringLiteral("2005")}).error,
            QString::fromUtf8(kChooseVesselText));
  EXPECT_EQ(collect_analysis(f.env, {AnalysisMode::Areas, QStringLiteral("BR_00001"), {}}).error,
            QString::fromUtf8(kChooseYearText));

  // Remembered because the collection must leave these shared settings as it found them, also when
  // it stops at an error.
  const QString before_bas = f.g.dir_bas, before_year = f.g.cur_year;
  QFile file(f.userdocs_path());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.resize(20);  // a header cut short
  file.close();
  const auto result = collect_analysis(
      f.env, {AnalysisMode::Areas, QStringLiteral("BR_00001"), QStringLiteral("2005")});
  EXPECT_FALSE(result.data);
  EXPECT_TRUE(result.error.startsWith(QLatin1String("USERDOCS"))) << result.error.toStdString();
  EXPECT_EQ(f.g.dir_bas, before_bas);
  EXPECT_EQ(f.g.cur_year, before_year);

  // A damaged HEAD is a message too, never a total that silently lacks a base.
  QFile head(f.head_path(3));
  ASSERT_TRUE(head.open(QIODevice::ReadWrite));
  head.resize(40);
  head.close();
  // USERDOCS is still cut short here, but FACT does not depend on documents, so the message has to
  // name HEAD. The damaged base holds no element of this test and must stop the analysis even so.
  const auto damaged = collect_analysis(f.env, {AnalysisMode::Fact, {}, {}});
  EXPECT_FALSE(damaged.data);
  EXPECT_TRUE(damaged.error.startsWith(QLatin1String("HEAD"))) << damaged.error.toStdString();

  // Both damaged tables are still in place; the missing branch has to be reported ahead of them.
  const auto missing = collect_analysis(
      f.env, {AnalysisMode::Checkl, QStringLiteral("BR_00009"), QStringLiteral("2005")});
  EXPECT_FALSE(missing.data);
  EXPECT_TRUE(missing.error.contains(QLatin1String("not found")));
}

}  // namespace
}  // namespace ism::test
