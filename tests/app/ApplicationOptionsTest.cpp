/*
 * Checks how command-line arguments and the program's own name become application options.
 * Arguments go in without the program name, which is passed separately because it can select ship
 * mode by itself. Bad input is reported through the error text, which stays empty on success.
 */
#include <gtest/gtest.h>

#include "app/ApplicationOptions.h"

namespace ism {
namespace {

TEST(ApplicationOptionsTest, UserShipAndInstallation) {
  auto o = parse_application_options({"ivanov-petrov"}, "/opt/ism/bin/ism");
  EXPECT_TRUE(o.error.isEmpty());
  EXPECT_EQ(o.user_argument, "ivanov-petrov");
  EXPECT_FALSE(o.is_ship);
  EXPECT_FALSE(o.non_interactive());

  o = parse_application_options({"--ship", "--installation", "/srv/ism"}, "ism");
  EXPECT_TRUE(o.is_ship);
  EXPECT_FALSE(o.user_given);
  EXPECT_EQ(o.installation, "/srv/ism");

  // The last path component decides, ignoring case and an .exe ending, and has to match in full:
  // rud_ized2 is not a ship start.
  EXPECT_TRUE(parse_application_options({}, "/usr/local/bin/RUD_IZED").is_ship);
  EXPECT_TRUE(parse_application_options({}, "C:/ISM/rud_ized.exe").is_ship);
  EXPECT_FALSE(parse_application_options({}, "/usr/bin/rud_ized2").is_ship);
}

TEST(ApplicationOptionsTest, ScreenshotStartWithWindowsAndTheirOptions) {
  // A repeated --open adds to the list in order, and a colon splits window name from argument.
  // Options meant for the windows, such as --base, are collected in extra.
  const auto o =
      parse_application_options({"--user", "admin", "--screenshot", "a.png", "--open", "ism",
                                 "--open", "view_kls:V_NJUR", "--base", "2", "--section", "3"},
                                "ism");
  ASSERT_TRUE(o.error.isEmpty());
  EXPECT_TRUE(o.non_interactive());
  EXPECT_EQ(o.user_argument, "admin");
  ASSERT_EQ(o.open.size(), 2);
  EXPECT_EQ(o.open[0].name, "ism");
  EXPECT_EQ(o.open[0].argument, "");
  EXPECT_EQ(o.open[1].name, "view_kls");
  EXPECT_EQ(o.open[1].argument, "V_NJUR");
  EXPECT_EQ(o.extra.value("base"), "2");
  EXPECT_EQ(o.extra.value("section"), "3");
  EXPECT_FALSE(o.yes);

  // --yes takes no value: the user name after it stays the user.
  const auto yes = parse_application_options({"--yes", "ADMIN", "--screenshot", "a.png"}, "ism");
  // If --yes took a value as --base does, ADMIN would land in extra and no user would be left.
  EXPECT_TRUE(yes.yes);
  EXPECT_EQ(yes.user_argument, "ADMIN");
  EXPECT_FALSE(yes.extra.contains("yes"));
}

TEST(ApplicationOptionsTest, Errors) {
  // The first call lacks the value --open needs; the second gives two user names where one is
  // accepted.
  EXPECT_FALSE(parse_application_options({"--open"}, "ism").error.isEmpty());
  EXPECT_FALSE(parse_application_options({"ivanov", "petrov"}, "ism").error.isEmpty());
}

}  // namespace
}  // namespace ism
