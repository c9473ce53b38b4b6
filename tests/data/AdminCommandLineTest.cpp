// ism-admin's command line: every registered command is listed and answers --help, and a usage
// error is one line with status 1 before anything is read or written.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace ism {
namespace {

// A status of -1 means no exit code was obtained: the program did not start, crashed or outlasted
// the wait.
struct AdminRun {
  int status = -1;
  QString out;
  QString err;
};

// Runs the program to its end and collects both streams. If the wait fails, the result keeps its
// defaults with empty output, and destroying the QProcess kills a child still running.
AdminRun admin(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ISM_ADMIN_EXE), args);
  AdminRun r;
  if (!p.waitForFinished(60000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  // Qt's own QStandardPaths notices depend on the environment and would upset the count of error
  // lines, so they are cut out.
  r.err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
  return r;
}

TEST(AdminCommandLine, HelpListsEveryCommandAndEachAnswersHelp) {
  const AdminRun help = admin({"--help"});
  ASSERT_EQ(help.status, 0) << qPrintable(help.err);
  const qsizetype at = help.out.indexOf(QStringLiteral("Subcommands:"));
  ASSERT_GE(at, 0) << qPrintable(help.out);
  QStringList names;
  // mid(1) skips the heading itself. Of each line indented by two blanks the first word is kept,
  // so "  init  text" yields "init".
  for (const QString& line : help.out.mid(at).split(u'\n').mid(1)) {
    if (line.startsWith(QStringLiteral("  "))) names << line.trimmed().section(u' ', 0, 0);
  }
  // These names also guard the loop below, which would pass without checking anything if the
  // listing were parsed to nothing.
  for (const char* known : {"create-installation", "init", "new-name", "open", "package-extract",
                            "package-info", "package-list", "report"})
    EXPECT_TRUE(names.contains(QLatin1String(known))) << known << qPrintable(help.out);
  for (const QString& name : names) {
    const AdminRun one = admin({name, QStringLiteral("--help")});
    EXPECT_EQ(one.status, 0) << qPrintable(name);
    EXPECT_TRUE(one.out.contains(name)) << qPrintable(one.out);
  }

  // Giving no command at all ends with status 2, unlike the status 1 of a usage error, and the
  // command list goes to the error stream.
  const AdminRun bare = admin({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_TRUE(bare.err.contains(QStringLiteral("package-info"))) << qPrintable(bare.err);
}

TEST(AdminCommandLine, AUsageErrorIsOneLineAndStatusOne) {
  QTemporaryDir dir;
  // Only the path is made up here; the directory is not created, so the last check can tell
  // whether a rejected command line touched it.
  const QString root = dir.filePath(QStringLiteral("inst"));
  struct Case {
    QStringList args;  // after --installation ROOT
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--bogus", "init"}, "--bogus"},
      {{"--yes", "--no", "init"}, "--yes and --no exclude each other"},
      {{"init", "extra"}, "extra"},
      {{"package-info"}, "FILE is required"},
      {{"package-list", "a", "b"}, "b"},
      {{"package-extract", "a"}, "DIR is required"},
      {{"open", "NONCONF", "--year"}, "--year"},
      {{"create-installation", "--ship"}, "--ship"},
      {{"report", "ISMREM", "--pdf"}, "--pdf"},
  };
  for (const Case& c : cases) {
    const AdminRun r = admin(QStringList{"--installation", root} + c.args);
    const QString what = c.args.join(u' ');
    EXPECT_EQ(r.status, 1) << qPrintable(what);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("ism-admin: "))) << qPrintable(r.err);
    // Exactly one newline means the message is a single, terminated line with no usage text after
    // it.
    EXPECT_EQ(r.err.count(u'\n'), 1) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(what);
  }
  EXPECT_FALSE(QDir(root).exists());
}

}  // namespace
}  // namespace ism
