// The windows of the register and the analysis driven as a user drives them: the analysis
// window's pages, START with and without a vessel, the chart set it prepares read back from a
// PDF; the register window's list after another workstation added and deleted entries.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "../../reports/ui/ReportPdfText.h"
#include "../QualityFixture.h"
#include "quality/ui/AnalysWindow.h"
#include "quality/ui/EdConf.h"
#include "quality/ui/EdOffic.h"
#include "quality/ui/NonConfWindow.h"
#include "references/ui/RefCall.h"
#include "reports/ui/PrintCom.h"
#include "reports/ui/ReportPreview.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism::test {
namespace {

// A host that opens nothing: the windows tested here are created directly, and only the globals,
// prompter, clock and registry are really used.
class TestHost final : public AppHost {
 public:
  explicit TestHost(QualityFixture& f) : f_(f) {}
  Globals& globals() override { return f_.g; }
  Prompter& prompter() override { return f_.prompter; }
  const Clock& clock() const override { return f_.clock; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  QWidget* DoSinglForm(const QString&, bool, const QString&) override { return nullptr; }
  QWidget* form(const QString&) const override { return nullptr; }
  void releaseMasFrm(const QStringList&) override {}
  WindowRegistry& registry() override { return registry_; }
  void prev_close(bool) override {}
  bool can_close() const override { return true; }
  QWidget* dialog_parent() const override { return nullptr; }
  void helpcall() override {}
  const QMap<QString, QString>& start_options() const override { return options_; }

 private:
  QualityFixture& f_;
  WindowRegistry registry_;
  QMap<QString, QString> options_;
};

class QualityWindowsTest : public ::testing::Test {
 protected:
  // The vessel has to be in the ship list under the fixture's branch, because the analysis is
  // given a name and finds the documents through its directory.
  QualityWindowsTest() {
    const QString ships = f.klas(QStringLiteral("shipfile.dbf"));
    QualityFixture::create(ships, *delivered_structure(QStringLiteral("SHIPFILE")));
    QualityFixture::append(ships, {{"shipname", QualityFixture::s("ЗВЕЗДА")},
                                   {"dir_br", QualityFixture::s(QualityFixture::kBranch)}});
    QualityFixture::create(
        join_path(trim_right(f.g.SPR_klas), QLatin1String(catalogue::kAccInfFile)),
        catalogue::acc_inf_structure());
  }
  QualityFixture f;
  // Refers to f and so is declared after it.
  TestHost host{f};
};

TEST_F(QualityWindowsTest, TheAnalysisPagesStartAndTheirChartSet) {
  f.root_folder(1);
  f.area("1", "Area");
  f.factor("1", "1", "Factor one");
  // Both forms belong to factor "1_1_" and allow up to four documents a year, but their importance
  // is 2 and 6. The first gets four documents and the second two, so one is complete and the other
  // half done.
  f.form(1, "2_", "Журнал связи", 2, 0, 4, "1_1_");
  f.form(1, "3_", "Проверкаа", 6, 0, 4, "1_1_", true, 3, "1_", 2);
  for (int i = 0; i < 4; ++i) f.document("2_", 5);
  f.document("3_", 5);
  f.document("3_", 5);

  AnalysWindow w(host);
  // The first page needs neither year nor vessel, so both fields are off; the second page switches
  // the mode and turns them on.
  EXPECT_EQ(w.typ_swi(), AnalysisMode::Fact);
  EXPECT_FALSE(w.year()->isEnabled());
  EXPECT_FALSE(w.vessel()->isEnabled());
  w.pages()->setCurrentIndex(1);
  EXPECT_EQ(w.typ_swi(), AnalysisMode::Checkl);
  EXPECT_TRUE(w.year()->isEnabled() && w.vessel()->isEnabled());
  EXPECT_FALSE(w.print_com()->isEnabled());

  // Without a vessel START refuses, shows exactly one message and leaves printing off, as there is
  // nothing prepared to print.
  EXPECT_FALSE(w.start(false));
  EXPECT_EQ(f.prompter.dialogs(), QStringList{QString::fromUtf8(kChooseVesselText)});
  EXPECT_FALSE(w.print_com()->isEnabled());

  w.vessel()->ref_name()->setText(QStringLiteral("ЗВЕЗДА"));
  w.year()->setValue(2005);
  w.charts_choice()->setChecked(true);
  ASSERT_TRUE(w.start(false)) << f.prompter.dialogs().join(u'|').toStdString();
  EXPECT_TRUE(w.print_com()->isEnabled());
  EXPECT_EQ(w.print_com()->filrep, QStringLiteral("ANALYSG"));
  // One factor gives one row of the print list, with all its forms packed into the chart text.
  ASSERT_EQ(w.print_list().size(), 1);
  // Names are cut or filled to seven characters. The figures fit shares of ten by importance: 2 of
  // 8 gives 2,50 and 6 of 8 gives 7,50. The second figure is the share reached: four of four
  // documents keep 2,50, two of four leave 3,75.
  EXPECT_EQ(w.print_list().row(0).value(QStringLiteral("nina")),
            QStringLiteral(" FACTORS \r\nЖурнал \t2,50\t2,50\r\nПроверк\t7,50\t3,75"));

  // The chart set as the preview shows it: heading, description and the bars' labels.
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("analysg.pdf"));
  ASSERT_TRUE(
      program_report_writer()
          .write_pdf(w.print_com()->filrep, w.print_list(), w.print_com()->properties(), pdf)
          .ok());
  // The text is read back from the finished PDF, so this covers the report form and the print
  // properties and not just the list checked above.
  const QString text = pdf_text(pdf);
  for (const char* expected : {"Фактор 1.1. Area", "Factor one", "Журнал", "Проверк", "3,75"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << qPrintable(text);
  // Changing page disables printing until the next START.
  w.set_page(2);
  EXPECT_FALSE(w.print_com()->isEnabled());
}

TEST_F(QualityWindowsTest, TheRegisterIsRebuiltWhenAnotherWorkstationChangedIt) {
  // Despite its name cur_year takes the vessel's directory here, and cur_year_fixt takes the year.
  // Both are set before the first save so that the entries and the window use the same register.
  f.g.cur_year = QLatin1String(QualityFixture::kBranch);
  f.g.cur_year_fixt = QLatin1String(QualityFixture::kYear);
  NonconfEntry e;
  e.c_date = QDate(2005, 3, 1);
  e.c_action = QStringLiteral("Действие 1");
  // An empty key adds an entry. The same structure is changed and saved again below, and as the
  // key passed is again empty, this makes a second entry and does not overwrite the first.
  ASSERT_TRUE(save_nonconf(f.env, {}, e));
  e.c_date = QDate(2005, 4, 1);
  e.c_action = QStringLiteral("Действие 2");
  const auto second = save_nonconf(f.env, {}, e);
  ASSERT_TRUE(second);

  NonConfWindow w(host);
  // The latest date stands first, so row 0 is the entry of 1 April and row 1 the one of 1 March.
  ASSERT_EQ(w.list()->topLevelItemCount(), 2);
  EXPECT_EQ(w.selected_row(), 0);
  EXPECT_EQ(w.text_box()->toPlainText(), QStringLiteral("Действие 2"));
  w.select_row(1);

  // Another workstation adds a later entry: refilling in place would show stale rows.
  Workspace other_ws;
  DataEnv other{f.g, other_ws, f.prompter, f.clock, f.pause, nullptr};
  e.c_date = QDate(2005, 5, 1);
  e.c_action = QStringLiteral("Действие 3");
  ASSERT_TRUE(save_nonconf(other, {}, e));
  w.refresh_exp(true);
  ASSERT_EQ(w.list()->topLevelItemCount(), 3);
  EXPECT_EQ(w.list()->topLevelItem(0)->text(1), QStringLiteral("01.05.2005"));
  // The selection follows the entry and not the row number: the new entry of 1 May goes to the top
  // and pushes the selected one from row 1 to row 2.
  EXPECT_EQ(w.selected_row(), 2);  // the same entry stays selected
  EXPECT_EQ(w.text_box()->toPlainText(), QStringLiteral("Действие 1"));

  // Switching to English keeps the selection and changes the headings.
  w.set_english(true);
  EXPECT_EQ(w.selected_row(), 2);
  EXPECT_EQ(w.list()->headerItem()->text(1), QStringLiteral("DATE"));

  // Del asks, then deletes and rebuilds with the first row selected.
  f.prompter.answer(Button::Yes);
  w.select_row(0);
  w.delete_entry_selected();
  // The question is in English because the window was switched above, and it names the entry by
  // its date.
  EXPECT_EQ(f.prompter.dialogs().back(), QStringLiteral("Do You Want To Delete 01.05.2005 ?"));
  ASSERT_EQ(w.list()->topLevelItemCount(), 2);
  EXPECT_EQ(w.selected_row(), 0);
  EXPECT_EQ(w.list()->topLevelItem(0)->text(1), QStringLiteral("01.04.2005"));
}

TEST_F(QualityWindowsTest, TheEditorsSaveOnlyWhatTheirRuleAllows) {
  f.g.cur_year = QLatin1String(QualityFixture::kBranch);
  f.g.cur_year_fixt = QLatin1String(QualityFixture::kYear);
  // With an empty key the editor adds an entry, which the title shows. OK stays off until a date
  // has been entered.
  EdConf conf(f.env, {});
  EXPECT_EQ(conf.windowTitle(), QStringLiteral(" << ADD >>"));
  EXPECT_FALSE(conf.ok_button()->isEnabled());
  conf.date_box()->setText(QStringLiteral("14.02.2005"));
  // Setting the text from code does not send textEdited in Qt, only typing does, so the signal is
  // sent by hand to run the check behind OK.
  emit conf.date_box()->textEdited(conf.date_box()->text());
  EXPECT_TRUE(conf.ok_button()->isEnabled());
  conf.type_box()->setCurrentIndex(4);
  // The Russian and English type lists are kept in step: choosing index 4 in one must show the
  // matching text in the other, and 4 is also the value saved.
  EXPECT_EQ(conf.type_box_english()->currentText(), QStringLiteral("Inspection by FSC"));
  conf.ok_button()->click();
  // The key is filled in by the save, so it serves as proof that the entry was stored and is then
  // used to read it back.
  ASSERT_FALSE(conf.mP_kod().isEmpty());
  const auto saved = load_nonconf(f.env, conf.mP_kod());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->c_typ, 4);
  EXPECT_EQ(saved->c_date, QDate(2005, 2, 14));

  PersonEntry p;
  p.p_name = QStringLiteral("Кравец Н.Н.");
  // The position is stored as a code and not as text; the editor below has to show the wording
  // that belongs to it.
  p.p_position = QStringLiteral("0004");
  const auto key = save_person(f.env, {}, p);
  ASSERT_TRUE(key);
  EdOffic offic(f.env, *key);
  EXPECT_EQ(offic.windowTitle(), QStringLiteral(" << EDIT >>"));
  EXPECT_EQ(offic.position_box()->currentText(), QStringLiteral("Ст.механик"));
  // An existing person already has a name, so OK is available at once, without any edit.
  EXPECT_TRUE(offic.ok_button()->isEnabled());
  offic.name_box()->clear();
  // Clearing the box from code does not send textEdited either. An empty name must turn OK off
  // again.
  emit offic.name_box()->textEdited(QString());
  EXPECT_FALSE(offic.ok_button()->isEnabled());
}

}  // namespace
}  // namespace ism::test
