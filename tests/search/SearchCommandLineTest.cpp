// The headless commands of keywords, libraries and full-text search, run as ism-admin on a
// demo installation: what they print, and the refusals (status 1 with the message).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "search/DemoTrim.h"

namespace ism {
namespace {

// A status of -1 stands for a run that did not finish in time, failed to start or crashed. The
// tests expect 0 or 1, so such a run fails the comparison and cannot pass for a refusal.
struct AdminRun {
  int status = -1;
  QString out;
  QString err;
};

class SearchCommandLineTest : public ::testing::Test {
 protected:
  // One installation serves the whole suite, because creating it is a separate process run. The
  // create command goes without --installation, since the folder it names is only about to be
  // made. The demo is trimmed after that, once there is something to trim. A test that changes
  // data should work beside root_, as the library test does, or it alters what the others see.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("ism"));
    const AdminRun made = admin({QStringLiteral("create-installation"), root_, "--demo"}, false);
    ASSERT_EQ(made.status, 0) << qPrintable(made.err);
    test::trim_demo(root_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Runs the real executable and waits for it, so a test sees just what a user at the console
  // would. Both output streams are decoded as UTF-8 to keep the Russian text comparable.
  static AdminRun admin(QStringList args, bool in_installation = true) {
    if (in_installation) args = QStringList{QStringLiteral("--installation"), root_} + args;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the process start on a machine with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ISM_ADMIN_EXE), args);
    AdminRun r;
    // On a timeout or a failed start the untouched result is returned, with status -1 and empty
    // texts. The QProcess destructor then kills a process that is still running.
    if (!p.waitForFinished(120000)) return r;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 here.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Qt may print its own QStandardPaths warnings to the error stream, depending on the
    // environment. They are removed because the refusal messages are compared as whole strings.
    r.err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
    return r;
  }
  // Returns the path for use as a command argument. The QFile closes when the function returns, so
  // the bytes are on disk before the next process opens the file.
  static QString file(const QString& name, const QByteArray& bytes) {
    const QString path = dir_->filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  static QTemporaryDir* dir_;
  static QString root_;
};

QTemporaryDir* SearchCommandLineTest::dir_ = nullptr;
QString SearchCommandLineTest::root_;

TEST_F(SearchCommandLineTest, KeywordFindListsKeywordsByTheirBeginningWithTheirLinks) {
  // The mixed case shows that the beginning is compared without regard to case: "пОж" has to find
  // "Пожар".
  const AdminRun run = admin({"keyword-find", "пОж", "--json"});
  ASSERT_EQ(run.status, 0) << qPrintable(run.err);
  const QJsonArray found = QJsonDocument::fromJson(run.out.toUtf8()).array();
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]["name"].toString(), QStringLiteral("Пожар"));
  const QJsonArray links = found[0]["links"].toArray();
  ASSERT_FALSE(links.isEmpty());
  for (const auto& l : links) {
    EXPECT_FALSE(l.toObject()["mdir"].toString().isEmpty());
    EXPECT_GE(l.toObject()["page"].toInt(), 1);
  }
  // No keyword begins with this letter, and without --json that gives empty output, not a message.
  EXPECT_EQ(admin({"keyword-find", "Щ"}).out, QString());
}

TEST_F(SearchCommandLineTest, LibraryCommandsKeepTheFileAndRefuseWhatIsNoPdf) {
  const QString lib = dir_->filePath(QStringLiteral("lib"));
  QDir().mkpath(lib);
  ASSERT_EQ(admin({"library-create", lib}).status, 0);
  const AdminRun folder = admin({"library-folder", lib, "--name", "Кодекс"});
  ASSERT_EQ(folder.status, 0) << qPrintable(folder.err);
  // Keys are a running number and an underscore. The folder gets 2_ and the document 3_, because a
  // new library already holds one row, which is also why the listing below has three rows.
  EXPECT_EQ(folder.out.trimmed(), "2_");
  const QByteArray pdf = "%PDF-1.4\n% test\n%%EOF\n";
  const AdminRun added = admin({"library-add", lib, file("code.pdf", pdf), "--folder", "2_"});
  ASSERT_EQ(added.status, 0) << qPrintable(added.err);
  EXPECT_EQ(added.out.trimmed(), "3_");

  const QString back = dir_->filePath(QStringLiteral("back.pdf"));
  ASSERT_EQ(admin({"library-extract", lib, "3_", back}).status, 0);
  QFile f(back);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes must come back unchanged, so the library may not rewrite a document it stores.
  EXPECT_EQ(f.readAll(), pdf);

  const AdminRun list = admin({"library-list", lib, "--json"});
  const QJsonArray rows = QJsonDocument::fromJson(list.out.toUtf8()).array();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[2]["name"].toString(), "code.pdf");  // named after the file
  EXPECT_EQ(rows[2]["parent"].toString(), "2_");

  const QString text = file("notes.pdf", "plain text");
  // Each case must end with status 1 and exactly this message after the program's prefix. They run
  // while 3_ still lies in folder 2_, which is what makes the deletion of 2_ a refusal.
  struct Case {
    QStringList args;
    QString message;
  } cases[] = {
      {{"library-add", lib, text}, QStringLiteral("Файл не является документом PDF: ") + text},
      {{"library-delete", lib, "2_"},
       QStringLiteral("Папка содержит документы или папки. Удалите сначала их ...")},
      {{"library-list", dir_->path()},
       dir_->path() + QStringLiteral("/: Библиотека отсутствует ...")},
  };
  for (const Case& c : cases) {
    const AdminRun r = admin(c.args);
    EXPECT_EQ(r.status, 1) << qPrintable(c.args.join(' '));
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("ism-admin: ") + c.message);
  }
  // The order matters: the document goes first, since the folder is refused as long as it holds
  // something. Afterwards only the row made by library-create is left.
  EXPECT_EQ(admin({"library-delete", lib, "3_"}).status, 0);
  EXPECT_EQ(admin({"library-delete", lib, "2_"}).status, 0);
  EXPECT_EQ(
      QJsonDocument::fromJson(admin({"library-list", lib, "--json"}).out.toUtf8()).array().size(),
      1);
}

TEST_F(SearchCommandLineTest, SearchPrintsOneObjectAHitWithItsPlace) {
  const AdminRun run = admin({"search", "drills", "--json", "--limit", "5"});
  ASSERT_EQ(run.status, 0) << qPrintable(run.err);
  // The output is one JSON object on each line and not an array, so the lines are parsed one by
  // one. The count of lines is therefore the count of hits, which --limit caps at 5.
  const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  ASSERT_LE(lines.size(), 5);
  // Set when a library hit is met. Without it the loop would also pass if the five hits held none
  // from a library.
  bool library = false;
  for (const QString& line : lines) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    EXPECT_FALSE(o["key"].toString().isEmpty()) << qPrintable(line);
    EXPECT_FALSE(o["snippet"].toString().isEmpty()) << qPrintable(line);
    const QString kind = o["kind"].toString();
    if (kind == QLatin1String("library")) {
      library = true;
      EXPECT_TRUE(o.contains("library"));
    } else if (kind == QLatin1String("template")) {
      EXPECT_TRUE(o.contains("base") && o.contains("section") && o.contains("page"));
    } else {
      // A kind that is neither library nor template has to be "document", so a new kind of hit
      // fails here until its place fields are checked too.
      EXPECT_EQ(kind, "document");
      EXPECT_TRUE(o.contains("vessel") && o.contains("year"));
    }
  }
  EXPECT_TRUE(library);
  const AdminRun index = admin({"search-index"});
  ASSERT_EQ(index.status, 0) << qPrintable(index.err);
  EXPECT_TRUE(index.out.contains(QStringLiteral("documents"))) << qPrintable(index.out);
}

}  // namespace
}  // namespace ism
