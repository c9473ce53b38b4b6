/*
 * Checks that queued answers are used first, that the default button passed with the question is
 * returned once the queue is empty, and that dialogs, status texts, icons and the title are
 * recorded for later reading.
 */
#include <gtest/gtest.h>

#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

TEST(ScriptedPrompter, AnswersInOrderThenDefaultsAndRecordsTexts) {
  ScriptedPrompter p;
  p.set_title(QStringLiteral("ISM"));
  p.answer(Button::No);
  EXPECT_EQ(p.question(QStringLiteral("Q1"), Buttons::YesNo, Button::Yes), Button::No);
  EXPECT_EQ(p.question(QStringLiteral("Q2"), Buttons::YesNo, Button::Yes), Button::Yes);
  p.message(QStringLiteral("M"), Icon::Stop);
  p.status(QStringLiteral("Waiting"));
  // Status texts go to a list of their own and must not show up among the dialogs.
  EXPECT_EQ(p.dialogs(), (QStringList{"Q1", "Q2", "M"}));
  EXPECT_EQ(p.statuses(), QStringList{"Waiting"});
  EXPECT_EQ(p.shown().at(2).icon, Icon::Stop);
  EXPECT_EQ(p.shown().at(2).title, QStringLiteral("ISM"));
  // With nothing queued for it, an input comes back as an empty optional, which a caller can tell
  // from an empty string.
  EXPECT_FALSE(p.input(QStringLiteral("Password"), {}, {}, true).has_value());
}

}  // namespace
}  // namespace ism
