// Every menu item and toolbar button leads somewhere: to a registered window or command of the
// application object. An item that leads nowhere answers "This Function Is Not Available Yet";
// the only ones allowed to are listed below as known gaps, and a gap that gets its window must
// leave the list, so that a dead item can never come back unnoticed.
#include <gtest/gtest.h>

#include <QSet>

#include "app/ApplicationTestInstallation.h"
#include "app/Menu.h"
#include "app/ui/Application.h"
#include "app/ui/Toolbar.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// "pad/bar: command args" of the items whose windows are still to be built.
const QSet<QString> kKnownGaps = {};

QString item_name(const QString& where, const QString& command, const QStringList& args) {
  return where + QStringLiteral(": ") + (QStringList{command} + args).join(QLatin1Char(' '));
}

TEST(MenuResolution, EveryItemAndButtonResolvesToAWindowOrCommand) {
  test::TestInstallation inst;
  Globals g;
  inst.write_settings(g);
  ScriptedPrompter prompter;
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  Application app(g, prompter, clock, ApplicationOptions{}, inst.root());

  QSet<QString> dead;
  for (bool ship : {false, true}) {
    for (const MenuPad& pad : main_menu(ship)) {
      for (const MenuBar& bar : pad.bars) {
        if (bar.is_separator()) continue;
        const QString where = pad.popup + QLatin1Char('/') + QString::number(bar.bar);
        if (!app.available(bar.action.command, bar.action.args))
          dead << item_name(where, bar.action.command, bar.action.args);
      }
    }
  }
  for (const Toolbar::Button& b : Toolbar::window_buttons())
    if (!app.available(b.command, b.args))
      dead << item_name(QStringLiteral("toolbar"), b.command, b.args);

  for (const QString& item : dead)
    EXPECT_TRUE(kKnownGaps.contains(item)) << "leads nowhere: " << item.toStdString();
  for (const QString& gap : kKnownGaps)
    EXPECT_TRUE(dead.contains(gap))
        << "now leads somewhere; take it off the known gaps: " << gap.toStdString();
}

}  // namespace
}  // namespace ism
