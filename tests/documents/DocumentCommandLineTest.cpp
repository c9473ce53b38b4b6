// The headless document commands on a demo installation: two processes making documents at
// once get distinct keys and leave a consistent index, and every refusal gives its message,
// status 1 and no change.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "xbase/Table.h"

namespace ism {
namespace {

// The status is the exit code, or -1 when the program did not start, crashed or ran out of time.
// The codes 0 and 1 that the tests look for therefore come only from a normal exit.
struct ProcessRun {
  int status = -1;
  QString out;
  QString err;
};

// Waits up to two minutes. A program that fails to start or is still running then leaves the
// default result, with status -1 and empty texts.
ProcessRun run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ProcessRun r;
  if (!p.waitForFinished(120000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  // Qt itself may print QStandardPaths lines to the error stream. With those lines dropped, the
  // text that is compared and shown on failure is that of the command.
  r.err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
  return r;
}

const QString kShip = QStringLiteral("КАПИТАН ВОРОНИН");

// One demo installation, made once, serves both tests, so documents made by one test are still in
// the table when the other runs. Expectations on the row count must therefore be relative to a
// count taken in the same test.
class DocumentCommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    const ProcessRun made =
        run(QStringLiteral(ISM_ADMIN_EXE),
            {QStringLiteral("create-installation"), root_, QStringLiteral("--demo")});
    ASSERT_EQ(made.status, 0) << qPrintable(made.err);
  }
  // Deleting the QTemporaryDir also removes the directory with the installation in it.
  static void TearDownTestSuite() { delete dir_; }

  // The two prepends run in reverse order, so the command line begins with --installation, then
  // the root, then the caller's arguments.
  static ProcessRun admin(QStringList args) {
    args.prepend(root_);
    args.prepend(QStringLiteral("--installation"));
    return run(QStringLiteral(ISM_ADMIN_EXE), args);
  }
  static QString year() { return QString::number(QDate::currentDate().year()); }
  static QString userdocs() {
    return root_ + QStringLiteral("/BR_00001/") + year() + QStringLiteral("/userdocs.dbf");
  }
  // Opens the table afresh on each call, so the count takes in what the command processes have
  // written since the last one.
  static qint64 live_rows() {
    auto t = xbase::Table::open(userdocs().toStdString(), {});
    qint64 n = 0;
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1)) ++n;
    return n;
  }
  // The QFile closes when the function returns, which flushes the bytes before a command process
  // reads the path.
  QString file_of(const QByteArray& bytes, const QString& name) {
    const QString path = dir_->filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  static QTemporaryDir* dir_;
  static QString root_;
};

QTemporaryDir* DocumentCommandLine::dir_ = nullptr;
QString DocumentCommandLine::root_;

TEST_F(DocumentCommandLine, TwoProcessesMakingDocumentsGetDistinctKeys) {
  constexpr int kEach = 40;
  // Each turn of the loop is a new process that draws one key, and the first failure ends the
  // shell with status 1. The first arg call fills %1, the lowest marker, with 40. The second fills
  // %2 to %5 in one pass, so a percent sign inside a path is not taken for a marker.
  const QString loop = QStringLiteral(
                           "for i in $(seq %1); do \"%2\" --installation \"%3\" doc-new --vessel "
                           "\"%4\" --year %5 --template 1:4:4 --folder 5 || exit 1; done")
                           .arg(kEach)
                           .arg(QStringLiteral(ISM_ADMIN_EXE), root_, kShip, year());
  QProcess a, b;
  // Both shells start before either is waited for, otherwise the two loops would not overlap and
  // the keys would never be contested.
  for (QProcess* p : {&a, &b}) p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop});
  QStringList keys;
  for (QProcess* p : {&a, &b}) {
    ASSERT_TRUE(p->waitForFinished(300000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    keys += QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }
  // The list size shows that 80 lines were printed, and the set size that no two are equal. Two
  // processes drawing the same key would leave 80 lines but fewer than 80 distinct ones.
  EXPECT_EQ(keys.size(), 2 * kEach);
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 2 * kEach);
  const ProcessRun check = run(QStringLiteral(ISM_ISMDB), {QStringLiteral("check"), userdocs()});
  EXPECT_EQ(check.status, 0) << qPrintable(check.out + check.err);
}

TEST_F(DocumentCommandLine, RefusalsGiveTheMessageStatusOneAndChangeNothing) {
  // The message in the first case quotes this size in bytes, so the two numbers must change
  // together.
  QByteArray big(512001, 'x');
  // The name ends in .pdf but the bytes do not start with a PDF signature, so the refusal has to
  // come from the content.
  const QByteArray fake("GIF89a, not a pdf");
  const QString big_path = file_of(big, QStringLiteral("big.jpg"));
  const QString fake_path = file_of(fake, QStringLiteral("fake.pdf"));
  // Joined with a bar and split again below, because the ship's name contains a space.
  const QString common = QStringLiteral("--vessel|%1|--year|%2").arg(kShip, year());
  struct Case {
    QStringList args;
    QString message;
  };
  // The messages are fragments matched with contains, since the full text may also hold a file or
  // document name.
  const Case cases[] = {
      {{"doc-new", "--picture", big_path},
       QStringLiteral("A Size of the Selected File is Very Big (512001 Bytes)")},
      {{"doc-new", "--pdf", fake_path}, QStringLiteral(" Is Not a PDF Document ...")},
      {{"doc-new", "--template", "1:4:999"}, QStringLiteral("Отсутствует шаблон ...")},
      {{"--yes", "doc-move", "--keys", "5", "--to-vessel", kShip, "--to-year", year(), "--folder",
        "5"},
       QStringLiteral("Can't Be Moved Into Itself ...")},
      {{"--yes", "doc-delete", "--keys", "5"}, QStringLiteral("Is Not Empty ...")},
      {{"doc-delete", "--keys", "6"}, QStringLiteral("Do You Want to Delete ")},  // answered No
      {{"doc-folder", "--name", "X", "--folder", "2"}, QStringLiteral("Is The System Folder...")},
  };
  const qint64 before = live_rows();
  for (const Case& c : cases) {
    QStringList args = c.args;
    // The options common to the cases go right after the command name, which is second when --yes
    // leads. So doc-delete --keys 6 becomes doc-delete --vessel, the ship, --year, the year,
    // --keys 6.
    const int at = args.first() == QLatin1String("--yes") ? 2 : 1;
    const QStringList extra = common.split(u'|');
    for (int i = 0; i < extra.size(); ++i) args.insert(at + i, extra[i]);
    const ProcessRun r = admin(args);
    EXPECT_EQ(r.status, 1) << qPrintable(args.join(u' '));
    EXPECT_TRUE(r.err.contains(c.message)) << qPrintable(r.err);
  }
  // A record held by another workstation.
  {
    // This table stays open while the command runs, so the record lock is held by the test process
    // and met by another one.
    auto other = xbase::Table::open(userdocs().toStdString(), {});
    ASSERT_TRUE((*other)->lock_record(6).ok());  // "6_"
    const ProcessRun r =
        admin({"--yes", "doc-delete", "--vessel", kShip, "--year", year(), "--keys", "6"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Document is Being Edited Now...")))
        << qPrintable(r.err);
  }
  // Compared before clear-incoming runs, because that command is accepted and does remove rows.
  EXPECT_EQ(live_rows(), before);
  const ProcessRun cleared =
      admin({"--yes", "clear-incoming", "--vessel", kShip, "--year", year()});
  EXPECT_EQ(cleared.status, 0) << qPrintable(cleared.err);
  EXPECT_EQ(cleared.out.trimmed(), QStringLiteral("Удалено 3 Документа ..."));
}

}  // namespace
}  // namespace ism
