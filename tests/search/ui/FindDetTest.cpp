// find_det on the operative tree of the documents window (the demo's first vessel): the
// cyclic search selects the matching documents in turn, as if they had been clicked.
#include <QLineEdit>
#include <QTreeView>

#include "documents/ui/IsmWindow.h"
#include "references/ui/RefCall.h"
#include "search/TreeFind.h"
#include "search/ui/FindDet.h"
#include "search/ui/SearchFixture.h"

namespace ism::test {
namespace {

class FindDetTest : public SearchFixture {};

TEST_F(FindDetTest, CyclesThroughTheOperativeTree) {
  auto* ism = qobject_cast<IsmWindow*>(host->DoSinglForm(QStringLiteral("ism"), false, {}));
  ASSERT_TRUE(ism);
  ism->Ref_callTYP()->ref_name()->setText(QStringLiteral("КАПИТАН ВОРОНИН"));
  ism->operative_binding().storclas(QStringLiteral("CHECK"));
  const auto& tree = ism->operative().model().tree();
  ASSERT_GT(tree.size(), 3);
  // The matches in the order of addition.
  QStringList expected;
  for (int n : addition_order(tree))
    if (tree.node(n).text.toUpper().contains(QStringLiteral("ОТЧЁТ"))) expected << tree.node(n).key;
  ASSERT_GE(expected.size(), 2);

  auto* dialog = qobject_cast<FindDet*>(
      host->DoSinglForm(QStringLiteral("find_det"), false, QStringLiteral("ISM")));
  ASSERT_TRUE(dialog);
  dialog->text_box()->setText(QStringLiteral(" отчёт "));
  QStringList found;
  for (int i = 0; i <= expected.size(); ++i) {
    const bool hit = dialog->search();
    EXPECT_EQ(hit, i < expected.size()) << i;  // the round after the last match finds nothing
    found << ism->operative().current_key().trimmed();
  }
  EXPECT_EQ(found.mid(0, expected.size()), expected);
  EXPECT_EQ(found.last(), expected.last());  // the selection stays
  EXPECT_TRUE(dialog->search());
  EXPECT_EQ(ism->operative().current_key().trimmed(), expected.first());
}

}  // namespace
}  // namespace ism::test
