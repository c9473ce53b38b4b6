/*
 * Checks path lookup that ignores letter case, joining of padded settings, and the choice of the
 * installation root. The fixture builds a small tree with names in upper, lower and mixed case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Paths.h"

namespace ism {
namespace {

// Creates missing parent directories first, since opening a file does not. A failed assertion
// leaves only this helper, not the SetUp that called it.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    root_ = tmp_.path();
    touch(root_ + "/VESSEL/HEAD.DBF");
    touch(root_ + "/new_year/userdocs.dbf");
    QDir().mkpath(root_ + "/Empty/Sub");
  }
  QTemporaryDir tmp_;
  QString root_;
};

TEST_F(PathsTest, FindsExistingNamesWithoutRegardToCase) {
  struct Case {
    const char* asked;
    const char* found;  // nullptr: nothing matches
  } cases[] = {
      {"/VESSEL/HEAD.DBF", "/VESSEL/HEAD.DBF"},
      {"/vessel/head.dbf", "/VESSEL/HEAD.DBF"},
      {"/Vessel/Head.Dbf", "/VESSEL/HEAD.DBF"},
      {"/NEW_YEAR/USERDOCS.DBF", "/new_year/userdocs.dbf"},
      {"/new_year/", "/new_year/"},
      {"/vessel/head.cdx", nullptr},
      {"/nothere/head.dbf", nullptr},
      {"/VESSEL/HEAD.DBF ", nullptr},  // a trailing blank is part of the name
  };
  for (const Case& c : cases) {
    // The result must carry the spelling on disk, because that is the name a case-sensitive file
    // system will open.
    const auto found = find_path(root_ + c.asked);
    if (c.found) {
      ASSERT_TRUE(found.has_value()) << c.asked;
      EXPECT_EQ(*found, root_ + c.found) << c.asked;
    } else {
      EXPECT_FALSE(found.has_value()) << c.asked;
    }
  }
  EXPECT_TRUE(file_exists(root_ + "/vessel/head.dbf"));
  EXPECT_FALSE(dir_exists(root_ + "/vessel/head.dbf"));
  EXPECT_TRUE(dir_exists(root_ + "/EMPTY"));
  // When the last name does not exist the path comes back exactly as asked, so vessel is not
  // corrected to VESSEL here.
  EXPECT_EQ(resolve_path(root_ + "/vessel/NEW.DBF"), root_ + "/vessel/NEW.DBF");
}

TEST_F(PathsTest, DirectoryCountsAsPresentOnlyWithFiles) {
  EXPECT_TRUE(dir_has_files(root_ + "/vessel"));
  EXPECT_FALSE(dir_has_files(root_ + "/empty"));  // a subdirectory is not a file
  EXPECT_FALSE(dir_has_files(root_ + "/missing"));
  EXPECT_FALSE(dir_has_files(root_ + "/VESSEL/HEAD.DBF"));
}

TEST(JoinPath, JoinsPaddedSettingsWithOneSeparator) {
  // Settings may come padded with blanks; those are dropped before the separator is added, and an
  // all-blank base adds none.
  EXPECT_EQ(join_path("/ism    ", "TMP"), "/ism/TMP");
  EXPECT_EQ(join_path("/ism/", "TMP"), "/ism/TMP");
  EXPECT_EQ(join_path("/ism", "/TMP"), "/ism/TMP");
  EXPECT_EQ(join_path("/ism/", "/TMP"), "/ism/TMP");
  EXPECT_EQ(join_path("   ", "TMP"), "TMP");
  EXPECT_EQ(join_path("/ism", ""), "/ism");
}

TEST(DefaultInstallationRoot, FollowsIsmHomeThenDataHome) {
  // The variable belongs to the whole process, so its value is kept and put back for later tests.
  const QByteArray saved = qgetenv("ISM_HOME");
  qputenv("ISM_HOME", "/srv/ism/");
  EXPECT_EQ(default_installation_root(), "/srv/ism");
  qunsetenv("ISM_HOME");
  EXPECT_TRUE(default_installation_root().endsWith("/ism"));
  if (!saved.isEmpty()) qputenv("ISM_HOME", saved);
}

}  // namespace
}  // namespace ism
