/*
 * Checks the menu tables: which bars exist, what they show and run, and when they are enabled. The
 * first half turns rows of a table into MenuState values and evaluates each bar's condition
 * against them. The rest compares the office and ship menus, looks for incomplete bars and checks
 * how access keys are written. Bars are found by popup name and bar number, so renumbering one
 * means changing the rows that refer to it.
 */
#include <gtest/gtest.h>

#include "app/Menu.h"

namespace ism {
namespace {

// Situations of the documents window. All but Closed imply that it is open, and Vessel also
// implies a chosen branch.
enum class Docs { Closed, Open, Branch, Vessel, Pages };

// Pages sets pages_ready without a branch or vessel, so a row can test the need for pages alone.
// For example state(4, Docs::Open) gives rights 4 and an open window, with all other flags false.
MenuState state(int rht, Docs docs, bool editlibr = false) {
  MenuState s;
  s.user_rht = rht;
  s.documents_open = docs != Docs::Closed;
  s.branch_chosen = docs == Docs::Branch || docs == Docs::Vessel;
  s.vessel_chosen = docs == Docs::Vessel;
  s.pages_ready = docs == Docs::Pages;
  s.editlibr = editlibr;
  return s;
}

// One row is one question: is this bar enabled at this rights level with the window in this state?
struct Case {
  const char* name;
  const char* popup;
  int bar;
  int rht;
  Docs docs;
  bool expected;
  // Comes last with a default, so only the row that needs editlibr has to give it.
  bool editlibr = false;
};

class MenuEnabledTest : public ::testing::TestWithParam<Case> {};

// Rights are not a plain threshold, so rows sit on both sides of the gaps. Bar 2 of bar_ism is
// enabled at levels 2, 5 and 7 but refused at 6, while options bar 5 is refused at 5 and enabled
// at 6. A changed condition should get rows for the levels next to its limits.
TEST_P(MenuEnabledTest, BarIsEnabledAsItsConditionSays) {
  const Case& c = GetParam();
  // All rows run against the office menu. The local copy has to stay alive while bar is used,
  // since bar points into it.
  const auto pads = main_menu(false);
  const MenuBar* bar = find_bar(pads, QString::fromLatin1(c.popup), c.bar);
  // Stops here when the bar does not exist, because the next lines dereference it.
  ASSERT_NE(bar, nullptr);
  // On failure the prompt and the text of the condition are printed, so the row can be matched
  // with the menu definition.
  EXPECT_EQ(menu_enabled(bar->when, state(c.rht, c.docs, c.editlibr)), c.expected)
      << bar->prompt.toStdString() << " when " << bar->when.text().toStdString();
}

// Rights levels 1 to 7 against documents window closed / open / with branch / with vessel.
const Case kCases[] = {
    {"documents_list_needs_rights", "bar_ism", 1, 0, Docs::Closed, false},
    {"documents_list_level1", "bar_ism", 1, 1, Docs::Closed, true},
    {"documents_list_manager", "bar_ism", 1, 6, Docs::Closed, true},
    {"new_element_needs_window", "bar_ism", 2, 7, Docs::Closed, false},
    {"new_element_level1", "bar_ism", 2, 1, Docs::Open, false},
    {"new_element_level2", "bar_ism", 2, 2, Docs::Open, true},
    {"new_element_level5", "bar_ism", 2, 5, Docs::Open, true},
    {"new_element_manager_refused", "bar_ism", 2, 6, Docs::Open, false},
    {"new_element_admin", "bar_ism", 2, 7, Docs::Open, true},
    {"new_main_folder_manager_refused", "bar_ism", 3, 6, Docs::Open, false},
    {"edit_element_level2", "bar_ism", 4, 2, Docs::Open, false},
    {"edit_element_level3", "bar_ism", 4, 3, Docs::Open, true},
    {"edit_element_manager_refused", "bar_ism", 4, 6, Docs::Vessel, false},
    {"delete_element_level3", "bar_ism", 5, 3, Docs::Open, false},
    {"delete_element_level4", "bar_ism", 5, 4, Docs::Open, true},
    {"delete_element_manager_refused", "bar_ism", 5, 6, Docs::Open, false},
    {"replace_picture_level3", "bar_ism", 7, 3, Docs::Open, true},
    {"replace_template_level4", "bar_ism", 8, 4, Docs::Open, false},
    {"replace_template_level5", "bar_ism", 8, 5, Docs::Open, true},
    {"replace_template_manager_refused", "bar_ism", 8, 6, Docs::Open, false},
    {"version_level6", "bar_ism", 9, 6, Docs::Open, false},
    {"version_admin", "bar_ism", 9, 7, Docs::Open, true},
    {"print_document_needs_pages", "bar_ism", 10, 7, Docs::Open, false},
    {"print_document_with_pages", "bar_ism", 10, 1, Docs::Pages, true},
    {"print_document_closed", "bar_ism", 10, 7, Docs::Closed, false},
    {"print_list_any_level", "bar_ism", 11, 1, Docs::Open, true},
    {"create_document_any_level", "bar_ism", 17, 1, Docs::Open, true},
    {"create_document_closed", "bar_ism", 17, 7, Docs::Closed, false},
    {"clear_incoming_needs_branch", "bar_ism", 24, 7, Docs::Open, false},
    {"clear_incoming_with_branch", "bar_ism", 24, 1, Docs::Branch, true},
    {"export_manuals_level6", "bar_ism", 27, 6, Docs::Open, false},
    {"export_manuals_admin", "bar_ism", 27, 7, Docs::Open, true},
    {"export_operative_needs_branch", "bar_ism", 28, 7, Docs::Open, false},
    {"export_operative_with_branch", "bar_ism", 28, 2, Docs::Branch, true},
    {"checklists_with_branch", "bar_ism", 30, 1, Docs::Branch, true},
    {"exit_without_rights", "bar_ism", 32, 0, Docs::Closed, true},
    {"exit_with_window", "bar_ism", 32, 7, Docs::Vessel, true},
    {"settings_always", "options", 1, 0, Docs::Closed, true},
    {"users_always", "options", 2, 1, Docs::Open, true},
    {"keywords_level5", "options", 5, 5, Docs::Closed, false},
    {"keywords_manager", "options", 5, 6, Docs::Closed, true},
    {"keywords_admin_with_window", "options", 5, 7, Docs::Open, true},
    {"factors_always", "options", 6, 1, Docs::Closed, true},
    {"pdf_library_without_editlibr", "options", 7, 7, Docs::Closed, false},
    {"pdf_library_with_editlibr", "options", 7, 1, Docs::Closed, true, true},
    {"reindex_with_window", "options", 9, 1, Docs::Vessel, true},
    {"tree_repair_closed", "options", 10, 1, Docs::Closed, true},
    {"tree_repair_with_window", "options", 10, 7, Docs::Open, false},
    {"archive_with_window", "options", 12, 7, Docs::Open, false},
    {"archive_closed", "options", 12, 1, Docs::Closed, true},
    {"backup_with_window", "options", 13, 7, Docs::Vessel, false},
    {"init_file_admin_without_vessel", "options", 15, 7, Docs::Branch, false},
    {"init_file_admin_with_vessel", "options", 15, 7, Docs::Vessel, true},
    {"init_file_manager_with_vessel", "options", 15, 6, Docs::Vessel, false},
    {"help_always", "help_about", 1, 0, Docs::Closed, true},
    {"about_always", "help_about", 2, 0, Docs::Open, true},
};

// Row names become test names, so GoogleTest needs them unique and made of ASCII letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Bars, MenuEnabledTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuTableTest, ShipAndOfficeDefineTheirOwnExportBars) {
  const auto office = main_menu(false);
  const auto ship = main_menu(true);
  // Bar 26 exists only on a ship and bar 27 only in the office. Bar 28 is in both, but with its
  // own wording in each.
  EXPECT_EQ(find_bar(office, "bar_ism", 26), nullptr);
  ASSERT_NE(find_bar(office, "bar_ism", 27), nullptr);
  // Prompts are compared whole, including the blank at the end.
  EXPECT_EQ(find_bar(office, "bar_ism", 27)->prompt, "Экспорт Руководств ");
  EXPECT_EQ(find_bar(office, "bar_ism", 28)->prompt, "Экспорт Оперативных Документов Офиса ");
  ASSERT_NE(find_bar(ship, "bar_ism", 26), nullptr);
  // On a ship, bar 26 passes IMPORT as its only argument.
  EXPECT_EQ(find_bar(ship, "bar_ism", 26)->action.args, QStringList{"IMPORT"});
  EXPECT_EQ(find_bar(ship, "bar_ism", 27), nullptr);
  EXPECT_EQ(find_bar(ship, "bar_ism", 28)->prompt, "Экспорт Оперативных Документов Судна ");
}

TEST(MenuTableTest, PadsBarsAndPicturesAreComplete) {
  const auto pads = main_menu(false);
  ASSERT_EQ(pads.size(), 3);
  EXPECT_EQ(pads[0].prompt, "Оперативная информация");
  EXPECT_EQ(pads[1].prompt, "Администратор");
  EXPECT_EQ(pads[2].prompt, "Помощь");
  // Bars 12 and 13 of the first pad and bar 3 of the second do not exist.
  EXPECT_EQ(find_bar(pads, "bar_ism", 12), nullptr);
  // Gaps in the numbering are part of the table: bars keep their numbers and do not move up to
  // fill them.
  EXPECT_EQ(find_bar(pads, "bar_ism", 13), nullptr);
  EXPECT_EQ(find_bar(pads, "options", 3), nullptr);
  for (const MenuPad& pad : pads)
    for (const MenuBar& bar : pad.bars)
      if (!bar.is_separator()) {
        // Separators are left out because they carry no action; another bar without a picture or
        // command would be an incomplete entry.
        EXPECT_FALSE(bar.picture.isEmpty()) << bar.prompt.toStdString();
        EXPECT_FALSE(bar.action.command.isEmpty()) << bar.prompt.toStdString();
      }
  const MenuBar* exit = find_bar(pads, "bar_ism", 32);
  EXPECT_EQ(exit->key, "Ctrl+Q");
  EXPECT_EQ(exit->action.command, "KORV_EXIT");
  EXPECT_EQ(find_bar(pads, "bar_ism", 18)->prompt, "Создать Графичекий Объект");
  EXPECT_EQ(find_bar(pads, "options", 1)->action.args, QStringList{"admin"});
  // The two empty strings at the end count as arguments, so the command receives five.
  EXPECT_EQ(find_bar(pads, "options", 2)->action.args,
            (QStringList{"V_NJUR<SHOW>", "50", "150", "", ""}));
}

TEST(MenuTableTest, ShortcutMenuAccessKeys) {
  const auto items = edtshort_menu();
  ASSERT_EQ(items.size(), 6);
  // The letter after "&" is the access key and need not be the first one, as in "Cu&t" and
  // "Cle&ar". The "&&" further down is how Qt writes an ampersand that should be shown and not
  // taken as a key marker.
  EXPECT_EQ(access_key_prompt(items[0].prompt), "&Font...");
  EXPECT_EQ(access_key_prompt(items[2].prompt), "Cu&t");
  EXPECT_EQ(access_key_prompt(items[5].prompt), "Cle&ar");
  // The shortcut is kept in the item's own key field, apart from the prompt with its access key.
  EXPECT_EQ(items[3].key, "Ctrl+C");
  // A literal "&" in a prompt stays visible.
  EXPECT_EQ(access_key_prompt("Переиндексация Баз Данных & Ремонт "),
            "Переиндексация Баз Данных && Ремонт ");
}

}  // namespace
}  // namespace ism
