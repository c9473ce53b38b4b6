// data_worker: one workstation for the multi-process tests.
//   data_worker codes SPR_KLAS KIND N    draws N codes of KIND, one hex line each
//   data_worker append TABLE N           appends N records with keys from append_with_key
//   data_worker hold TABLE RECNO MS      locks a record, prints "locked", holds it MS ms,
//                                        unlocks and prints "unlocked"
//   data_worker journal SPR_USER USER N  writes N rows of user USER to the journal of VES_DATA
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "data/Counters.h"
#include "data/KeyAllocator.h"
#include "data/Records.h"
#include "data/UserJournal.h"
#include "platform/ScriptedPrompter.h"
#include "xbase/Table.h"

using namespace ism;

namespace {

// The largest number a key of the table begins with, plus one, read from the tag KEYNUM
// (STR(VAL(doc_key),10,0)).
// Without index files, by reading every record.
long key_number(xbase::Table& t) {
  auto key = t.get_string(0);
  return key ? QString::fromStdString(*key).section(u'_', 0, 0).trimmed().toLong() : 0;
}

QString next_key(OpenTable& t) {
  long last = 0;
  if (t.set_order(QStringLiteral("KEYNUM")).ok()) {
    if (t.table().bottom().ok() && !t.table().eof()) last = key_number(t.table());
  } else if (t.table().top().ok()) {
    for (; !t.table().eof(); (void)t.table().skip(1)) last = std::max(last, key_number(t.table()));
  }
  return QString::number(last + 1) + u'_';
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments().mid(1);
  Globals g;
  Workspace ws;
  ScriptedPrompter prompter;
  SystemClock clock;
  Pause pause;
  DataEnv env{g, ws, prompter, clock, pause, nullptr};
  if (a.size() == 4 && a[0] == QLatin1String("codes")) {
    g.SPR_klas = a[1];
    for (int i = 0, n = a[3].toInt(); i < n; ++i)
      std::printf("%s\n", new_name(env, a[2]).toHex().constData());
    return 0;
  }
  if (a.size() == 3 && a[0] == QLatin1String("append")) {
    if (!net_use(env, a[1], false, 0, 11)) return 2;
    const QString alias = ws.at(11)->alias();
    for (int i = 0, n = a[2].toInt(); i < n; ++i) {
      auto key = append_with_key(env, alias, QStringLiteral("doc_key"), next_key);
      if (!key) return 3;
      std::printf("%s\n", qUtf8Printable(*key));
    }
    return 0;
  }
  if (a.size() == 4 && a[0] == QLatin1String("hold")) {
    if (!net_use(env, a[1], false, 0, 11)) return 2;
    xbase::Table& t = ws.at(11)->table();
    if (!t.go(a[2].toUInt()).ok() || !t.lock_record().ok()) return 3;
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(a[3].toULong());
    (void)t.unlock_all();
    std::printf("unlocked\n");
    return 0;
  }
  if (a.size() == 4 && a[0] == QLatin1String("journal")) {
    g.is_ship = true;
    g.SPR_jour = QStringLiteral("YES");
    g.SPR_user = g.SPR_soft = a[1];
    g.user_code = a[2];
    for (int i = 0, n = a[3].toInt(); i < n; ++i)
      TO_JOUR(env, QStringLiteral("Edit Document %1 %2").arg(a[2]).arg(i));
    return g.jour_fault_shown ? 3 : 0;
  }
  std::fprintf(stderr, "usage: data_worker codes|append|hold|journal ...\n");
  return 1;
}
