// The printed lists and the journal on the demo installation, made headless by ism-admin as a
// script makes them and read back from the PDF: the list of templates, the mail and documents
// journal under a month filter, the user journal of a user and period, and the journal as the
// record of what the tool did under --user.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/JournalView.h"
#include "app/LoginUserList.h"
#include "data/UserJournal.h"
#include "documents/OperativeSide.h"
#include "documents/OperativeVessels.h"
#include "installation/InitPublic.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "reports/ui/ReportPdfText.h"
#include "settings/SettingsFile.h"

namespace ism {
namespace {

// The headless document test below uses another vessel, because it compares a whole journal and
// this vessel's journal also gets rows from other tests.
const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

// The status stays -1 for a run that did not finish in time or crashed, so it can't be mistaken
// for an exit code of the tool, such as the 1 of a refused command.
struct AdminRun {
  int status = -1;
  QString out, err;
};

// Runs the tool in its own process and waits up to five minutes. On a timeout the result keeps its
// status of -1 and empty texts, which fails the callers' checks. The arguments go as a list
// without a shell, so a vessel name with a space in it stays one argument.
AdminRun admin(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"), args);
  AdminRun r;
  if (!p.waitForFinished(300000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  // Qt's own QStandardPaths warnings depend on the machine. They are cut out because one test
  // compares the whole error text for equality.
  r.err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
  return r;
}

// The page of each picture of a PDF, as pdfimages lists them.
QList<int> images_by_page(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  p.waitForFinished(30000);
  QList<int> pages;
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
  // The listing begins with a line of column names and a ruler, which mid(2) drops. The columns
  // are padded with spaces, so simplified() has to come before taking field 0, the page number.
  for (const QString& line : lines.mid(2)) {
    bool ok = false;
    const int page = line.simplified().section(u' ', 0, 0).toInt(&ok);
    // The empty piece after the last newline does not convert and is passed over. Without any
    // output the result is an empty list, which fails the comparison in the tests.
    if (ok) pages << page;
  }
  return pages;
}

// The demo installation is made once and shared, so rows and settings that one test writes to it
// are still there for the next. The globals, the clock and the environment are new for each test.
class PrintReportsTest : public ::testing::Test {
 protected:
  // The outcome is only kept here. SetUp() asserts it, so each test reports the tool's error text
  // when the installation could not be made.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    made_ = admin({QStringLiteral("create-installation"), root_, QStringLiteral("--demo")});
  }
  // Deleting the object also removes the directory, with the installation and all PDFs in it.
  static void TearDownTestSuite() { delete dir_; }

  void SetUp() override {
    ASSERT_EQ(made_.status, 0) << made_.err.toStdString();
    ASSERT_TRUE(read_settings_file(join_path(root_, QStringLiteral("rada.mem")), g_).file_found);
    // Comes after the settings are read, since it works on the globals they fill.
    init_public(g_, prompter_, clock_);
  }

  // All PDFs share one directory, so each test needs its own file names. The name x.pdf is used
  // for runs that are expected to fail.
  QString pdf(const char* name) const { return dir_->filePath(QLatin1String(name)); }
  // Runs ism-admin on the demo; the PDF's text, or the failure in the test's output.
  QString report(const QStringList& args, const char* file) {
    QStringList all{QStringLiteral("--installation"), root_};
    all << args << QStringLiteral("--pdf") << pdf(file);
    const AdminRun r = admin(all);
    // An EXPECT, because an ASSERT can't be used in a function that returns a value. After a
    // failure the text is still read, and the caller's checks go on.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return test::pdf_text(pdf(file));
  }
  // Gives the code stored for a login name in the user table, or an empty string for an unknown
  // name.
  QString user_code(const char* name) {
    bool ok = false;
    auto u = TableUserList(g_.SPR_klas).find(QLatin1String(name), ok);
    return u ? u->us_code : QString();
  }

  static QTemporaryDir* dir_;
  static QString root_;
  static AdminRun made_;
  Globals g_;
  Workspace ws_;
  ScriptedPrompter prompter_;
  // Starts at the real time, which is in the same year that the tests take from
  // QDate::currentDate() and pass to the tool.
  FixedClock clock_{QDateTime::currentDateTime()};
  Pause pause_;
  // Members are initialised in the order of declaration, so this one has to stay below those it is
  // built from.
  DataEnv env_{g_, ws_, prompter_, clock_, pause_, nullptr};
};

QTemporaryDir* PrintReportsTest::dir_ = nullptr;
QString PrintReportsTest::root_;
AdminRun PrintReportsTest::made_;

TEST_F(PrintReportsTest, TheListOfTemplatesShowsTheFormsWithTheirRulesAndFolders) {
  const QString text = report({"report", "PROJECT", "--base", "5"}, "project5.pdf");
  for (const char* expected :
       {"Список шаблонов", "Vessel", "V1 SOLAS-Руководство по Обучению и Тренировкам",
        "Программа обучения", "Тренировка по спуску спасательной шлюпки", "Ежемесячно", "Капитаном",
        "Страница 1 из"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_FALSE(text.contains(QStringLiteral("SMS Documents")));  // base 1 is not asked for
  // Landscape A4: 842 x 595 points.
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf("project5.pdf")});
  info.waitForFinished(30000);
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("(A4)")));

  // Without --base the list covers both bases, so the caption that was absent above has to appear
  // now.
  const QString all = report({"report", "PROJECT"}, "project.pdf");
  for (const char* base : {"SMS Documents", "Vessel"})
    EXPECT_TRUE(all.contains(QLatin1String(base))) << base;
  // Calls admin() directly, because report() counts a status other than 0 as a failure.
  const AdminRun bad = admin({QStringLiteral("--installation"), root_, QStringLiteral("report"),
                              QStringLiteral("PROJECT"), QStringLiteral("--section"),
                              QStringLiteral("2"), QStringLiteral("--pdf"), pdf("x.pdf")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("--section needs --base"))) << bad.err.toStdString();
}

TEST_F(PrintReportsTest, TheMarchJournalCountsWhatTheTreeShowsForMarch) {
  const int year = QDate::currentDate().year();
  // The expected caption comes from the tree opened in this process. The printed count is compared
  // with what the tree shows and not with a number written into the test.
  OperativeSide side(env_);
  side.open();
  side.storclas(kVessel);
  side.change_year(year, true);
  // Entry 1 stands for the whole year, as the second reading below uses it, so the months are
  // shifted by one and March is entry 4.
  side.set_month_entry(3 + 1);
  // The caption is copied into a string before the filter changes, since the same row then shows
  // another count.
  const QString root_caption = side.model().index_of_key(QStringLiteral("1_")).data().toString();
  ASSERT_TRUE(root_caption.endsWith(QStringLiteral(" Docs)"))) << root_caption.toStdString();
  side.set_month_entry(1);
  const QString all_caption = side.model().index_of_key(QStringLiteral("1_")).data().toString();
  ASSERT_NE(root_caption, all_caption);  // the demo's year has documents outside March

  const QString text = report(
      {"report", "USERDOCS", "--vessel", kVessel, "--year", QString::number(year), "--month", "3"},
      "userdocs.pdf");
  EXPECT_TRUE(text.contains(root_caption)) << text.left(400).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("[ %1 ] %2").arg(kVessel).arg(year)));
  // A group without a message in the month is still printed, with a count of 0.
  EXPECT_TRUE(text.contains(QStringLiteral("ВХОДЯЩАЯ ПОЧТА (0 Msg)")));
  // Shows that the filter reached the count. This can hold together with the check for the March
  // caption only because the two captions were asserted to differ.
  EXPECT_FALSE(text.contains(all_caption));

  const AdminRun unknown = admin({QStringLiteral("--installation"), root_, QStringLiteral("report"),
                                  QStringLiteral("USERDOCS"), QStringLiteral("--vessel"),
                                  QStringLiteral("НЕТ ТАКОГО"), QStringLiteral("--year"),
                                  QString::number(year), QStringLiteral("--pdf"), pdf("x.pdf")});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(unknown.err.contains(QStringLiteral("vessel НЕТ ТАКОГО not found")))
      << unknown.err.toStdString();
}

TEST_F(PrintReportsTest, TheUserJournalPrintsTheChosenUsersRowsOfThePeriod) {
  const int year = QDate::currentDate().year();
  const QString branch = vessel_branch(env_, kVessel);
  ASSERT_FALSE(branch.isEmpty());
  // The rows are chosen so that each filter has something to drop: the first fits both user and
  // period, the second has the wrong user, and the third has the right user but the wrong month.
  struct Entry {
    const char* user;
    int month, day;
    const char* text;
  } entries[] = {{"DPA", 3, 5, "Edit Document Акт проверки"},
                 {"MASTER", 3, 6, "Delete Document Чек-лист"},
                 {"DPA", 4, 10, "Move Document Отчёт -> Архив"}};
  for (const Entry& e : entries) {
    // TO_JOUR is given neither user nor time. It takes them from the globals and the clock, so
    // both are set before each call.
    g_.user_code = user_code(e.user);
    ASSERT_FALSE(g_.user_code.isEmpty()) << e.user;
    clock_.set(QDateTime(QDate(year, e.month, e.day), QTime(9, 30)));
    TO_JOUR(env_, QString::fromUtf8(e.text), branch);
  }
  ASSERT_FALSE(g_.jour_fault_shown);

  const QString y = QString::number(year);
  // The tool is another process and finds the rows in the installation on disk, where the loop
  // above has put them.
  const QString text =
      report({"report", "Journal", "--vessel", kVessel, "--year", y, "--user", "DPA", "--from",
              y + QStringLiteral("-03-01"), "--to", y + QStringLiteral("-03-31")},
             "journal.pdf");
  // The period is made of whole days. The end date counts up to 23:59:59, so a row from the
  // afternoon of 31 March would still be in it.
  EXPECT_TRUE(
      text.contains(QStringLiteral("Журнал от 01.03.%1 00:00:00 до 31.03.%1 23:59:59").arg(year)));
  EXPECT_TRUE(text.contains(QStringLiteral("Edit Document Акт проверки")));
  EXPECT_TRUE(text.contains(QStringLiteral("05.03.%1 09:30:00").arg(year)));
  EXPECT_FALSE(text.contains(QStringLiteral("Чек-лист")));  // another user
  EXPECT_FALSE(text.contains(QStringLiteral("Архив")));     // April
  EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из 1")));

  // The viewer's own default: the current user from 1 January to today, here MASTER's row.
  g_.user_code = user_code("MASTER");
  g_.cur_year = branch;
  // On the last day of the year the default period covers all three rows, so only the user filter
  // narrows them to one.
  clock_.set(QDateTime(QDate(year, 12, 31), QTime(12, 0)));
  JournalView view(env_);
  view.open();
  ASSERT_EQ(view.rows().size(), 1u);
  EXPECT_EQ(view.rows()[0].text, QStringLiteral("Delete Document Чек-лист"));
  EXPECT_EQ(view.from(), QDate(year, 1, 1));
  EXPECT_EQ(view.to(), QDate(year, 12, 31));
  view.set_from(QDate(year, 6, 1));  // ignored while the period is off
  EXPECT_EQ(view.rows().size(), 1u);
  // From here the dates count. With no user chosen, 6 March to 10 April takes in MASTER's row on
  // the first day and DPA's on the last, so both ends are inclusive; DPA's row of 5 March is left
  // out, which gives two.
  view.set_period(true);
  view.set_user({});
  view.set_from(QDate(year, 3, 6));
  view.set_to(QDate(year, 4, 10));
  EXPECT_EQ(view.rows().size(), 2u);
  // Row 1 is the second one, of 10 April. The zag column of the printed rows carries the user's
  // login name.
  EXPECT_EQ(view.report_rows().row(1).value(QStringLiteral("zag")), QStringLiteral("DPA"));
}

TEST_F(PrintReportsTest, TheToolRecordsAsItsUserAndRefusesAnUnknownOne) {
  const AdminRun as_editor =
      admin({QStringLiteral("--installation"), root_, QStringLiteral("--user"),
             QStringLiteral("EDITOR"), QStringLiteral("journal"), QStringLiteral("--vessel"),
             kVessel, QStringLiteral("--add"), QStringLiteral("Import КАПИТАН ВОРОНИН.ISM")});
  ASSERT_EQ(as_editor.status, 0) << as_editor.err.toStdString();
  // Without --user the tool records as ADMIN, as the listing below shows.
  const AdminRun as_admin = admin({QStringLiteral("--installation"), root_,
                                   QStringLiteral("journal"), QStringLiteral("--vessel"), kVessel,
                                   QStringLiteral("--add"), QStringLiteral("Clear Incoming")});
  ASSERT_EQ(as_admin.status, 0) << as_admin.err.toStdString();
  // Without --add the same command prints the journal.
  const AdminRun listed = admin({QStringLiteral("--installation"), root_, QStringLiteral("journal"),
                                 QStringLiteral("--vessel"), kVessel});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  // The tabs and the newline hold the user and the text to whole fields. The test looks for single
  // rows, because this vessel's journal may hold rows of other tests too.
  EXPECT_TRUE(listed.out.contains(QStringLiteral("\tEDITOR\tImport КАПИТАН ВОРОНИН.ISM\n")))
      << listed.out.toStdString();
  EXPECT_TRUE(listed.out.contains(QStringLiteral("\tADMIN\tClear Incoming\n")))
      << listed.out.toStdString();

  const AdminRun nobody = admin({QStringLiteral("--installation"), root_, QStringLiteral("--user"),
                                 QStringLiteral("NOBODY"), QStringLiteral("journal"),
                                 QStringLiteral("--add"), QStringLiteral("x")});
  EXPECT_EQ(nobody.status, 1);
  // Equality works here because admin() has already removed the Qt warnings.
  EXPECT_EQ(nobody.err.trimmed(), QStringLiteral("ism-admin: user NOBODY not found"));
}

TEST_F(PrintReportsTest, TheHeadlessDocumentCommandsLeaveOneRowEachAndNoneWhenOff) {
  // No other test writes to this vessel's journal, so its rows can be compared as a complete list.
  const QString vessel = QStringLiteral("СЕВЕРНАЯ ЗВЕЗДА");
  const QString y = QString::number(QDate::currentDate().year());
  // Runs a document command as MASTER and returns its trimmed output. For the commands that create
  // something this is the new key, which the next command takes as its --folder or --keys.
  auto doc = [&](const QStringList& args) {
    QStringList all{QStringLiteral("--installation"), root_, QStringLiteral("--yes"),
                    QStringLiteral("--user"), QStringLiteral("MASTER")};
    all << args << QStringLiteral("--vessel") << vessel << QStringLiteral("--year") << y;
    const AdminRun r = admin(all);
    EXPECT_EQ(r.status, 0) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
    return r.out.trimmed();
  };
  const QString folder = doc(
      {QStringLiteral("doc-folder"), QStringLiteral("--name"), QStringLiteral("Акты проверок")});
  QFile picture(dir_->filePath(QStringLiteral("photo.jpg")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  // The length counts four leading bytes and the eight characters of the text after them, 12 in
  // all.
  picture.write(QByteArray("\xFF\xD8\xFF\xE0 picture", 12));
  // Closing writes the bytes out, so the tool finds a complete file.
  picture.close();
  const QString photo = doc({QStringLiteral("doc-new"), QStringLiteral("--picture"),
                             picture.fileName(), QStringLiteral("--folder"), folder,
                             QStringLiteral("--name"), QStringLiteral("Фото трапа")});
  doc({QStringLiteral("doc-delete"), QStringLiteral("--keys"), photo});

  const AdminRun listed = admin({QStringLiteral("--installation"), root_, QStringLiteral("journal"),
                                 QStringLiteral("--vessel"), vessel});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  QStringList texts;
  for (const QString& line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
    // Field 1 of a listed line is the user. The text is everything from field 2 on, so a tab
    // inside it would not cut it short.
    EXPECT_EQ(line.section(u'\t', 1, 1), QStringLiteral("MASTER")) << line.toStdString();
    texts << line.section(u'\t', 2);
  }
  // The order matters as well: one row for each command, oldest first. The deletion was given a
  // key, but its row names the document.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("New Folder Акты проверок"),
                                QStringLiteral("New Document Фото трапа"),
                                QStringLiteral("Delete Document Фото трапа")}));

  // Recording off: the commands work and the journal stays as it was.
  const QString settings = join_path(root_, QStringLiteral("rada.mem"));
  // The file is read into fresh globals and written back whole, so the other settings keep their
  // stored values.
  Globals g;
  ASSERT_TRUE(read_settings_file(settings, g).file_found);
  // The setting stays off in the shared installation. A later test that expects new journal rows
  // would have to turn it on again.
  g.SPR_jour = QStringLiteral("NO");
  ASSERT_TRUE(write_settings_file(settings, g).ok());
  // The helper itself checks for status 0, so this also shows that the command works without
  // recording.
  doc({QStringLiteral("doc-folder"), QStringLiteral("--name"), QStringLiteral("Без журнала")});
  const AdminRun after = admin({QStringLiteral("--installation"), root_, QStringLiteral("journal"),
                                QStringLiteral("--vessel"), vessel});
  EXPECT_EQ(after.out, listed.out);
}

TEST_F(PrintReportsTest, APagesReportNumbersEveryPageOfTheElementInTheManual) {
  // Element 11_ of the company base's first section: four page documents after nine pages of
  // the elements before it.
  const QString text =
      report({"report", "PAGES", "--base", "1", "--section", "1", "--key", "11"}, "pages.pdf");
  EXPECT_EQ(test::pdf_pages(pdf("pages.pdf")), 4);
  // Each page holds its page drawn by the renderer.
  EXPECT_EQ(images_by_page(pdf("pages.pdf")), (QList<int>{1, 2, 3, 4}));
  // The footer counts pages of the whole manual, not of this PDF. The numbers must follow one
  // another and start above 1, so 10, 11, 12 and 13 of 20 would pass, and 1 to 4 would not.
  const QRegularExpression numbers(QStringLiteral("Страница (\\d+) из (\\d+)"));
  QList<int> pages;
  int total = 0;
  for (auto it = numbers.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    pages << m.captured(1).toInt();
    total = m.captured(2).toInt();
  }
  // Has to stop the test on a wrong count, since the lines below index four entries.
  ASSERT_EQ(pages.size(), 4) << text.toStdString();
  for (int i = 1; i < 4; ++i) EXPECT_EQ(pages[i], pages[0] + i);
  EXPECT_GT(pages[0], 1);
  EXPECT_GE(total, pages[3]);

  const AdminRun none =
      admin({QStringLiteral("--installation"), root_, QStringLiteral("report"),
             QStringLiteral("PAGES"), QStringLiteral("--base"), QStringLiteral("1"),
             QStringLiteral("--section"), QStringLiteral("1"), QStringLiteral("--key"),
             QStringLiteral("999"), QStringLiteral("--pdf"), pdf("x.pdf")});
  EXPECT_EQ(none.status, 1);
  // The key is given without its underscore, and the tool adds it before looking the element up.
  EXPECT_TRUE(none.err.contains(QStringLiteral("element 999_ is not in section 1")))
      << none.err.toStdString();
}

TEST_F(PrintReportsTest, TheFirstPageOfAnOperativeDocumentByItsKind) {
  const QString y = QString::number(QDate::currentDate().year());
  const QStringList where{"--vessel", kVessel, "--year", y};
  // A filled form: the first page of the word-processor document through the renderer.
  const QString form = report(QStringList{"report", "DOCUMENT", "--key", "6"} + where, "form.pdf");
  EXPECT_TRUE(form.contains(QStringLiteral("[ %1 ]").arg(kVessel)));
  EXPECT_TRUE(form.contains(QStringLiteral("Отчёт о внутренней проверке"))) << form.toStdString();
  // One picture on page 1 means that only the form's first page was drawn.
  EXPECT_EQ(images_by_page(pdf("form.pdf")), (QList<int>{1}));
  // A picture document.
  const QString photo =
      report(QStringList{"report", "DOCUMENT", "--key", "367"} + where, "photo.pdf");
  EXPECT_TRUE(photo.contains(QStringLiteral("Фото: повреждение лееров")));
  // A folder without a picture prints nothing.
  QStringList folder{QStringLiteral("--installation"), root_,
                     QStringLiteral("report"),         QStringLiteral("DOCUMENT"),
                     QStringLiteral("--key"),          QStringLiteral("1")};
  // Put together by hand, because report() expects success and this run has to end with status 1.
  folder << where << QStringLiteral("--pdf") << pdf("folder.pdf");
  const AdminRun r = admin(folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("nothing is printed"))) << r.err.toStdString();
  // A refused print leaves no file behind, not even an empty PDF.
  EXPECT_FALSE(QFile::exists(pdf("folder.pdf")));
}

}  // namespace
}  // namespace ism
