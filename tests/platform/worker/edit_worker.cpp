// The other workstation of the edit tests, driven by its arguments:
//   edit_worker lock TABLE KEY USER
//       takes the record's edit lock, prints "LOCKED" or "BUSY <holder>", holds it until its
//       input ends;
//   edit_worker edit RECORD_FILE TEMP_DIR EDITOR_SCRIPT
//       edits the document stored in RECORD_FILE (a stand-in for a general field) with the
//       shell script as its editor, storing every change back; prints "EDITING <file>" once
//       started, "STORED <n>" after each store, "FINISHED" at the end.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "platform/EditLock.h"
#include "platform/EditSession.h"
#include "platform/ScriptedPrompter.h"

using namespace ism;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.value(1) == QLatin1String("lock")) {
    EditLockHolder holder;
    auto lock =
        EditLock::try_acquire(args.value(2), args.value(3), args.value(4), &holder, nullptr);
    std::printf("%s\n", lock ? "LOCKED" : ("BUSY " + holder.describe().toStdString()).c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  if (args.value(1) == QLatin1String("edit")) {
    const QString record_file = args.value(2);
    EmbeddedRecordRef ref;
    ref.table_path = record_file;
    ref.record_key = QStringLiteral("1_");
    ref.caption = QStringLiteral("worker");
    ref.load = [record_file](QString*) -> std::optional<QByteArray> {
      QFile f(record_file);
      if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
      return f.readAll();
    };
    ref.store = [record_file](const QByteArray& stored, QString*) {
      QSaveFile f(record_file);
      return f.open(QIODevice::WriteOnly) && f.write(stored) == stored.size() && f.commit();
    };
    EditSessionOptions options;
    options.temp_dir = args.value(3);
    options.user = QStringLiteral("WORKER");
    options.settle_ms = 100;
    options.editor_override = EditorCommand{QStringLiteral("/bin/sh"), {args.value(4)}};
    ScriptedPrompter prompter;
    auto session = EditSession::start(ref, options, prompter);
    if (!session) {
      std::printf("REFUSED %s\n", prompter.dialogs().join('|').toStdString().c_str());
      return 1;
    }
    std::printf("EDITING %s\n", session->file_path().toStdString().c_str());
    std::fflush(stdout);
    QObject::connect(session.get(), &EditSession::stored, [&] {
      std::printf("STORED %d\n", session->stores());
      std::fflush(stdout);
    });
    QObject::connect(session.get(), &EditSession::finished, [&] {
      std::printf("FINISHED\n");
      std::fflush(stdout);
      app.quit();
    });
    return app.exec();
  }
  return 2;
}
