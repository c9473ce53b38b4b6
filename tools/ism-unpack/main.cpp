// ism-unpack: reads one received archive in a process of its own, so that a broken or hostile
// archive can neither hang nor crash the program. The parent (archive/UnpackSandbox) holds the
// wall-clock and size limits; here the kernel limits are set as well: file size, CPU time,
// address space, no core files. Prints one JSON object on stdout.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>

#include "archive/ArchiveReading.h"
#include "archive/UnpackSandbox.h"

namespace {

void limit(int resource, rlim_t value) {
  rlimit r{value, value};
  setrlimit(resource, &r);
}

int answer(bool ok, const QString& message, const QJsonArray& members = {}) {
  QJsonObject o{{QStringLiteral("ok"), ok}, {QStringLiteral("message"), message}};
  if (!members.isEmpty()) o.insert(QStringLiteral("members"), members);
  const QByteArray out = QJsonDocument(o).toJson(QJsonDocument::Compact);
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return answer(false, QStringLiteral("usage: ism-unpack list|extract ..."));
  const QString command = args.takeFirst();
  ism::ReadOptions options;
  QString staging;
  QStringList volumes;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    if (a == QLatin1String("--")) {
      volumes = args;
      break;
    }
    if (args.isEmpty()) return answer(false, QStringLiteral("option %1 needs a value").arg(a));
    if (a == QLatin1String("--unar-only")) {
      options.unar_only = true;
      continue;
    }
    const QString v = args.takeFirst();
    if (a == QLatin1String("--mask"))
      options.masks << v;
    else if (a == QLatin1String("--max-bytes"))
      options.max_bytes = v.toLongLong();
    else if (a == QLatin1String("--unar"))
      options.unar = v;
    else if (a == QLatin1String("--lsar"))
      options.lsar = v;
    else if (a == QLatin1String("--time-limit"))
      options.fallback_time_limit_ms = v.toInt();
    else if (a == QLatin1String("--staging"))
      staging = v;
    else
      return answer(false, QStringLiteral("unknown option %1").arg(a));
  }
  if (volumes.isEmpty()) return answer(false, QStringLiteral("no archive given"));

  // A write beyond the limit fails with EFBIG instead of killing the process unexplained.
  std::signal(SIGXFSZ, SIG_IGN);
  limit(RLIMIT_CORE, 0);
  limit(RLIMIT_FSIZE, rlim_t(options.max_bytes) + 1);
  limit(RLIMIT_CPU, rlim_t(options.fallback_time_limit_ms / 1000 + 5) * 2);
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer reserves its shadow memory up front, far beyond any sane limit.
  limit(RLIMIT_AS, rlim_t(8) << 30);
#endif

  if (command == QLatin1String("list")) {
    QString error;
    const auto members = ism::list_members(volumes, options, &error);
    if (!members) return answer(false, error);
    QJsonArray list;
    for (const ism::ArchiveMember& m : *members)
      list.append(QJsonObject{{QStringLiteral("name"), m.name},
                              {QStringLiteral("size"), m.size},
                              {QStringLiteral("dir"), m.directory}});
    return answer(true, {}, list);
  }
  if (command == QLatin1String("extract")) {
    if (staging.isEmpty()) return answer(false, QStringLiteral("no staging directory given"));
    const ism::ArchiverResult r = ism::extract_to_staging(volumes, staging, options);
    return answer(r.ok(), r.message);
  }
  return answer(false, QStringLiteral("unknown command %1").arg(command));
}
