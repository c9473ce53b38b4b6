/*
 * Checks what happens at the start and the end of the program: the user name taken from the
 * arguments, the reset of the globals, the search for the data directory, the question before
 * quitting and the help file. The directory comes from the MAINDIR line of reservat.ini, which
 * counts only when ism.ini lies beside it. The tests write these files into temporary directories
 * and compare the path that comes back.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/Startup.h"
#include "settings/TestFiles.h"

namespace ism {
namespace {

using test::write_file;

// The cut counts characters and not bytes: "ivanov-petrov" becomes "IVANOV-P", and the Cyrillic
// name also keeps eight letters. A blank argument gives RADA.
TEST(StartupUserName, TrimmedUpperCasedCutToEight) {
  struct Case {
    const char* argument;
    const char* user;
  } cases[] = {
      {"", "RADA"},           {"   ", "RADA"},          {"ivanov-petrov", "IVANOV-P"},
      {"  smith  ", "SMITH"}, {"ABCDEFGH", "ABCDEFGH"}, {"иванов-петров", "ИВАНОВ-П"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(startup_user_name(QString::fromUtf8(c.argument)), QString::fromUtf8(c.user))
        << c.argument;
}

TEST(StartupGlobals, SetsTheStartValues) {
  Globals g;
  // Values left over from before, to show that the call clears them and doesn't merely leave empty
  // fields empty.
  g.user_code = "XXXX";
  g.user_rht = 7;
  g.korv_editlibr = "YES";
  startup_globals(g, {}, "/nonexistent-launch-dir");
  EXPECT_EQ(g.user_name, "RADA");
  EXPECT_EQ(g.comp_name, "RADA");
  EXPECT_EQ(g.user_code, "");
  EXPECT_EQ(g.user_rht, 0);
  EXPECT_EQ(g.korv_startdir, "");
  EXPECT_EQ(g.korv_editlibr, "");
  // The user name comes from the first argument; the second does not change it.
  startup_globals(g, {"ivanov-petrov", "extra"}, "/nonexistent-launch-dir");
  EXPECT_EQ(g.user_name, "IVANOV-P");
}

// One directory stands for the place the program is launched from and holds the ini files; the
// other holds the directories that MAINDIR names.
class StartDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(launch_.isValid() && data_.isValid());
    // A single file makes Data acceptable, while Empty exists but has none, which is a case of its
    // own below.
    write_file(data_.path() + "/Data/rada.mem", "x");
    QDir().mkpath(data_.path() + "/Empty");
  }
  // Writes reservat.ini anew on each call, so one test can go through many cases. An ism.ini once
  // written stays until the end of the test.
  QString read(const QByteArray& reservat, bool with_ism_ini = true) {
    if (with_ism_ini) write_file(launch_.path() + "/ism.ini", "");
    write_file(launch_.path() + "/reservat.ini", reservat);
    return read_start_directory(launch_.path());
  }
  QByteArray line(const QString& dir) { return ("MAINDIR = " + dir + "\r\n").toUtf8(); }
  QTemporaryDir launch_, data_;
};

TEST_F(StartDirectoryTest, MaindirRules) {
  const QString data = data_.path() + "/Data";
  // A directory that is found comes back in its spelling on disk and with exactly one slash at the
  // end, whether or not the line had one.
  const QString found = data + "/";
  struct Case {
    const char* what;
    QByteArray reservat;
    QString expected;
  } cases[] = {
      {"directory with a file", line(data), found},
      {"upper-cased name still found", line(data.toUpper()), found},
      {"trailing separator kept single", line(data + "/"), found},
      {"indented key is not a MAINDIR line", ("  maindir=   " + data + "   \n").toUtf8(),
       QString()},
      {"lower-case key", ("maindir=" + data + "\n").toUtf8(), found},
      {"directory without files", line(data_.path() + "/Empty"), QString()},
      {"missing directory", line(data_.path() + "/Nothing"), QString()},
      {"nothing after the =", "MAINDIR =   \n", QString()},
      {"no = on the line", ("MAINDIR " + data + "\n").toUtf8(), QString()},
      {"last line wins", line(data) + line(data_.path() + "/Empty"), QString()},
      {"last line wins, good one last", line(data_.path() + "/Empty") + line(data), found},
      {"other lines ignored", "[START]\nOTHER=1\n" + line(data) + "X=2", found},
      {"empty file", "", QString()},
      {"garbage", QByteArray("\0\xff\xfe=\n=\n", 8), QString()},
  };
  // The last MAINDIR line decides even when it is no good: a usable directory followed by Empty
  // gives nothing, with no return to the earlier line. The garbage case passes its length because
  // its first byte is zero and would otherwise end the string.
  for (const Case& c : cases) EXPECT_EQ(read(c.reservat), c.expected) << c.what;
}

// reservat.ini edited on Windows is in the ANSI page 1251 (or the DOS page 866 from older
// tools); a Cyrillic directory name must come out right in each, and in UTF-8.
TEST_F(StartDirectoryTest, CyrillicDirectoryInWindowsCodePages) {
  const QString data = data_.path() + QStringLiteral("/Данные");
  write_file(data + "/rada.mem", "x");
  const QByteArray prefix = data_.path().toUtf8() + "/";
  const QByteArray cp1251 = "\xC4\xE0\xED\xED\xFB\xE5";  // "Данные"
  const QByteArray cp866 = "\x84\xA0\xAD\xAD\xEB\xA5";
  const QByteArray utf8 = QStringLiteral("Данные").toUtf8();
  // Only the bytes of the name differ between the files. The last one also begins with a UTF-8
  // byte order mark, which must not hide the key.
  for (const QByteArray& file :
       {"MAINDIR=" + prefix + cp1251 + "\r\n", "MAINDIR=" + prefix + cp866 + "\r\n",
        "MAINDIR=" + prefix + utf8 + "\n", "\xEF\xBB\xBFMAINDIR=" + prefix + utf8 + "\n"})
    EXPECT_EQ(read(file), data + "/") << file.toHex().constData();
}

TEST_F(StartDirectoryTest, IgnoredWithoutIsmIni) {
  // The same line gives a directory in the tests above, so only the missing ism.ini can be the
  // reason here.
  EXPECT_EQ(read(line(data_.path() + "/Data"), false), "");
}

TEST_F(StartDirectoryTest, IsmIniAloneGivesNoDirectory) {
  // The names are in capitals here, so both files have to be found whatever their case.
  write_file(launch_.path() + "/ISM.INI", "");
  EXPECT_EQ(read_start_directory(launch_.path()), "");
  write_file(launch_.path() + "/RESERVAT.INI", line(data_.path() + "/Data"));
  EXPECT_EQ(read_start_directory(launch_.path()), data_.path() + "/Data/");
}

}  // namespace
}  // namespace ism

#include "app/StartupShutdown.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

TEST(Shutdown, QuestionAndWindowOrder) {
  Globals g;
  g.prg_name = "ISM NORD";
  for (Button answer : {Button::Yes, Button::No}) {
    // A new prompter for each answer keeps the count of shown questions at one.
    ScriptedPrompter p;
    p.answer(answer);
    EXPECT_EQ(confirm_quit(g, p), answer == Button::Yes);
    ASSERT_EQ(p.shown().size(), 1);
    EXPECT_EQ(p.shown()[0].text, "Do You Want To Quit ?");
    EXPECT_EQ(p.shown()[0].icon, Icon::Question);
    EXPECT_EQ(p.shown()[0].title, "ISM NORD");
  }
  EXPECT_EQ(korv_exit_windows(), (QStringList{"ISM", "PDFLIST", "ANALYS", "NON_CONF"}));
}

TEST(Help, FileInTheHelpDirectoryOfProgramFiles) {
  QTemporaryDir dir;
  Globals g;
  // The stored path is padded with spaces, which have to go before the help directory is appended.
  g.SPR_soft = dir.path() + "   ";
  EXPECT_EQ(help_file(g), "");
  // The program to start exists, so the refusal comes from the missing help file alone.
  EXPECT_FALSE(helpcall(g, "/bin/true"));  // missing: nothing happens
  test::write_file(dir.path() + "/help/ISM.CHM", "x");
  EXPECT_EQ(help_file(g), dir.path() + "/help/ISM.CHM");
  EXPECT_TRUE(helpcall(g, "/bin/true"));
}

}  // namespace
}  // namespace ism
