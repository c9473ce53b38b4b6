// ism-admin analysis, report and nonconf-list on the demo installation: the figures as JSON, the
// messages of a missing choice, the reports as PDF files.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace ism {
namespace {

// A status of -1 stands for a run that gave no exit code: not started, not finished in time, or
// crashed.
struct AdminRun {
  int status = -1;
  QByteArray out;
  QString err;
};

class QualityCommandsTest : public ::testing::Test {
 protected:
  // The demo installation is made once and shared by the tests of this suite. The directory must
  // exist before root_ is derived from it, and the command runs without the installation option,
  // because that installation is only being created.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    setup_ = admin({"create-installation", root_, "--demo"}, false);
  }
  // Deleting the object also removes the directory, with the installation and the PDF files in it.
  static void TearDownTestSuite() { delete dir_; }
  // The outcome of the shared setup is checked before each test; a fatal failure here keeps the
  // test body from running on an incomplete installation.
  void SetUp() override { ASSERT_EQ(setup_.status, 0) << qPrintable(setup_.err); }

  static AdminRun admin(QStringList args, bool installation = true) {
    if (installation) args = QStringList{"--installation", root_} + args;
    QProcess p;
    p.start(QStringLiteral(ISM_ADMIN_EXE), args);
    AdminRun r;
    // After two minutes, or if the program could not be started, the result keeps its status of -1
    // and the caller's check of the status fails.
    if (!p.waitForFinished(120000)) return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Qt may print its own warnings about standard paths. They are taken out so that the number of
    // error lines can be checked exactly.
    r.err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
    return r;
  }
  // Output that is not valid JSON is recorded as a failure and gives an empty array, so the
  // calling test goes on.
  static QJsonArray json(const AdminRun& r) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(r.out, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.out.toStdString();
    return d.array();
  }

  static QTemporaryDir* dir_;
  static QString root_;
  static AdminRun setup_;
};

QTemporaryDir* QualityCommandsTest::dir_ = nullptr;
QString QualityCommandsTest::root_;
AdminRun QualityCommandsTest::setup_;

const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

TEST_F(QualityCommandsTest, TheAnalysisPrintsOneObjectPerRecordOrFactor) {
  const AdminRun checkl = admin({"analysis", "--mode", "CHECKL", "--vessel", kVessel, "--json"});
  ASSERT_EQ(checkl.status, 0) << qPrintable(checkl.err);
  const QJsonArray records = json(checkl);
  ASSERT_FALSE(records.isEmpty());
  // Collected over the whole list: at least one record must have a negative fact with plan 0, and
  // at least one must have graded documents. Otherwise the checks in the loop would say little
  // about the demo data.
  bool negative = false, counted = false;
  for (const QJsonValue& v : records) {
    const QJsonObject o = v.toObject();
    for (const char* k : {"kod_ism", "kod_head", "qty_fact", "average_dp", "plan", "fact"})
      ASSERT_TRUE(o.contains(QLatin1String(k))) << k;
    for (const char* k : {"average_dp", "plan", "fact"})
      EXPECT_TRUE(std::isfinite(o.value(QLatin1String(k)).toDouble()));
    // Documents can at best fulfil the plan. The small tolerance absorbs rounding in the
    // floating-point values.
    EXPECT_LE(o.value("fact").toDouble(), o.value("plan").toDouble() + 1e-9);
    negative |= o.value("fact").toDouble() < 0 && o.value("plan").toDouble() == 0;
    counted |= o.value("qty_fact").toInt() > 0 && o.value("average_dp").toDouble() > 0;
  }
  EXPECT_TRUE(negative && counted);

  // The mode is written in lower case and no vessel is given; FACT has to accept both.
  const AdminRun fact = admin({"analysis", "--mode", "fact", "--json"});
  ASSERT_EQ(fact.status, 0) << qPrintable(fact.err);
  EXPECT_EQ(json(fact).size(), records.size());  // the same TMP_STAT records

  const AdminRun areas = admin({"analysis", "--mode", "AREAS", "--vessel", kVessel, "--json"});
  ASSERT_EQ(areas.status, 0) << qPrintable(areas.err);
  for (const QJsonValue& v : json(areas)) {
    EXPECT_TRUE(v.toObject().contains("kod_typ") && v.toObject().contains("name_ism"));
    // A negative sum of facts is cut off at 0, so no score may fall below it.
    EXPECT_GE(v.toObject().value("score").toDouble(), 0.0);
  }
}

TEST_F(QualityCommandsTest, MissingOrUnknownChoicesAreOneLineErrors) {
  struct Case {
    QStringList args;
    const char* message;
  };
  // Some arguments are missing and others are given but unknown, such as the mode PLAN, a vessel
  // that does not exist or the year 1999. These must be refused as well, not answered with empty
  // figures.
  const Case cases[] = {
      {{"analysis", "--mode", "CHECKL", "--json"}, "Выберите подразделение, пожалуйста ..."},
      {{"analysis", "--mode", "PLAN", "--json"}, "unknown mode PLAN"},
      {{"analysis", "--mode", "AREAS", "--vessel", "НЕТ ТАКОГО", "--json"}, "not found"},
      {{"analysis", "--mode", "AREAS", "--vessel", kVessel, "--year", "1999"}, "not found"},
      {{"report", "NONCONF", "--year", "2026", "--pdf", "x.pdf"}, "--vessel NAME is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const AdminRun r = admin(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << qPrintable(r.err);
    // Exactly one line break means one message, with no usage text or second error behind it.
    EXPECT_EQ(r.err.count(u'\n'), 1) << qPrintable(r.err);
  }
}

TEST_F(QualityCommandsTest, EveryReportAndChartSetIsAPdf) {
  // The demo data is looked up under the year in which the test runs, so the year is taken from
  // the clock and not written out.
  const QString year = QString::number(QDate::currentDate().year());
  for (const char* name :
       {"FACTORS", "ANALYS", "TOT_AN", "FACTORSG", "ANALYSG", "TOT_ANG", "NONCONF", "OFFICER"}) {
    SCOPED_TRACE(name);
    const QString pdf = dir_->filePath(QLatin1String(name) + QStringLiteral(".pdf"));
    const AdminRun r = admin({"report", name, "--vessel", kVessel, "--year", year, "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first five bytes are the PDF signature. They show that a document was written, not what
    // its pages contain.
    EXPECT_TRUE(f.read(5) == "%PDF-");
  }
}

TEST_F(QualityCommandsTest, TheRegisterListsNewestFirst) {
  const QString year = QString::number(QDate::currentDate().year());
  const AdminRun r = admin({"nonconf-list", "--vessel", kVessel, "--year", year, "--json"});
  ASSERT_EQ(r.status, 0) << qPrintable(r.err);
  const QJsonArray list = json(r);
  // With fewer than two entries the check of the order would prove nothing.
  ASSERT_GE(list.size(), 2);
  // A date far in the future, so that the first entry passes the comparison. Equal neighbouring
  // dates are allowed.
  QDate last = QDate(9999, 1, 1);
  for (const QJsonValue& v : list) {
    const QDate d = QDate::fromString(v.toObject().value("date").toString(), "dd.MM.yyyy");
    EXPECT_LE(d, last);
    last = d;
    EXPECT_EQ(v.toObject().value("key").toString().size(), 8);
  }
  const AdminRun crew =
      admin({"nonconf-list", "--vessel", kVessel, "--year", year, "--crew", "--english", "--json"});
  ASSERT_EQ(crew.status, 0) << qPrintable(crew.err);
  EXPECT_FALSE(json(crew).isEmpty());
}

}  // namespace
}  // namespace ism
