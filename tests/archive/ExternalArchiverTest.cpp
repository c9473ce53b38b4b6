/*
 * Runs the archiver that make_archiver builds for a configured external program, and checks both
 * the arguments it passes and the ArchiverResult it returns. SetUp writes a fresh script into a
 * temporary directory before each test, and the script leaves its arguments in args.txt beside
 * itself, where recorded() finds them once the call is over. Special switches and the LINK
 * environment variable make the script stall, fail or leave a symbolic link.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "archive/Archiver.h"

namespace ism {
namespace {

// A stand-in for the RAR program: a shell script (the test's own, never the program's way of
// starting it) that records its arguments one a line and acts by the first argument.
class ExternalArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = dir_.filePath("my rar");
    QFile f(script_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // X appends file names straight to its last argument, so EXP_DOCS.DBF lands inside the target
    // directory only if that argument ends in a slash.
    f.write(
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
        "for a in \"$@\"; do [ \"$a\" = -xSLOW ] && sleep 30; [ \"$a\" = -xFAIL ] && exit 3; done\n"
        "case \"$1\" in\n"
        "  A) ;;\n"
        "  X) for a in \"$@\"; do t=\"$a\"; done; echo data > \"${t}EXP_DOCS.DBF\";\n"
        "     [ -n \"$LINK\" ] && ln -s /etc/passwd \"${t}evil\" ;;\n"

        "esac\n"
        "exit 0\n");
    f.close();
    QFile::setPermissions(script_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ArchiverConfig c;
    c.spr_rar = script_;
    archiver_ = make_archiver(c);
  }
  // Skipping empty parts drops the piece after the final newline, but also hides an empty
  // argument. A missing args.txt gives an empty list.
  QStringList recorded() const {
    QFile f(dir_.filePath("args.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir dir_;
  QString script_;
  std::unique_ptr<Archiver> archiver_;
};

TEST_F(ExternalArchiverTest, PassesEachArgumentWholeWithoutAShell) {
  ASSERT_FALSE(archiver_->built_in());
  const QString package = dir_.filePath("NORD 1.RAR");
  // A shell would split this at the blank, expand the wildcard and start a second command at the
  // semicolon; here it must come back as one list element.
  const QString source = dir_.filePath("VES DATA") + "/*.*; rm -rf $HOME";
  AddJob job{package, {source}, true, StoredPaths::Relative, "2024", {}};
  ASSERT_TRUE(archiver_->add(job, WaitPlan::polling(1000, 300)).ok());
  EXPECT_EQ(recorded(), (QStringList{"A", "-r", "-ep1", "-ap2024", package, source}));
}

TEST_F(ExternalArchiverTest, ExtractsThroughAStagingDirectoryIntoTheTarget) {
  const QString target = dir_.filePath("VES_DATA");
  ExtractJob job{dir_.filePath("P.RAR"), target, {"exp_docs.*"}, true};
  const ArchiverResult r = archiver_->extract(job, WaitPlan::polling(5000, 100));
  ASSERT_TRUE(r.ok()) << qPrintable(r.message);
  const QStringList args = recorded();
  ASSERT_EQ(args.size(), 5);
  EXPECT_EQ(args.mid(0, 4), (QStringList{"X", "-o+", dir_.filePath("P.RAR"), "exp_docs.*"}));
  EXPECT_TRUE(args[4].startsWith(target + "/.ism-unpack-")) << qPrintable(args[4]);
  // Hidden is needed because the staging directory's name starts with a dot; without it a leftover
  // one would go unnoticed.
  EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"EXP_DOCS.DBF"});
}

TEST_F(ExternalArchiverTest, LinksWrittenByTheProgramRefuseTheArchive) {
  // The script inherits this variable, so it is unset again before the checks to keep it from
  // later tests in the same process.
  qputenv("LINK", "1");
  const ArchiverResult r =
      archiver_->extract({dir_.filePath("P.RAR"), dir_.filePath("T"), {}, true}, {});
  qunsetenv("LINK");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.message.contains("link")) << qPrintable(r.message);
  EXPECT_FALSE(QFile::exists(dir_.filePath("T")));
}

TEST_F(ExternalArchiverTest, WaitEndsAtTheLastPollAndFailuresAreReported) {
  QElapsedTimer t;
  t.start();
  const ArchiverResult slow =
      archiver_->add({dir_.filePath("slow.RAR"), {}, false, StoredPaths::Full, {}, {"SLOW"}},
                     WaitPlan::polling(100, 3));
  EXPECT_EQ(slow.state, ArchiverResult::State::TimedOut);
  // The script sleeps 30 seconds on -xSLOW, so returning within 10 shows that the wait gave up
  // rather than that the script finished.
  EXPECT_LT(t.elapsed(), 10000);
  const ArchiverResult failed =
      archiver_->add({dir_.filePath("f.RAR"), {}, false, StoredPaths::Full, {}, {"FAIL"}}, {});
  EXPECT_EQ(failed.state, ArchiverResult::State::Failed);
  EXPECT_TRUE(failed.message.contains("exit code 3")) << qPrintable(failed.message);
}

}  // namespace
}  // namespace ism
