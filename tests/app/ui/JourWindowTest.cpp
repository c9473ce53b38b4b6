// The journal window as the user meets it: the current user's entries of the year, the period
// fields locked until the check box frees them, the user list with everybody.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>

#include "app/ApplicationTestInstallation.h"
#include "app/ui/Application.h"
#include "app/ui/JourWindow.h"
#include "data/Opener.h"
#include "data/UserJournal.h"
#include "platform/ScriptedPrompter.h"
#include "references/ui/RefCall.h"
#include "xbase/Table.h"

namespace ism {
namespace {

TEST(JourWindowTest, ShowsTheUsersEntriesAndFollowsThePeriodAndUser) {
  test::TestInstallation inst;
  Globals g;
  inst.write_settings(g, true);
  ScriptedPrompter prompter;
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  ApplicationOptions o;
  o.is_ship = true;
  Application app(g, prompter, clock, o, inst.root());
  g.SPR_user = g.SPR_soft = inst.root();
  QDir(inst.root()).mkpath(QStringLiteral("VES_DATA"));
  // The users reference of the user field.
  const QString users = inst.path(QStringLiteral("CLASS/userlist.dbf"));
  QFile::remove(users);
  ASSERT_TRUE(create_table(users, {{"us_name", 'C', 8},
                                   {"us_code", 'C', 4},
                                   {"user1", 'N', 14},
                                   {"user2", 'N', 14},
                                   {"user3", 'N', 14}})
                  .ok());
  {
    auto t = xbase::Table::open(users.toStdString(), {});
    ASSERT_TRUE(t.ok());
    for (auto [name, code] : {std::pair{"IVANOV", "0001"}, std::pair{"PETROV", "0002"}}) {
      ASSERT_TRUE((*t)->append_blank().ok());
      ASSERT_TRUE((*t)->replace(0, xbase::Value{std::string(name)}).ok());
      ASSERT_TRUE((*t)->replace(1, xbase::Value{std::string(code)}).ok());
    }
  }
  for (auto [user, day, text] : {std::tuple{"0001", 10, "Login"}, std::tuple{"0002", 20, "Login"},
                                 std::tuple{"0001", 4, "Edit Document Акт"}}) {
    g.user_code = QString::fromLatin1(user);
    clock.set(QDateTime(QDate(2024, day == 4 ? 3 : 2, day), QTime(9, 0)));
    TO_JOUR(g, prompter, clock, QString::fromUtf8(text));
  }
  ASSERT_FALSE(g.jour_fault_shown) << prompter.dialogs().join(u'|').toStdString();
  clock.set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  g.user_code = QStringLiteral("0001");

  JourWindow w(app);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Журнал"));
  EXPECT_EQ(w.width(), 446);
  QTableWidget* grid = w.grid();
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Дата     Время"));
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Действия"));
  // 1 January to today, the current user's two entries, oldest first.
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("10.02.2024 09:00:00"));
  EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("Edit Document Акт"));
  auto dates = w.findChildren<QDateEdit*>();
  ASSERT_EQ(dates.size(), 2);
  EXPECT_FALSE(dates[0]->isEnabled());
  EXPECT_EQ(dates[0]->date(), QDate(2024, 1, 1));
  EXPECT_EQ(dates[1]->date(), QDate(2024, 3, 5));

  // The period freed: the dates are the filter.
  w.findChild<QCheckBox*>()->setChecked(true);
  EXPECT_TRUE(dates[0]->isEnabled());
  dates[0]->setDate(QDate(2024, 3, 1));
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Edit Document Акт"));
  // The user field names the current user; another user by name, then an empty field for all.
  EXPECT_EQ(w.user_field()->ref_name()->text().trimmed(), QStringLiteral("IVANOV"));
  dates[0]->setDate(QDate(2024, 1, 1));
  w.user_field()->ref_name()->setText(QStringLiteral("PETROV"));
  ASSERT_TRUE(w.user_field()->storclas(QStringLiteral("CHECK")));
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("PETROV"));
  w.user_field()->ref_name()->clear();
  w.user_field()->storclas(QStringLiteral("CHECK"));
  EXPECT_EQ(grid->rowCount(), 3);

  // A year without a directory: No keeps the shown year, Yes makes it and shows it empty.
  auto* year = w.findChild<QSpinBox*>(QStringLiteral("year"));
  ASSERT_NE(year, nullptr);
  prompter.answer(Button::No);
  year->setValue(2023);
  emit year->editingFinished();
  EXPECT_EQ(year->value(), 2024);
  EXPECT_EQ(w.view().year(), 2024);
  prompter.answer(Button::Yes);
  year->setValue(2023);
  emit year->editingFinished();
  EXPECT_EQ(w.view().year(), 2023);
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("VES_DATA/2023/userdocs.dbf"))));
  EXPECT_FALSE(QDir(inst.path(QStringLiteral("2023"))).exists());  // never at the root
}

}  // namespace
}  // namespace ism
