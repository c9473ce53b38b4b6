// The element editor's rules without its dialog: the checks before saving, the factor list, the
// keys of new elements, the pages a lower page count drops (after the question), deleting an
// element with its pages and template, and replacing a template.
#include <gtest/gtest.h>

#include <QFile>

#include "data/Opener.h"
#include "documents/DocumentKeys.h"
#include "documents/ElementEditor.h"
#include "documents/StoreFixture.h"
#include "documents/TemplateStore.h"
#include "platform/EmbeddedDocument.h"
#include "xbase/Table.h"

namespace ism {
namespace {

TEST(ElementRulesTest, ChecksBeforeSavingInTheirOrder) {
  const QString minmax = QStringLiteral("Проверьте <Min/Max кол-во в году>, пожалуйста...");
  const QString zero_max = QStringLiteral(
      "При нулевом значении поля <Max кол-во в году> \nзначение поля <Важность> может быть только "
      "отрицательным...");
  const QString negative = QStringLiteral(
      "При отрицательном значении поля <Важность> \nзначение поля <Max кол-во в году> может быть "
      "только нулевым...");
  // n5 is the periodicity. The zero maximum is refused only when n5 is set and the importance is
  // not negative, while a negative importance with a maximum above zero is refused even with n5 at
  // 0.
  struct Case {
    int min, max, importance, n5;
    QString message;
  } cases[] = {
      {5, 3, 0, 0, minmax}, {0, 0, 0, 2, zero_max}, {0, 0, -1, 2, {}}, {0, 4, -2, 0, negative},
      {0, 0, -2, 0, {}},    {1, 4, 7, 2, {}},       {0, 0, 0, 0, {}},  // no periodicity: a zero
                                                                       // maximum allows any
                                                                       // importance
  };
  for (const Case& c : cases) {
    ElementBuffer b;
    b.name = QStringLiteral("Форма");
    b.inyear_min = c.min;
    b.inyear_max = c.max;
    b.importance = c.importance;
    b.n5 = c.n5;
    // An accepted buffer gives an empty message, so the cases written with empty braces are the
    // ones that pass.
    EXPECT_EQ(element_refusal(b), c.message) << c.min << ' ' << c.max << ' ' << c.importance;
  }
}

// StoreFixture supplies the environment, workspace, scripted prompter and template files. This
// class adds a small section, an empty page table and the tree that the editors are given.
class ElementEditorTest : public ::testing::Test, public test::StoreFixture {
 protected:
  ElementEditorTest() {
    // The highest key is 12_, so the next new element must be 13_. 5_ lies inside 12_, which makes
    // that folder one that cannot be deleted.
    add({{1, "1_", "0_", 0, "ISM", "ISM", true},
         {1, "4_", "1_", 0, "Форма", "Form", false},
         {1, "12_", "1_", 1, "Папка", "Folder", true},
         {1, "5_", "12_", 0, "Вложенная", "Nested", false}});
    std::vector<xbase::FieldSpec> pages;
    for (const char* f : {"prj_kod:C:4", "prj_key:C:10", "num_page:N:3", "kod_head:C:14",
                          "tmpn:N:6", "fil_ext:C:5", "doc_m:M", "vert_hor:N:1", "doc_g:G"})
      pages.push_back(*xbase::parse_field_spec(f));
    EXPECT_TRUE(
        xbase::Table::create((g.dir_bas1 + QStringLiteral("/docum.dbf")).toStdString(), pages)
            .ok());
    rebuild();
  }
  // The tree is a snapshot of the head table. Only the constructor calls this, so a test that
  // needs its own saved rows in the tree has to call it again.
  void rebuild() {
    std::vector<TreeRecord> records;
    auto t = xbase::Table::open(head_path().toStdString(), {});
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1))
      records.push_back({get(**t, "prj_key").trimmed(),
                         get(**t, "prj_parent").trimmed(),
                         0,
                         0,
                         get(**t, "name").trimmed(),
                         {},
                         false});
    tree = DocumentTree::build(records);
  }
  // Writes pages 1 to count for an element of section 1. The table is closed again at the end, so
  // the editor opens it for itself. A failed ASSERT leaves only this helper, and the calling test
  // goes on.
  void add_pages(const char* key, int count) {
    const QString alias = opn_basa(env, page_table(1));
    ASSERT_FALSE(alias.isEmpty());
    xbase::Table& t = ws.find(alias)->table();
    for (int p = 1; p <= count; ++p) {
      ASSERT_TRUE(t.append_blank().ok());
      set(t, "prj_kod", "   1");
      set(t, "prj_key", key);
      ASSERT_TRUE(t.replace(t.field_index("num_page"), xbase::Value(double(p))).ok());
    }
    ws.close(alias);
  }
  // Gives the page numbers in the order the table holds them, and an empty list for an element
  // without pages.
  QList<int> pages_of(const char* key) {
    QList<int> out;
    const QString alias = opn_basa(env, page_table(1));
    xbase::Table& t = ws.find(alias)->table();
    for (auto st = t.top(); st.ok() && !t.eof(); st = t.skip(1))
      if (get(t, "prj_key").trimmed() == QLatin1String(key))
        out << static_cast<int>(*t.get_number(t.field_index("num_page")));
    ws.close(alias);
    return out;
  }

  DocumentTree tree;
};

TEST_F(ElementEditorTest, NewElementsTakeTheNextKeyOfTheSection) {
  ElementEditor editor(env, 1, tree);
  // Answers are queued before the call that asks, because the scripted prompter replies at once.
  prompter.answer(Button::Yes);
  ElementOpening o = editor.open(ElementMode::Add, "12_");
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(prompter.dialogs().value(0), "Вы хотите добавить новый элемент в группу << Папка >> ?");
  EXPECT_EQ(o.parent, "12_");
  ElementBuffer b = o.buffer;
  // A new element starts without a name and cannot be saved until it has one.
  EXPECT_FALSE(b.can_save());  // no name yet
  b.name = QStringLiteral("Новая");
  // save returns the full key of the stored row: the section code, then 13_ padded to its field
  // width.
  EXPECT_EQ(editor.save(o, ElementMode::Add, b), full_key(section_code(1), u"13_"));

  // Beside a top-level element: the top level. A No leaves nothing behind.
  prompter.answer(Button::No);
  EXPECT_FALSE(editor.open(ElementMode::AddNew, "1_").ok);
  prompter.answer(Button::Yes);
  // AddNew places the element beside the given one, where Add places it inside. 1_ is at the top,
  // so the new parent is 0_ and the group is shown as MAIN FOLDER.
  o = editor.open(ElementMode::AddNew, "1_");
  EXPECT_EQ(o.parent, "0_");
  EXPECT_EQ(o.group, "MAIN FOLDER");
  EXPECT_TRUE(section_records(1).contains("13_ 12_ Новая"));
}

TEST_F(ElementEditorTest, FewerPagesAskFirstThenDropThePagesAbove) {
  ElementEditor editor(env, 1, tree);
  ElementOpening o = editor.open(ElementMode::Edit, "4_");
  ASSERT_TRUE(o.ok);
  ElementBuffer b = o.buffer;
  // The count of 5 is saved first and the five page rows are added after it, so the later opening
  // finds a count that agrees with the rows.
  b.pages = 5;
  ASSERT_FALSE(editor.save(o, ElementMode::Edit, b).isEmpty());
  add_pages("4_", 5);
  // Opened again because old_pages is the count at the time of opening, and save compares the new
  // count with it.
  o = editor.open(ElementMode::Edit, "4_");
  EXPECT_EQ(o.old_pages, 5);
  b = o.buffer;
  b.pages = 3;
  prompter.clear();
  prompter.answer(Button::No);
  // An empty result means that nothing was saved. After the No the five pages are still there.
  EXPECT_TRUE(editor.save(o, ElementMode::Edit, b).isEmpty());
  EXPECT_EQ(pages_of("4_").size(), 5);
  EXPECT_TRUE(prompter.dialogs().value(0).startsWith("Количество Страниц уменьшается с 5 до 3"));

  prompter.clear();
  prompter.answer(Button::Yes);
  // The same opening is used for a second try, as the refused save left it valid. Going from 5 to
  // 3 drops pages 4 and 5.
  EXPECT_EQ(editor.save(o, ElementMode::Edit, b), full_key(section_code(1), u"4_"));
  EXPECT_EQ(pages_of("4_"), (QList<int>{1, 2, 3}));
  EXPECT_EQ(prompter.dialogs().value(1), "  2 Pages Have Been Deleted ...");
  EXPECT_EQ(editor.pages_deleted(), 2);
}

TEST_F(ElementEditorTest, DeletingRefusesAFolderWithChildrenAndTakesPagesAndTemplate) {
  ElementEditor editor(env, 1, tree);
  // Yes is the answer here, yet the folder stays: the question comes first and the check for
  // children after it.
  prompter.answer(Button::Yes);
  EXPECT_FALSE(editor.remove("12_"));
  EXPECT_EQ(prompter.dialogs(),
            (QStringList{"Do You Want To Delete Папка ?", "Папка Is Not Empty ..."}));

  add_pages("5_", 2);
  add_template(1, "5_", "a template");
  prompter.clear();
  prompter.answer(Button::Yes);
  EXPECT_TRUE(editor.remove("5_"));
  // The order of the messages is the order of the work: the question, then the pages, then the
  // template.
  EXPECT_EQ(prompter.dialogs(),
            (QStringList{"Do You Want To Delete Вложенная ?", "  2 Pages Have Been Deleted ...",
                         "The Template Has Been Deleted ..."}));
  EXPECT_TRUE(pages_of("5_").isEmpty());
  EXPECT_FALSE(section_records(1).join(u'|').contains("5_ 12_"));
}

TEST_F(ElementEditorTest, FactorsNoTwiceAndNoEleventh) {
  QString list;
  // Codes F00 to F09 fill the list. Each takes four characters, so the three-character code is
  // followed by one blank.
  for (int i = 0; i < kMaxFactors; ++i)
    EXPECT_EQ(add_factor(prompter, list, QStringLiteral("F%1").arg(i, 2, 10, QChar(u'0'))),
              FactorAdd::Added);
  EXPECT_EQ(list.size(), kMaxFactors * kFactorCodeWidth);  // fills the 40-character field
  // The list is already full, yet the answer is Present and no dialog appears, so the check for a
  // repeat comes before the limit.
  EXPECT_EQ(add_factor(prompter, list, QStringLiteral("F03")), FactorAdd::Present);
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  EXPECT_EQ(add_factor(prompter, list, QStringLiteral("F99")), FactorAdd::Full);
  EXPECT_EQ(prompter.dialogs().value(0),
            "Элементу можно назначить не более 10 факторов ключевых областей ...");
  EXPECT_EQ(list.size(), kMaxFactors * kFactorCodeWidth);
}

TEST_F(ElementEditorTest, ReplacingATemplateNeedsAPeriodicityFirst) {
  ElementEditor editor(env, 1, tree);
  // Set by the callback, so the test can tell whether a file was asked for. The missing
  // periodicity must be refused before that.
  bool asked_file = false;
  const QString path = root + QStringLiteral("/form.docx");
  {
    // The block closes the file, so its bytes are on disk before the editor reads the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes begin with the ZIP signature, as a .docx file does. The blank after \x04 ends the
    // escape, which would otherwise take in following hex digits.
    f.write("PK\x03\x04 a new template");
  }
  auto ask = [&]() -> std::optional<QString> {
    asked_file = true;
    return path;
  };
  EXPECT_FALSE(editor.replace_template("4_", "MEMO", ask));
  EXPECT_EQ(prompter.dialogs(),
            QStringList{"Определите периодичность заполнения шаблона, пожалуйста... "});
  EXPECT_FALSE(asked_file);

  ElementOpening o = editor.open(ElementMode::Edit, "4_");
  ElementBuffer b = o.buffer;
  b.n5 = 3;
  // A periodicity with a zero maximum would be refused unless the importance were negative, so the
  // maximum is set along with it.
  b.inyear_max = 4;
  ASSERT_FALSE(editor.save(o, ElementMode::Edit, b).isEmpty());
  prompter.clear();
  prompter.answer(Button::Yes);
  EXPECT_TRUE(editor.replace_template("4_", "MEMO", ask));
  EXPECT_EQ(prompter.dialogs().value(0), "Do You Want To Replace Template of Document\n<Форма> ?");
  EXPECT_TRUE(has_template(env, 1, "4_"));
}

}  // namespace
}  // namespace ism
