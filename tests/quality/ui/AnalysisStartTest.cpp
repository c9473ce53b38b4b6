// The analysis window started and previewed from the command line (`--open "analys:AREAS
// CHARTS START"`): the picture is taken with the preview up and the program ends cleanly, the
// preview's dialog closed before the window that owns it is released.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace ism {
namespace {

TEST(AnalysisStart, APreviewOfTheChartsIsPicturedAndTheProgramEnds) {
  QTemporaryDir dir;
  const QString demo = dir.filePath("demo");
  QProcess make;
  make.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"),
             {"create-installation", demo, "--demo"});
  ASSERT_TRUE(make.waitForFinished(120000));
  ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

  const QString shot = dir.filePath("shot.png");
  QProcess ism;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ISM_PASSWORD", "ISMDEMO");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  ism.setProcessEnvironment(env);
  ism.start(QStringLiteral(ISM_BINARY_DIR "/src/ism"),
            {"--installation", demo, "--user", "ADMIN", "--screenshot", shot, "--vessel",
             QStringLiteral("КАПИТАН ВОРОНИН"), "--open", "analys:AREAS CHARTS START"});
  const bool finished = ism.waitForFinished(90000);
  if (!finished) ism.kill();
  ASSERT_TRUE(finished) << "the start did not end";
  EXPECT_EQ(ism.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ism.exitCode(), 0) << ism.readAllStandardError().toStdString();
  EXPECT_FALSE(QImage(shot).isNull());
}

}  // namespace
}  // namespace ism
