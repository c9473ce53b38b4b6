// Runs one of the program's tools as a separate process for a test, with the administrator
// password the test installations use in its environment, and hands back its status and
// output.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ism {

struct ToolRun {
  int status = -1;  // -1: did not finish in five minutes, or crashed
  QString out;      // standard output, trimmed
  QString err;
};

inline ToolRun tool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ISM_ADMIN_PASSWORD"), QStringLiteral("secret"));
  p.setProcessEnvironment(env);
  p.start(program, args);
  p.write(input);
  p.closeWriteChannel();
  ToolRun r;
  if (!p.waitForFinished(300000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace ism
