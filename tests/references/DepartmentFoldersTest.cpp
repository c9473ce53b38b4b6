// The folder trees of a department's year: "ШАБЛОН1" from the templates, copying another
// department's folders, and the two questions before an existing year is replaced.
#include <gtest/gtest.h>

#include "platform/ScriptedPrompter.h"
#include "references/DepartmentFolders.h"

namespace ism {
namespace {

// Runs three folder functions on values built in memory and compares what they return. The tree
// tests assemble TemplateBaseTree values with el, call template_folders and check the FolderRow
// list, in which a row names its parent by key. The copy test passes ready rows through
// copied_folders. The last test queues its answers in a ScriptedPrompter before the call and
// afterwards reads back which questions were put.
QString u(const char* t) { return QString::fromUtf8(t); }
// Right-aligns the number in four characters, so sec(1) is three blanks and "1"; section 1 stands
// for the first manual in the list, section 2 for the second.
QString sec(int n) { return QString::number(n).rightJustified(4, QLatin1Char(' ')); }

TemplateElement el(int section, const char* key, const char* parent, int numb, const char* name,
                   int n5) {
  return {sec(section), u(key), u(parent), numb, u(name), n5};
}

TEST(TemplateFolders, MirrorsTheTemplatesPrunedToForms) {
  TemplateBaseTree office{u("БЕРЕГ"), {u("C1 Manual"), u("C2 Manual")}, {}};
  // The rows are out of order on purpose: Chapter B comes first but has numb 2, so Chapter A must
  // win by number. Chapter B then drops out because its only child is text without a period.
  office.head = {
      el(1, "1_", "0_", 2, "Chapter B", 0), el(1, "2_", "0_", 1, "Chapter A", 0),
      el(1, "3_", "2_", 1, "Form A1", 3),    // a form: kept
      el(1, "4_", "1_", 1, "Text B1", 0),    // no period, nothing below: left out
      el(2, "1_", "0_", 1, "Only text", 0),  // manual 2 has no forms: no folder
  };
  TemplateBaseTree vessel{u("СУДНО"), {u("V1 Manual")}, {}};  // no HEAD rows
  const QList<FolderRow> rows = template_folders(u("ALFA"), {office, vessel});
  // Left-out branches leave no gaps in the numbering: C2 Manual and Chapter B get no row, so the
  // next base follows "5_" with "6_". A base without rows still gets its own folder.
  const QList<FolderRow> expected = {
      {u("1_"), u("0_"), u("ALFA"), {}},
      {u("2_"), u("1_"), u("БЕРЕГ"), {}},
      {u("3_"), u("2_"), u("C1 Manual"), {}},
      {u("4_"), u("3_"), u("Chapter A"), {}},  // numbered before B
      {u("5_"), u("4_"), u("Form A1"), {}},
      {u("6_"), u("1_"), u("СУДНО"), {}},  // keys taken back are given again
  };
  EXPECT_EQ(rows, expected);
}

TEST(TemplateFolders, ManualsWithoutANameAreSkipped) {
  // The only element belongs to section 2 while just one manual name is given, so what remains is
  // the department's root and the base folder.
  TemplateBaseTree base{u("СУДНО"), {u("V1")}, {el(2, "1_", "0_", 1, "Form", 1)}};
  const QList<FolderRow> rows = template_folders(u("B"), {base});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].doc_note, u("СУДНО"));
}

TEST(TemplateFolders, ASelfParentedElementDoesNotLoop) {
  // Element "1_" is its own parent and so cannot be reached from the root "0_". The four rows are
  // the department, the base, the manual and "Top".
  TemplateBaseTree base{
      u("БЕРЕГ"), {u("C1")}, {el(1, "1_", "1_", 1, "Loop", 1), el(1, "2_", "0_", 1, "Top", 1)}};
  const QList<FolderRow> rows = template_folders(u("B"), {base});
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[3].doc_note, u("Top"));
}

TEST(CopiedFolders, RootIsRenamedSystemFoldersKept) {
  // Two rows hang directly under "0_": the other department's root, which takes the new name, and
  // the row marked "S", which keeps its own.
  const QList<FolderRow> source = {{u("1_"), u("0_"), u("OTHER"), {}},
                                   {u("2_"), u("0_"), u("ВХОДЯЩАЯ ПОЧТА"), u("S")},
                                   {u("3_"), u("1_"), u("Sub"), {}}};
  const QList<FolderRow> rows = copied_folders(u("ALFA"), source);
  EXPECT_EQ(rows[0].doc_note, u("ALFA"));
  EXPECT_EQ(rows[1].doc_note, u("ВХОДЯЩАЯ ПОЧТА"));
  EXPECT_EQ(rows[2], source[2]);
}

struct ConfirmCase {
  Button first, second;
  int questions;
  bool replaced;
};
class ReplaceYear : public ::testing::TestWithParam<ConfirmCase> {};
TEST_P(ReplaceYear, BothQuestionsMustBeAnsweredYes) {
  const ConfirmCase& c = GetParam();
  ScriptedPrompter p;
  // Both answers are queued in every case, although a first No leaves the second one unused.
  p.answer(c.first);
  p.answer(c.second);
  // The name comes padded with blanks; the question texts below show it trimmed.
  EXPECT_EQ(confirm_replace_year(p, u("ALFA   ")), c.replaced);
  const QStringList q = p.dialogs();
  ASSERT_EQ(q.size(), c.questions);
  EXPECT_EQ(q[0], u("Do You Want To Replace Folders for ALFA ?"));
  if (c.questions == 2) {
    EXPECT_EQ(q[1], u("Attention! All Documents for ALFA\n Will be Replaced"));
  }
}
INSTANTIATE_TEST_SUITE_P(Answers, ReplaceYear,
                         ::testing::Values(ConfirmCase{Button::Yes, Button::Ok, 2, true},
                                           ConfirmCase{Button::Yes, Button::Cancel, 2, false},
                                           ConfirmCase{Button::No, Button::Ok, 1, false}));

}  // namespace
}  // namespace ism
