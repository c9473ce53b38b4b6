/*
 * Follows document records from a flat list to what the user sees. DocumentTree links records by
 * parent key, sorts siblings, numbers nodes in preorder and reports the records it cannot place.
 * DocumentTreeModel shows such a tree to Qt, template_tree builds one with pictures and texts, and
 * SelectionPicture swaps the picture of the selected node in the model. TreeSplit is separate and
 * only computes the heights of two trees that share a window.
 */
#include <gtest/gtest.h>

#include "documents/DocumentBases.h"
#include "documents/DocumentTree.h"
#include "documents/DocumentTreeModel.h"
#include "documents/SelectionPicture.h"
#include "documents/TemplateTree.h"
#include "documents/TreeSplit.h"

namespace ism {
namespace {

// The text is set to the key, so a node can be recognised by either. Order and record number may
// be left at zero where a test does not depend on them.
TreeRecord rec(const char* key, const char* parent, qint64 order = 0, qint64 recno = 0) {
  TreeRecord r;
  r.key = QString::fromLatin1(key);
  r.parent = QString::fromLatin1(parent);
  r.order = order;
  r.recno = recno;
  r.text = r.key;
  return r;
}

// A negative node stands for the top level, which has no node of its own.
QStringList children_keys(const DocumentTree& t, int node) {
  QStringList out;
  const auto& list = node < 0 ? t.top_level() : t.node(node).children;
  for (int c : list) out << t.node(c).key;
  return out;
}

TEST(DocumentTree, SiblingsByPositionThenRecordOrderAndPreorderNumbering) {
  // Record order as the table holds it: children of 10_ after those of 9_.
  const DocumentTree t = DocumentTree::build({rec("1_", "0_", 0, 1), rec("9_", "1_", 5, 2),
                                              rec("10_", "1_", 2, 3), rec("11_", "10_", 0, 4),
                                              rec("12_", "1_", 5, 5), rec("13_", "9_", 0, 6)});
  EXPECT_TRUE(t.problems().empty());
  // 10_ has position 2 and comes first. 9_ and 12_ share position 5, so their record numbers 2 and
  // 5 decide.
  EXPECT_EQ(children_keys(t, t.find("1_")), QStringList({"10_", "9_", "12_"}));
  ASSERT_EQ(t.size(), 6);
  QStringList order;
  for (const auto& n : t.nodes()) order << n.key;
  // Nodes are stored in preorder: 10_ is followed by its child 11_ before its sibling 9_ appears.
  EXPECT_EQ(order, QStringList({"1_", "10_", "11_", "9_", "13_", "12_"}));
  // Depth counts from 1 at the top: 1_, then 9_, then 13_.
  EXPECT_EQ(t.node(t.find("13_")).depth, 3);
  EXPECT_EQ(t.largest_key(), 13);
}

TEST(DocumentTree, BrokenRecordsAreLeftOutAndReported) {
  const DocumentTree t = DocumentTree::build({
      rec("1_", "0_", 0, 1),
      rec("2_", "1_", 0, 2),
      rec("2_", "1_", 0, 3),   // repeated key: the first one stays
      rec("4_", "77_", 0, 4),  // parent missing
      rec("5_", "4_", 0, 5),   // under a record that was left out
      rec("6_", "7_", 0, 6),   // a cycle that never reaches the top
      rec("7_", "6_", 0, 7),
      rec("8_", "8_", 0, 8),  // its own parent
      rec("3_", "2_", 0, 9),
  });
  // Of nine records 1_, 2_ and 3_ remain. The other six each give a problem: the repeated 2_, then
  // 4_, 5_, 6_, 7_ and 8_.
  EXPECT_EQ(t.size(), 3);
  EXPECT_EQ(t.node(t.find("2_")).recno, 2);
  ASSERT_EQ(t.problems().size(), 6u);
  EXPECT_EQ(t.problems()[0].kind, TreeProblem::Kind::DuplicateKey);
  EXPECT_EQ(t.problems()[0].recno, 3);
  EXPECT_EQ(t.problems()[1].kind, TreeProblem::Kind::MissingParent);
  EXPECT_EQ(t.problems()[1].parent, "77_");
  // Records left out of the tree still count. They remain in the table, so a new key taken from
  // the placed nodes alone, 4_, would repeat an existing one.
  EXPECT_EQ(t.largest_key(), 8);
}

TEST(DocumentTree, ChildWithSmallerKeyThanItsParentStillPlaced) {
  // An element moved under a younger folder: its children come before it in parent order.
  const DocumentTree t =
      DocumentTree::build({rec("1_", "0_"), rec("3_", "2_"), rec("4_", "1_"), rec("2_", "4_")});
  EXPECT_TRUE(t.problems().empty());
  // The chain is 1_, 4_, 2_, 3_, so 3_ is at depth 4 although both it and its parent carry smaller
  // keys than 4_.
  EXPECT_EQ(t.node(t.find("3_")).depth, 4);
}

TEST(DocumentTree, ModelFollowsTheTreeAndKeysFindItems) {
  DocumentTreeModel model;
  model.set_tree(DocumentTree::build({rec("1_", "0_"), rec("2_", "1_"), rec("3_", "0_")}));
  EXPECT_EQ(model.rowCount(), 2);
  const QModelIndex two = model.index_of_key("2_");
  ASSERT_TRUE(two.isValid());
  EXPECT_EQ(model.parent(two), model.index_of_key("1_"));
  EXPECT_EQ(model.rowCount(model.index_of_key("1_")), 1);
  // Row 1 of the top level is 3_, because 2_ lies under 1_.
  EXPECT_EQ(model.data(model.index(1, 0), DocumentTreeModel::KeyRole).toString(), "3_");
  EXPECT_FALSE(model.index_of_key("9_").isValid());
  // Editing a label changes only the text shown.
  EXPECT_TRUE(model.setData(two, "renamed"));
  EXPECT_EQ(model.data(two).toString(), "renamed");
  EXPECT_EQ(model.key_of(two), "2_");
}

TEST(TemplateTree, PicturesTextsAndSelectionPicture) {
  std::vector<HeadRecord> head = {{"1_", "0_", 0, "Корень", "Root", true, 1},
                                  {"2_", "1_", 1, "Форма", "Form", false, 2},
                                  {"3_", "1_", 2, "Пустой шаблон", "Empty template", false, 3}};
  // 3_ has a template record with an empty file: the store leaves it out of the set.
  DocumentTreeModel model;
  // The set names the elements that have a template. 2_ is in it and gets the template picture,
  // while 3_ is not and gets the plain document one.
  model.set_tree(template_tree(head, {"2_"}, false, u'y'));
  const DocumentTree& t = model.tree();
  EXPECT_EQ(t.node(t.find("1_")).picture, "y_folder");
  EXPECT_EQ(t.node(t.find("2_")).picture, "y_templat");
  EXPECT_EQ(t.node(t.find("3_")).picture, "y_docum");
  EXPECT_EQ(t.node(t.find("2_")).text, "Форма");
  // Node 1 is 2_, by preorder numbering after its parent 1_.
  EXPECT_EQ(template_tree(head, {}, true, u'y').node(1).text, "Form");

  SelectionPicture sel;
  // Selecting shows the node as current and remembers its key and its own picture, to be put back
  // when the selection moves on.
  sel.select(model, t.find("2_"));
  EXPECT_EQ(model.shown_picture(t.find("2_")), "current");
  EXPECT_EQ(sel.remembered_picture(), "y_templat");
  // Without this rule the second call would remember "current" as the node's own picture, and the
  // node would look selected for good.
  sel.select(model, t.find("2_"));  // selecting the same node again changes nothing
  EXPECT_EQ(sel.remembered_picture(), "y_templat");
  sel.select(model, t.find("3_"));
  EXPECT_EQ(model.shown_picture(t.find("2_")), "y_templat");
  EXPECT_EQ(model.shown_picture(t.find("3_")), "current");
  EXPECT_EQ(sel.remembered_key(), "3_");
  // A negative node clears the selection and forgets the remembered key.
  sel.select(model, -1);
  EXPECT_TRUE(sel.remembered_key().isEmpty());
}

// Heights before the move, the direction (0 fits both trees to the window, 1 moves the splitter
// up, -1 down), the window height and the heights wanted after.
struct SplitCase {
  const char* name;
  int template_h, operative_h, direction, window_h;
  int want_template, want_operative;
};

class TreeSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TreeSplitTest, Moves) {
  const SplitCase& c = GetParam();
  TreeSplit s{c.template_h, c.operative_h};
  s.move(c.direction, c.window_h);
  EXPECT_EQ(s.template_height, c.want_template);
  EXPECT_EQ(s.operative_height, c.want_operative);
}

// With direction 0 the two results add up to the window height less 214. For
// KeepsTemplateAtLeast40 that is 200, so 350 must lose 150. Half of it would take the template
// tree from 50 to below 40, so the operative tree loses the whole 150. Up and down shift 20 from
// one tree to the other and are refused when the shrinking one is at 60.
INSTANTIATE_TEST_SUITE_P(
    Splitter, TreeSplitTest,
    ::testing::Values(
        SplitCase{"GrowBoth", 100, 100, 0, 514, 150, 150},
        SplitCase{"ShrinkBoth", 300, 200, 0, 514, 200, 100},
        // Shrinking would take the template tree below 40: the operative tree gives both halves.
        SplitCase{"KeepsTemplateAtLeast40", 50, 300, 0, 414, 50, 150},
        SplitCase{"KeepsOperativeAtLeast40", 300, 50, 0, 414, 150, 50},
        SplitCase{"Up", 100, 100, 1, 414, 80, 120},
        SplitCase{"UpRefusedAt60", 60, 140, 1, 414, 60, 140},
        SplitCase{"Down", 100, 100, -1, 414, 120, 80},
        SplitCase{"DownRefusedAt60", 140, 60, -1, 414, 140, 60}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ism
