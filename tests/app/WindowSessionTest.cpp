#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/WindowSession.h"

namespace ism {
namespace {

// Two screens side by side, as a laptop with a monitor to its right: 1280x900 and 1920x1080.
const QList<QRect> kScreens{QRect(0, 0, 1280, 900), QRect(1280, 0, 1920, 1080)};
const QRect kOpensOn = kScreens.front();

TEST(MainWindowPlace, KeptWhereAScreenShowsItElseCentredWhereItOpens) {
  struct Case {
    const char* what;
    QRect saved;
    QRect placed;
  } cases[] = {
      {"on the first screen", QRect(100, 80, 900, 600), QRect(100, 80, 900, 600)},
      {"on the second screen", QRect(1500, 100, 1200, 800), QRect(1500, 100, 1200, 800)},
      {"larger than its screen: cut to it", QRect(0, 0, 1600, 1000), QRect(0, 0, 1280, 900)},
      {"the monitor is gone", QRect(3400, 100, 800, 600), QRect(240, 150, 800, 600)},
      {"title bar above every screen", QRect(100, -500, 800, 520), QRect(240, 190, 800, 520)},
      {"only a sliver visible", QRect(1250, 100, 800, 600), QRect(1250, 100, 800, 600)},
      {"a sliver of the right edge", QRect(-780, 100, 800, 600), QRect(240, 150, 800, 600)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(place_on_screens(c.saved, kScreens, kOpensOn), c.placed) << c.what;
}

// What one user of the computer leaves behind is kept apart per installation and per login
// user; a file that does not exist yet means a first start.
TEST(WindowSessionFile, PlacesAndWindowsPerInstallationAndUser) {
  QTemporaryDir dir;
  const QString file = dir.filePath("ism/session.ini");
  WindowSession office(file, "/srv/ism/office");
  EXPECT_FALSE(office.main_place());
  EXPECT_TRUE(office.restore_windows("ADMIN"));
  EXPECT_TRUE(office.windows("ADMIN").isEmpty());

  office.set_main_place({QRect(10, 20, 900, 600), true});
  const QList<SessionWindow> open{{"ism", "base=2;section=3;vessel=КАПИТАН ВОРОНИН;year=2026"},
                                  {"ref", ""}};
  office.set_windows("admin", open);
  office.set_restore_windows("MASTER", false);

  WindowSession again(file, "/srv/ism/office/");
  ASSERT_TRUE(again.main_place());
  EXPECT_EQ(again.main_place()->rect, QRect(10, 20, 900, 600));
  EXPECT_TRUE(again.main_place()->maximized);
  EXPECT_EQ(again.windows("ADMIN"), open);
  EXPECT_TRUE(again.windows("MASTER").isEmpty());
  EXPECT_FALSE(again.restore_windows("MASTER"));
  EXPECT_TRUE(again.restore_windows("ADMIN"));

  WindowSession other(file, "/srv/ism/ship");
  EXPECT_FALSE(other.main_place());
  EXPECT_TRUE(other.windows("ADMIN").isEmpty());
}

}  // namespace
}  // namespace ism
