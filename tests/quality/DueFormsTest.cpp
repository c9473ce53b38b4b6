// The forms due and overdue: the rule over fixed dates, read from HEAD and two years of
// USERDOCS the way the window and ism-admin due-forms read them.
#include <gtest/gtest.h>

#include "QualityFixture.h"
#include "quality/DueForms.h"
#include "xbase/Date.h"

namespace ism {
namespace {

using test::QualityFixture;

xbase::Value day(int y, int m, int d) { return xbase::Value(xbase::Date::from_ymd(y, m, d)); }

class DueFormsTest : public ::testing::Test, protected QualityFixture {
 protected:
  // The setting is trimmed first, because trailing blanks would otherwise end up in the middle of
  // the joined path.
  QString year_file(int year) const {
    return join_path(
        join_path(join_path(trim_right(g.SPR_user), QLatin1String(kBranch)), QString::number(year)),
        QStringLiteral("userdocs.dbf"));
  }
  // Gives the vessel an empty table for 2004. Call it before filled() with year 2004, which
  // appends to that table.
  void previous_year() {
    QDir().mkpath(QFileInfo(year_file(2004)).path());
    create(year_file(2004), *delivered_structure(QStringLiteral("USERDOCS")));
  }
  // A document made from element `key` of section 1 of base 1.
  void filled(const char* key, const xbase::Value& date, int year = 2005, bool deleted = false,
              const char* parent = "5_") {
    // Keys run from 101_ upwards, clear of the folder key 40_ used below. The link to the form is
    // kod_head, the section code joined with the element key, while doc_parent names the folder
    // the document lies in.
    append(year_file(year),
           {{"doc_key", s(QString::number(++next_key_) + u'_')},
            {"doc_parent", s(parent)},
            {"doc_date", date},
            {"typ_doc", s("D")},
            {"kod_head", s(full_key(section_code(1), QString::fromLatin1(key)))}},
           deleted);
  }
  // n5 is the periodicity code: in the cases below 1 is daily, 2 weekly, 3 monthly, 6 yearly and
  // 12 by event. min is the number of documents planned for a year, 0 for no plan.
  void element(const char* key, const char* name, int n5, int min = 0) {
    form(1, key, name, 1, min, 0, "", false, n5);
  }
  // Finds a form by its element key alone, which is enough while a test has one vessel, one base
  // and one section. The pointer leads into r.forms, so the result must outlive it.
  const DueForm* row(const DueResult& r, const QString& key) {
    for (const DueForm& f : r.forms)
      if (f.key == key) return &f;
    return nullptr;
  }

  int next_key_ = 100;
};

// One form looked at on one day. For a form that was never filled, last is expected to be 1
// January of that year, the date the rule counts from.
struct Case {
  const char* what;
  const char* key;
  QDate day;
  DueState state;
  QDate last, next;  // invalid: none
  // plan_min is the part of the yearly minimum that should be reached by the day, rounded down: 12
  // a year on 1 July, day 182 of 365, is 5.98 and gives 5. A count below it sets flagged.
  int days_overdue, count, plan_min;
  bool flagged;
};

// One fixture holds every case's form; each case looks at its own form on its own day.
TEST_F(DueFormsTest, TheRuleOverFixedDates) {
  previous_year();
  root_folder(1);
  element("2_", "Daily", 1);
  filled("2_", day(2005, 5, 31));
  filled("2_", day(2005, 6, 2));  // after the day looked at: does not count
  element("3_", "Weekly", 2);
  filled("3_", day(2005, 5, 22));
  element("4_", "Monthly never filled", 3);
  element("5_", "Yearly", 6);
  // Last year's document supplies the last date but is not part of the count, which covers the
  // current year: the case expects 10 December 2004 with a count of 0.
  filled("5_", day(2004, 12, 10), 2004);
  element("6_", "By event", 12);
  filled("6_", day(2005, 3, 3));
  filled("6_", day(2005, 4, 4));
  element("7_", "Weekly, its document deleted", 2);
  filled("7_", day(2005, 5, 31), 2005, true);
  element("8_", "Twelve a year", 3, 12);
  filled("8_", day(2005, 3, 1));
  filled("8_", day(2005, 6, 20));
  element("9_", "Weekly, a copy sent", 2);
  folder("40_", g.name_outgoing);
  filled("9_", day(2005, 5, 1));
  // If this copy counted, the last date would be 31 May and the next 7 June, so the form could not
  // be overdue on 1 June.
  filled("9_", day(2005, 5, 31), 2005, false, "40_");

  // The next date is the last one plus the period in days. Weekly from 22 May gives 29 May, 3 days
  // late on 1 June; a month is 30 days, so 1 January leads to 31 January, 14 days late on 14
  // February. The weekly form whose document is deleted falls back to 1 January and 8 January, 144
  // days before 1 June.
  const Case cases[] = {
      {"daily filled yesterday is due today", "2_", QDate(2005, 6, 1), DueState::Due,
       QDate(2005, 5, 31), QDate(2005, 6, 1), 0, 1, 0, false},
      {"weekly filled 10 days ago is 3 days overdue", "3_", QDate(2005, 6, 1), DueState::Overdue,
       QDate(2005, 5, 22), QDate(2005, 5, 29), 3, 1, 0, false},
      {"monthly never filled is overdue since 31 January", "4_", QDate(2005, 2, 14),
       DueState::Overdue, QDate(2005, 1, 1), QDate(2005, 1, 31), 14, 0, 0, false},
      {"yearly filled last December is ahead", "5_", QDate(2005, 6, 1), DueState::Ahead,
       QDate(2004, 12, 10), QDate(2005, 12, 10), 0, 0, 0, false},
      {"an event form has its last date and count, no next date", "6_", QDate(2005, 6, 1),
       DueState::Event, QDate(2005, 4, 4), QDate(), 0, 2, 0, false},
      {"a deleted document does not count", "7_", QDate(2005, 6, 1), DueState::Overdue,
       QDate(2005, 1, 1), QDate(2005, 1, 8), 144, 0, 0, false},
      {"twelve a year filled twice by July is flagged", "8_", QDate(2005, 7, 1), DueState::Ahead,
       QDate(2005, 6, 20), QDate(2005, 7, 20), 0, 2, 5, true},
      {"the outgoing folder's copy does not count", "9_", QDate(2005, 6, 1), DueState::Overdue,
       QDate(2005, 5, 1), QDate(2005, 5, 8), 24, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DueResult r = collect_due_forms(env, {{{"VESSEL", kBranch}}, c.day, kDueHorizonDays});
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const DueForm* f = row(r, QString::fromLatin1(c.key));
    // Has to be an ASSERT, since the lines after it read through the pointer.
    ASSERT_NE(f, nullptr);
    // The names are compared instead of the enum values so that a failure prints a readable state.
    EXPECT_EQ(due_state_name(f->verdict.state), due_state_name(c.state));
    EXPECT_EQ(f->verdict.last, c.last);
    EXPECT_EQ(f->verdict.next, c.next);
    EXPECT_EQ(f->verdict.days_overdue, c.days_overdue);
    EXPECT_EQ(f->count, c.count);
    EXPECT_EQ(f->verdict.plan_min, c.plan_min);
    EXPECT_EQ(f->verdict.flagged, c.flagged);
    EXPECT_EQ(f->vessel, QStringLiteral("VESSEL"));
    EXPECT_EQ(f->base, 1);
    EXPECT_EQ(f->section, 1);
  }
}

// The edges of the rule itself: the horizon's last day, the plan on the last day of a leap
// year, a form never filled on 1 January.
TEST(DueVerdict, Edges) {
  struct Edge {
    const char* what;
    // In order: the period in days (0 for a form by event), the last date if there is one, the
    // documents of this year and the yearly minimum.
    DueFacts facts;
    QDate day;
    int horizon;
    DueState state;
    int plan_min;
    bool flagged;
  };
  // On 1 June with horizon 7, a next date of 8 June is still due and 9 June is ahead. The day
  // itself belongs to the elapsed year: 31 December 2004 is day 366 of 366, so the plan is the
  // full 12 and 11 documents are too few. On 1 July a minimum of 6 gives 2.99, rounded down to 2,
  // which 3 documents meet.
  const Edge edges[] = {
      {"next on the horizon's last day is due",
       {7, QDate(2005, 6, 1), 0, 0},
       QDate(2005, 6, 1),
       7,
       DueState::Due,
       0,
       false},
      {"a day beyond the horizon is ahead",
       {8, QDate(2005, 6, 1), 0, 0},
       QDate(2005, 6, 1),
       7,
       DueState::Ahead,
       0,
       false},
      {"horizon 0: due only on the day",
       {1, QDate(2005, 6, 1), 0, 0},
       QDate(2005, 6, 2),
       0,
       DueState::Due,
       0,
       false},
      {"never filled daily on 1 January is due",
       {1, std::nullopt, 0, 0},
       QDate(2005, 1, 1),
       7,
       DueState::Due,
       0,
       false},
      {"the whole plan on 31 December of a leap year",
       {30, QDate(2004, 12, 1), 11, 12},
       QDate(2004, 12, 31),
       7,
       DueState::Due,
       12,
       true},
      {"the plan met is not flagged",
       {0, std::nullopt, 3, 6},
       QDate(2005, 7, 1),
       7,
       DueState::Event,
       2,
       false},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.what);
    const DueVerdict v = due_verdict(e.facts, e.day, e.horizon);
    EXPECT_EQ(due_state_name(v.state), due_state_name(e.state));
    EXPECT_EQ(v.plan_min, e.plan_min);
    EXPECT_EQ(v.flagged, e.flagged);
  }
}

// Forms are listed per vessel in base, section and tree order (children by position, not by
// record order); elements without a periodicity are left out.
TEST_F(DueFormsTest, FormsComeInTreeOrderPerVessel) {
  root_folder(1);
  // The folder has periodicity 0 and gets no line of its own, yet the walk must still go into it:
  // Inside is expected at the folder's place, between First at position 1 and Second at position
  // 3.
  form(1, "2_", "Folder", 1, 0, 0, "", false, 0, "1_", 2);
  form(1, "3_", "Second", 1, 0, 0, "", false, 2, "1_", 3);
  form(1, "4_", "Inside", 1, 0, 0, "", false, 2, "2_", 1);
  form(1, "5_", "First", 1, 0, 0, "", false, 2, "1_", 1);
  form(2, "2_", "Other base", 1, 0, 0, "", false, 6);
  // The test adds no documents for either vessel, and the forms must be listed without an error
  // all the same. The vessels come out in the order they were passed in.
  const DueResult r =
      collect_due_forms(env, {{{"A", kBranch}, {"B", "BR_00099"}}, QDate(2005, 6, 1), 7});
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  QStringList got;
  for (const DueForm& f : r.forms)
    got << QStringLiteral("%1 %2 %3").arg(f.vessel).arg(f.base).arg(f.name);
  EXPECT_EQ(got, (QStringList{"A 1 First", "A 1 Inside", "A 1 Second", "A 2 Other base",
                              "B 1 First", "B 1 Inside", "B 1 Second", "B 2 Other base"}));
}

}  // namespace
}  // namespace ism
