// The mail centre's lists and moves on real package files: order by the parsed creation date,
// the filter on the sender, the archive's prefixes there and back, volume sets moving and
// deleting together.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/MailCentre.h"
#include "exchange/Package.h"
#include "exchange/PackageDescription.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// Builds a package from placeholder bytes, which is enough because these tests read the
// description and never unpack. The file is first written as .RAR: "X.PART1.ISM" starts as
// "X.PART1.RAR" and is then sealed. Returns the path given by seal_package.
QString make_package(const QString& dir, const QString& name, const QString& when, bool office) {
  const QString rar =
      QDir(dir).filePath(QString(name).replace(QLatin1String(".ISM"), QLatin1String(".RAR")));
  QFile f(rar);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("archive bytes");
  // Closed before sealing, so that the bytes are on disk when the description is added.
  f.close();
  PackageDescription d;
  d.vessel = QStringLiteral("НОРД");
  // The side decides how the sender is listed: "Head Office НОРД" or "Branch НОРД".
  d.side = office ? kSideOffice : kSideBranch;
  d.addressee = QStringLiteral("Master");
  d.content = outgoing_mail_content(2);
  d.date_time = when;
  d.comment = QStringLiteral("c");
  return seal_package(rar, make_package_description(d));
}

// The incoming and export folders are made here, but the archive folder is not, so the first move
// has to manage without it.
class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    g_.dir_mail_in = dir_.filePath("IMPORT");
    g_.dir_export = dir_.filePath("EXPORT");
    g_.dir_mail_archives = dir_.filePath("ARCHIVES");
    for (const QString& d : {g_.dir_mail_in, g_.dir_export}) QDir().mkpath(d);
  }
  QTemporaryDir dir_;
  Globals g_;
  ScriptedPrompter prompter_;
};

TEST_F(Mail, ListsNewestFirstByTheParsedDateAndFiltersOnTheSender) {
  // As text "09.01.2027" sorts before "31.12.2026"; as dates it is newer.
  make_package(g_.dir_mail_in, "НОРД_31_12_2026_10_00.ISM", "31.12.2026 10:00", false);
  make_package(g_.dir_mail_in, "НОРД_09_01_2027_08_00.ISM", "09.01.2027 08:00", true);
  make_package(g_.dir_mail_in, "НОРД_01_02_2026_08_00.ISM", "01.02.2026 08:00", false);
  // Has the package extension but no description, so it must be left out: four files lie in the
  // folder and three rows are expected.
  QFile junk(QDir(g_.dir_mail_in).filePath("junk.ism"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no trailer here at all, not a package");
  junk.close();
  const auto rows = mail_rows(g_.dir_mail_in, MailList::Incoming);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].date, QStringLiteral("09.01.2027 08:00"));
  EXPECT_EQ(rows[1].date, QStringLiteral("31.12.2026 10:00"));
  EXPECT_EQ(rows[2].date, QStringLiteral("01.02.2026 08:00"));
  EXPECT_EQ(rows[0].from, QStringLiteral("Head Office НОРД"));
  EXPECT_EQ(rows[1].from, QStringLiteral("Branch НОРД"));
  EXPECT_EQ(rows[1].content, QStringLiteral(" 2 докум."));
  // The filter has blanks around it and a small first letter, yet has to match "Head Office НОРД":
  // it is trimmed and ignores case.
  const auto office = mail_rows(g_.dir_mail_in, MailList::Incoming, QStringLiteral(" office "));
  ASSERT_EQ(office.size(), 1u);
  EXPECT_EQ(office[0].date, QStringLiteral("09.01.2027 08:00"));
}

TEST_F(Mail, MovesIntoTheArchiveOfItsYearWithAPrefixAndBack) {
  make_package(g_.dir_export, "НОРД_31_12_2026_10_00.ISM", "31.12.2026 10:00", false);
  // The move asks for confirmation inside mail_move, so the answer is queued first.
  prompter_.answer(Button::Yes);
  auto row = mail_rows(g_.dir_export, MailList::Sent).at(0);
  ExchangeResult r = mail_move(g_, prompter_, row, MailList::Sent);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(prompter_.dialogs().last(), QStringLiteral("Переместить в архив 31.12.2026 10:00?"));
  const QString archive = mail_list_dir(g_, MailList::Archive, 2026);
  EXPECT_TRUE(QFile::exists(QDir(archive).filePath("OНОРД_31_12_2026_10_00.ISM")));
  const auto archived = mail_rows(archive, MailList::Archive);
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(archived[0].content, QStringLiteral(" <OUT> 2 докум."));
  prompter_.answer(Button::Yes);
  r = mail_move(g_, prompter_, archived[0], MailList::Archive);
  ASSERT_TRUE(r.ok);
  // On the way back the O sends the package to the export folder and is taken off, so the old name
  // returns.
  EXPECT_TRUE(QFile::exists(QDir(g_.dir_export).filePath("НОРД_31_12_2026_10_00.ISM")));
  EXPECT_TRUE(QDir(archive).entryList(QDir::Files).isEmpty());
}

TEST_F(Mail, AVolumeSetMovesAndIsDeletedTogether) {
  const QString first =
      make_package(g_.dir_mail_in, "НОРД_01_03_2026_10_00.PART1.ISM", "01.03.2026 10:00", false);
  ASSERT_FALSE(first.isEmpty());
  // The further volumes are empty .RAR files without a description. They can be tied to the first
  // one by name alone, and they give no rows of their own.
  for (const char* v : {"НОРД_01_03_2026_10_00.PART2.RAR", "НОРД_01_03_2026_10_00.PART3.RAR"}) {
    QFile f(QDir(g_.dir_mail_in).filePath(v));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto row = mail_rows(g_.dir_mail_in, MailList::Incoming).at(0);
  EXPECT_TRUE(
      mail_locations(g_, row).startsWith(QStringLiteral("Файлы Сообщения 01.03.2026 10:00:")));
  prompter_.answer(Button::Yes);
  ASSERT_TRUE(mail_move(g_, prompter_, row, MailList::Incoming).ok);
  const QString archive = mail_list_dir(g_, MailList::Archive, 2026);
  EXPECT_EQ(QDir(archive).entryList(QDir::Files).size(), 3);
  EXPECT_TRUE(QDir(g_.dir_mail_in).entryList(QDir::Files).isEmpty());
  // The row is read again from the archive because the old one describes the package where it lay
  // before the move.
  row = mail_rows(archive, MailList::Archive).at(0);
  EXPECT_EQ(row.content, QStringLiteral(" <IN> 2 докум."));
  prompter_.answer(Button::Yes);
  ASSERT_TRUE(mail_delete(prompter_, row).ok);
  EXPECT_TRUE(QDir(archive).entryList(QDir::Files).isEmpty());
}

// A plain rename cannot cross file systems, so this move has to copy. The size check would show a
// copy cut short, and the ".part-copy" check a temporary file left behind.
TEST(MailMove, CrossesFileSystemsAsACopyThenRemovesTheSource) {
  // /dev/shm is a memory file system on Linux; the temporary directory lies on the disk.
  QTemporaryDir shm(QStringLiteral("/dev/shm/ism-mail-XXXXXX"));
  QTemporaryDir disk;
  if (!shm.isValid()) GTEST_SKIP() << "no /dev/shm";
  const QString from = shm.filePath("P.ISM");
  QFile f(from);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(300000, 'p'));
  f.close();
  const QString to = disk.filePath("IP.ISM");
  ASSERT_TRUE(move_file(from, to));
  EXPECT_FALSE(QFile::exists(from));
  EXPECT_EQ(QFileInfo(to).size(), 300000);
  EXPECT_FALSE(QFile::exists(to + ".part-copy"));
  // A file already there is never overwritten by a move.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("new");
  f.close();
  // The refused move keeps both files: the 3-byte source is still there and the target still has
  // its 300000 bytes.
  EXPECT_FALSE(move_file(from, to));
  EXPECT_TRUE(QFile::exists(from));
  EXPECT_EQ(QFileInfo(to).size(), 300000);
}

}  // namespace
}  // namespace ism
