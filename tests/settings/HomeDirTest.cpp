/*
 * Checks how choose_home_dir turns the path pattern in homedir.txt into a user's directory, and
 * when it settles for the system home instead. The fixture gives each test a temporary tree of its
 * own. Files and pattern must be laid out before the call, because the choice depends on what is
 * on disk at that moment.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestFiles.h"
#include "platform/Paths.h"
#include "settings/HomeDir.h"

namespace ism {
namespace {

using test::write_file;

class HomeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    g_.SPR_soft = tmp_.path() + "/soft";
    g_.user_name = "IVANOV";
    g_.comp_name = "RADA";
    QDir().mkpath(g_.SPR_soft);
    // The trailing slash matches HomeDir::dir, which the tests compare as a plain string.
    fallback_ = home_directory() + "/";
  }
  void pattern(const QByteArray& bytes) { write_file(g_.SPR_soft + "/homedir.txt", bytes); }

  QTemporaryDir tmp_;
  Globals g_;
  QString fallback_;
};

TEST_F(HomeDirTest, PatternRules) {
  const QByteArray home = (tmp_.path() + "/home/{USER}").toUtf8();
  // The user is IVANOV but the directory is ivanov, so the result must carry the spelling found on
  // disk.
  const QString ivanov = tmp_.path() + "/home/ivanov/";
  struct Case {
    const char* what;
    QByteArray pattern;      // empty: no homedir.txt
    const char* file_there;  // a file created in home/ivanov first, or nullptr
    QString expected;
  } cases[] = {
      {"directory with a file", home, "notes.txt", ivanov},
      {"directory with the memory file", home, "korv_RAD.mem", ivanov},
      {"empty directory", home, nullptr, fallback_},
      {"line break is part of the path", home + "\r\n", "notes.txt", fallback_},
      {"trailing blank is part of the path", home + " ", "notes.txt", fallback_},
      {"no homedir.txt", QByteArray(), "notes.txt", fallback_},
      {"empty homedir.txt", "", "notes.txt", fallback_},
  };
  for (const Case& c : cases) {
    // Without a fresh tree, notes.txt from an earlier case would fill the directory that has to be
    // empty.
    QDir(tmp_.path() + "/home").removeRecursively();
    QDir().mkpath(tmp_.path() + "/home/ivanov");
    if (c.file_there) write_file(tmp_.path() + "/home/ivanov/" + c.file_there, "x");
    QFile::remove(g_.SPR_soft + "/homedir.txt");
    // QByteArray() is null and leaves no homedir.txt, while "" is empty but not null and writes a
    // file of zero bytes.
    if (!c.pattern.isNull()) pattern(c.pattern);
    const HomeDir h = choose_home_dir(g_);
    EXPECT_EQ(h.dir, c.expected) << c.what;
    EXPECT_EQ(h.home_mem, c.expected + "korv_RAD.mem") << c.what;
  }
}

TEST_F(HomeDirTest, PatternIsReadAsCodePage866) {
  QDir().mkpath(tmp_.path() + "/дом/IVANOV");
  write_file(tmp_.path() + "/дом/IVANOV/x", "x");
  pattern(tmp_.path().toUtf8() + "/\xA4\xAE\xAC/{USER}");  // "дом" in code page 866
  EXPECT_EQ(choose_home_dir(g_).dir, tmp_.path() + "/дом/IVANOV/");
}

TEST_F(HomeDirTest, KorvaldUsersNeverReadThePattern) {
  // The directory exists and holds a file, so only the user name can cause the fallback.
  write_file(tmp_.path() + "/home/KORVALD1/x", "x");
  pattern((tmp_.path() + "/home/{USER}").toUtf8());
  g_.user_name = "KORVALD1";
  EXPECT_EQ(choose_home_dir(g_).dir, fallback_);
}

TEST_F(HomeDirTest, ResourceTemplateIsCopiedWhenMissing) {
  const QString home = tmp_.path() + "/home/IVANOV";
  write_file(home + "/x", "x");
  pattern((tmp_.path() + "/home/{USER}").toUtf8());
  EXPECT_EQ(choose_home_dir(g_).resource_store, "");  // no template: no store

  write_file(g_.SPR_soft + "/korv_res.dbf", "dbf");
  write_file(g_.SPR_soft + "/korv_res.fpt", "fpt");
  const HomeDir h = choose_home_dir(g_);
  EXPECT_EQ(h.resource_store, home + "/korv_RAD.dbf");
  EXPECT_EQ(test::read_file(home + "/korv_RAD.fpt"), "fpt");

  write_file(home + "/korv_RAD.dbf", "mine");  // both present: kept as they are
  // The template holds "dbf", so a second copy would show up here as a lost "mine".
  choose_home_dir(g_);
  EXPECT_EQ(test::read_file(home + "/korv_RAD.dbf"), "mine");
}

}  // namespace
}  // namespace ism
