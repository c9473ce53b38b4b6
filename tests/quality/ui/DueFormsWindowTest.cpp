// The window of the forms due driven as a user drives it: every vessel or one, the groups, the
// colours, the state filter, sorting by the next date, "Новый документ" on a row and the
// report read back from its PDF; the menu command that opens it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "../../reports/ui/ReportPdfText.h"
#include "../QualityFixture.h"
#include "quality/DueFormsPrintList.h"
#include "quality/ui/DueFormsWindow.h"
#include "quality/ui/QualityWindows.h"
#include "references/ui/RefCall.h"
#include "reports/ui/PrintCom.h"
#include "reports/ui/ReportPreview.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism::test {
namespace {

// A host that opens no window but notes which one was asked for. Everything else comes from the
// fixture, so the window under test sees the fixed clock and the scripted prompter.
class DueHost final : public AppHost {
 public:
  explicit DueHost(QualityFixture& f) : f_(f) {}
  Globals& globals() override { return f_.g; }
  Prompter& prompter() override { return f_.prompter; }
  const Clock& clock() const override { return f_.clock; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  // Returning null makes the caller take the path where the documents window is not available,
  // while the name is still recorded for the test.
  QWidget* DoSinglForm(const QString& name, bool, const QString&) override {
    opened << name;
    return nullptr;
  }
  QWidget* form(const QString&) const override { return nullptr; }
  void releaseMasFrm(const QStringList&) override {}
  WindowRegistry& registry() override { return registry_; }
  void prev_close(bool) override {}
  bool can_close() const override { return true; }
  QWidget* dialog_parent() const override { return nullptr; }
  void helpcall() override {}
  const QMap<QString, QString>& start_options() const override { return options_; }

  QStringList opened;

 private:
  QualityFixture& f_;
  WindowRegistry registry_;
  QMap<QString, QString> options_;
};

xbase::Value day(int y, int m, int d) { return xbase::Value(xbase::Date::from_ymd(y, m, d)); }

class DueFormsWindowTest : public ::testing::Test {
 protected:
  // Sets up the same data for each test: three vessels, one of them hidden, and three forms of
  // base 1 that differ in how their due date is found. Only ЗВЕЗДА has documents, as only its
  // directory exists; ЛУНА shows what a vessel with nothing filled looks like.
  DueFormsWindowTest() {
    const QString ships = f.klas(QStringLiteral("shipfile.dbf"));
    QualityFixture::create(ships, *delivered_structure(QStringLiteral("SHIPFILE")));
    QualityFixture::append(ships, {{"shipname", QualityFixture::s("ЗВЕЗДА")},
                                   {"dir_br", QualityFixture::s(QualityFixture::kBranch)}});
    QualityFixture::append(ships, {{"shipname", QualityFixture::s("ЛУНА")},
                                   {"dir_br", QualityFixture::s("BR_00002")}});
    // Present only to be left out: the tests count two vessels, so a list that ignored sh_hide
    // would show three.
    QualityFixture::append(ships, {{"shipname", QualityFixture::s("СКРЫТОЕ")},
                                   {"dir_br", QualityFixture::s("BR_00003")},
                                   {"sh_hide", xbase::Value(true)}});
    QualityFixture::create(
        join_path(trim_right(f.g.SPR_klas), QLatin1String(catalogue::kAccInfFile)),
        catalogue::acc_inf_structure());
    f.root_folder(1);
    // One form on a weekly term, one with twelve required a year and one filled on an event. The
    // last argument sets their order among the children of "1_".
    f.form(1, "2_", "Проверка еженедельная", 1, 0, 0, "", true, 2, "1_", 1);
    f.form(1, "3_", "Отчёт ежемесячный", 1, 12, 12, "", true, 3, "1_", 2);
    f.form(1, "4_", "Акт по событию", 1, 0, 0, "", true, 12, "1_", 3);
    // With the clock at 1 June 2005 these two dates put the weekly form past its term, while the
    // monthly one is not yet late. The event form gets no document at all.
    doc("101_", "2_", day(2005, 5, 20));
    doc("102_", "3_", day(2005, 5, 25));
  }
  // Writes a dated document, which the fixture's document() does not do; the dates are what the
  // due forms are worked out from. The key is given by the caller and has to differ between calls.
  void doc(const char* key, const char* element, const xbase::Value& date) {
    QualityFixture::append(
        f.userdocs_path(),
        {{"doc_key", QualityFixture::s(key)},
         {"doc_parent", QualityFixture::s("1_")},
         {"doc_date", date},
         {"typ_doc", QualityFixture::s("D")},
         {"kod_head", QualityFixture::s(full_key(section_code(1), QString::fromLatin1(element)))}});
  }
  // Reads the first column of the direct children only, in the order shown, so it checks sorting
  // as well as filtering. With visible_only the hidden rows are left out.
  static QStringList texts(QTreeWidgetItem* parent, bool visible_only = true) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
      if (!visible_only || !parent->child(i)->isHidden()) out << parent->child(i)->text(0);
    return out;
  }
  // Returns the first match in the whole tree, or null. It is unambiguous only while one vessel is
  // shown, since the same form is listed under each vessel otherwise.
  static QTreeWidgetItem* find(QTreeWidget* t, const QString& name) {
    const auto items = t->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return items.isEmpty() ? nullptr : items.front();
  }

  QualityFixture f;
  // Has to stay below f, because the host keeps a reference to the fixture.
  DueHost host{f};
};

TEST_F(DueFormsWindowTest, EveryVesselOrOneGroupedColouredAndFiltered) {
  DueFormsWindow w(host);
  QTreeWidget* t = w.table();
  // The office opens on every department that is not hidden, one group each.
  ASSERT_TRUE(w.all_vessels()->isChecked());
  ASSERT_EQ(t->topLevelItemCount(), 2);
  EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("Судно: ЗВЕЗДА"));
  EXPECT_EQ(t->topLevelItem(1)->text(0), QStringLiteral("Судно: ЛУНА"));
  // The section's name is taken from the installation's own table, so the test does not depend on
  // its wording.
  const QString section = f.g.section_table(1).at(0).name_ru.trimmed();
  EXPECT_EQ(texts(t->topLevelItem(0)), (QStringList{section, QStringLiteral("Формы по событию")}));

  // One vessel: its groups at the top.
  w.vessel()->ref_name()->setText(QStringLiteral("ЗВЕЗДА"));
  w.all_vessels()->setChecked(false);
  // Two again, but of another kind: the vessel level is gone and the two rows are now the section
  // and the forms filled on an event.
  ASSERT_EQ(t->topLevelItemCount(), 2);
  QTreeWidgetItem* forms = t->topLevelItem(0);
  EXPECT_EQ(texts(forms), (QStringList{QStringLiteral("Проверка еженедельная"),
                                       QStringLiteral("Отчёт ежемесячный")}));
  QTreeWidgetItem* weekly = find(t, QStringLiteral("Проверка еженедельная"));
  QTreeWidgetItem* monthly = find(t, QStringLiteral("Отчёт ежемесячный"));
  ASSERT_TRUE(weekly && monthly);
  // The last document is of 20 May and the term is seven days, which gives 27 May. On 1 June that
  // is five days ago, the number in the next column, and so the form is overdue.
  EXPECT_EQ(weekly->text(3), QStringLiteral("27.05.2005"));
  EXPECT_EQ(weekly->text(4), QStringLiteral("5"));
  EXPECT_EQ(weekly->text(7), QStringLiteral("Просрочено"));
  EXPECT_EQ(weekly->background(0).color(), QColor(255, 200, 200));
  // Twelve a year, one filled by June: below the plan of 4.
  EXPECT_EQ(monthly->text(7), QStringLiteral("В графике !"));
  EXPECT_EQ(monthly->text(6), QStringLiteral("4"));

  // Sorting by the next date, latest first, keeps the rows inside their group.
  t->sortByColumn(3, Qt::DescendingOrder);
  // The group must be the very same item as before: sorting reorders the rows inside it and does
  // not move or rebuild the groups.
  EXPECT_EQ(t->topLevelItem(0), forms);
  EXPECT_EQ(texts(forms), (QStringList{QStringLiteral("Отчёт ежемесячный"),
                                       QStringLiteral("Проверка еженедельная")}));

  // The filter hides the other rows and every group left empty.
  w.set_filter(DueState::Overdue);
  // Rows are hidden and not removed, so the item pointers taken earlier stay usable through all
  // the filter steps.
  EXPECT_EQ(texts(forms), QStringList{QStringLiteral("Проверка еженедельная")});
  EXPECT_TRUE(t->topLevelItem(1)->isHidden());
  // With no state given, the second argument alone selects the rows behind their yearly plan, here
  // the monthly form marked with "!". Calling without it, as below, lifts both conditions.
  w.set_filter(std::nullopt, true);
  EXPECT_EQ(texts(forms), QStringList{QStringLiteral("Отчёт ежемесячный")});
  w.set_filter(std::nullopt);
  EXPECT_EQ(texts(forms).size(), 2);

  // A double click asks for the documents window.
  EXPECT_FALSE(w.go_to_element(weekly));
  EXPECT_EQ(host.opened, QStringList{QStringLiteral("ism")});
  // A group row stands for no form, so there is nothing to go to.
  EXPECT_FALSE(w.go_to_element(forms));
}

TEST_F(DueFormsWindowTest, NewDocumentOnARowFillsTheFormToday) {
  DueFormsWindow w(host);
  w.vessel()->ref_name()->setText(QStringLiteral("ЗВЕЗДА"));
  w.all_vessels()->setChecked(false);
  QTreeWidget* t = w.table();
  t->setCurrentItem(t->topLevelItem(0));
  // A group is selected here, and a new document needs a form, so the button stays off until a
  // form's row is current.
  EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("new_document"))->isEnabled());
  t->setCurrentItem(find(t, QStringLiteral("Проверка еженедельная")));
  EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("new_document"))->isEnabled());
  ASSERT_TRUE(w.new_document()) << f.prompter.dialogs().join(u'|').toStdString();
  // The row is looked up afresh, since making a document may refill the tree and leave older item
  // pointers invalid.
  QTreeWidgetItem* weekly = find(t, QStringLiteral("Проверка еженедельная"));
  ASSERT_NE(weekly, nullptr);
  // The new document carries the clock's date and raises the count from one to two. The next date
  // becomes 8 June, exactly seven days ahead, which still counts as coming due within the
  // seven-day horizon.
  EXPECT_EQ(weekly->text(2), QStringLiteral("01.06.2005"));
  EXPECT_EQ(weekly->text(5), QStringLiteral("2"));
  EXPECT_EQ(weekly->text(7), QStringLiteral("Подходит срок"));
  // Beside the form's last document, in its folder.
  auto table = xbase::Table::open(f.userdocs_path().toStdString(), {});
  ASSERT_TRUE(table.ok());
  // Records are appended at the end, so the last one is the document just made.
  ASSERT_TRUE((*table)->go(*(*table)->record_count()).ok());
  // The field is ten characters wide and is read with its padding, so the expected text has eight
  // blanks after "1_".
  EXPECT_EQ(*(*table)->get_string((*table)->field_index("doc_parent")), "1_        ");
}

TEST_F(DueFormsWindowTest, TheReportReadsBackFromItsPdf) {
  DueFormsWindow w(host);
  EXPECT_EQ(w.print_com()->filrep, QStringLiteral("DUEFORMS"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("dueforms.pdf"));
  PrintBuffer rows;
  // The rows come from the list the window holds, with all vessels still chosen, which is why both
  // vessel headings are looked for below.
  fill_due_forms_print_list(w.forms(), rows);
  // The window's own print properties are passed along, so the day and the horizon in the report's
  // heading are tested together with the rows.
  ASSERT_TRUE(program_report_writer()
                  .write_pdf(QStringLiteral("DUEFORMS"), rows, w.print_com()->properties(), pdf)
                  .ok());
  const QString text = pdf_text(pdf);
  for (const char* expected :
       {"Чек-Листы, требующие оперативного заполнения", "На 01.06.2005, горизонт 7 дн.",
        "Судно: ЗВЕЗДА", "Судно: ЛУНА", "Проверка еженедельная", "27.05.2005", "Просрочено",
        "Формы по событию", "Акт по событию"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << qPrintable(text);
}

TEST(DueFormsMenu, CallPositionOpensTheWindow) {
  // Starts empty, so both entries checked below can only come from register_quality_windows. The
  // command and the window are registered under different names.
  WindowRegistry registry;
  register_quality_windows(registry);
  EXPECT_TRUE(registry.has(QStringLiteral("CALL_POSITION")));
  EXPECT_NE(registry.window(QStringLiteral("due_forms")), nullptr);
}

}  // namespace
}  // namespace ism::test
