// A table whose index cannot be built (a tag names a field the table lacks): every open reports
// it at once and none of them hangs on what the failed build left behind.
#include <QElapsedTimer>

#include "DataFixture.h"
#include "data/Records.h"

namespace ism::test {
namespace {

class OpenerFailedIndexTest : public DataFixture {};

TEST_F(OpenerFailedIndexTest, RepeatedOpensFailPromptlyAndLeaveNoIndexFile) {
  make_table(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"), {"DOC_NAME:C:40"});
  for (int attempt = 0; attempt < 3; ++attempt) {
    prompter.answer(Button::No);
    QElapsedTimer timer;
    timer.start();
    (void)opn_basa(env, QStringLiteral("USERDOCS"));
    EXPECT_LT(timer.elapsed(), 5000) << "attempt " << attempt;
    ws.close_all();
    EXPECT_FALSE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userdocs.cdx"))))
        << "attempt " << attempt;
  }
  ASSERT_FALSE(prompter.dialogs().isEmpty());
  EXPECT_TRUE(prompter.dialogs().front().contains(QStringLiteral("unknown field")))
      << prompter.dialogs().front().toStdString();
}

}  // namespace
}  // namespace ism::test
