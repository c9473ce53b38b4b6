// Moving 500 marked documents of 200 KB each to another vessel's year (move_doc): every row
// with its embedded document copied under a new key into the target, the sources deleted.
// The peer does the least the same result needs outside the program: `cp` of the same bytes
// as files plus `ismdb append` of the same records into the target table. Prints
// "RATIO move_documents <our time / peer time>".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "data/DataEnv.h"
#include "data/Opener.h"
#include "documents/MoveDocuments.h"
#include "documents/OperativeFile.h"
#include "platform/Clock.h"
#include "platform/ConsolePrompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace {

// 500 documents of 204,800 bytes come to about 98 MiB, which each side has to copy once per round.
constexpr int kDocuments = 500;
constexpr int kBytes = 200 * 1024;

// One structure serves every table of this benchmark, so the move and the peer's append write
// records of the same layout. The document's bytes go into doc_g.
std::vector<xbase::FieldSpec> fields() {
  using T = xbase::FieldType;
  return {{"doc_key", T::Character, 10},  {"doc_parent", T::Character, 10},
          {"doc_date", T::Date, 8},       {"doc_note", T::Character, 100},
          {"doc_numb", T::Character, 15}, {"num_dp", T::Numeric, 2},
          {"kod_head", T::Character, 14}, {"typ_doc", T::Character, 1},
          {"vert_hor", T::Numeric, 1},    {"fil_ext", T::Character, 5},
          {"doc_g", T::General, 4},       {"doc_m", T::Memo, 4},
          {"doc_syst", T::Character, 1},  {"condition", T::Character, 1}};
}

// Only the directory is made here, because the table created at the returned path needs it to
// exist. The table itself comes from fill.
QString year_file(const QString& root, const char* branch, const char* year) {
  const QString dir = root + u'/' + QLatin1String(branch) + u'/' + QLatin1String(year);
  QDir().mkpath(dir);
  return dir + QStringLiteral("/userdocs.dbf");
}

// Writes a root folder with key 1_ and hangs the documents below it. With documents = 0 only that
// root is left, which is how the empty targets are made.
void fill(const QString& path, int documents) {
  if (!xbase::Table::create(path.toStdString(), fields(), {0xC9, false, true}).ok()) std::abort();
  auto t = xbase::Table::open(path.toStdString(), {});
  xbase::Table& table = **t;
  auto put = [&](const char* f, const std::string& v) {
    (void)table.replace(table.field_index(f), xbase::Value(v));
  };
  (void)table.append_blank();
  // The parent 0_ belongs to no record and marks the top level.
  put("doc_key", "1_");
  put("doc_parent", "0_");
  put("doc_note", "ROOT");
  put("typ_doc", "F");
  std::string blob(kBytes, 'd');
  for (int i = 0; i < documents; ++i) {
    (void)table.append_blank();
    // Key 1_ is taken by the root, so document 0 becomes 2_ and document 499 becomes 501_.
    // run_ours builds its key list by the same rule.
    put("doc_key", std::to_string(i + 2) + "_");
    put("doc_parent", "1_");
    put("doc_note", "Отчёт " + std::to_string(i));
    put("typ_doc", "D");
    // The first byte runs through a to z, so neighbouring documents differ in content; document 26
    // starts with a again.
    blob[0] = static_cast<char>('a' + i % 26);
    (void)table.replace_bytes(table.field_index("doc_g"), blob);
  }
  (void)table.close();
}

// Builds a source year and a target year under root and times move_documents alone; filling the
// tables and opening them stay outside the clock.
double run_ours(const QString& root) {
  fill(year_file(root, "BR_00001", "2025"), kDocuments);
  fill(year_file(root, "BR_00002", "2024"), 0);
  ism::Globals g;
  g.SPR_user = root;
  g.SPR_soft = root;
  // cur_year takes the branch name here, while the year itself goes into cur_year_fixt.
  g.cur_year = QStringLiteral("BR_00001");
  g.cur_year_fixt = QStringLiteral("2025");
  ism::Workspace ws;
  ism::ConsolePrompter prompter(ism::ConsolePrompter::Mode::Yes);
  ism::SystemClock clock;
  ism::Pause pause;
  ism::DataEnv env{g, ws, prompter, clock, pause, nullptr};
  // Both files are opened once first, as the documents window and the dialog have them.
  (void)ism::move_target_tree(env, QStringLiteral("BR_00002"), QStringLiteral("2024"));
  (void)ism::OperativeFile::open(env, QStringLiteral("BR_00001"), QStringLiteral("2025"));
  ism::MoveRequest r;
  r.branch = QStringLiteral("BR_00001");
  r.year = QStringLiteral("2025");
  // Requests 2_ to 501_, that is, every record of the source except its root folder.
  for (int i = 0; i < kDocuments; ++i) r.keys << QString::number(i + 2) + u'_';
  r.marked = true;
  r.to_branch = QStringLiteral("BR_00002");
  r.to_year = QStringLiteral("2024");
  r.to_vessel = QStringLiteral("SOUTH WIND");
  // This is the root folder that fill wrote into the target, the one record there before the move.
  r.to_folder = QStringLiteral("1_");
  QElapsedTimer timer;
  timer.start();
  const ism::CommandResult done = ism::move_documents(env, r);
  const double seconds = timer.nsecsElapsed() / 1e9;
  // A move that stopped early would look fast, so the time counts only when all 500 documents are
  // reported as moved.
  if (!done.done() || done.count != kDocuments) {
    std::fprintf(stderr, "the move failed\n");
    std::exit(1);
  }
  return seconds;
}

// Source files and JSON lines are prepared before the clock starts. The timed part is the two
// processes one after the other, their start-up included.
double run_peer(const QString& root, const QString& ismdb) {
  const QString from = root + QStringLiteral("/files");
  QDir().mkpath(from);
  QByteArray blob(kBytes, 'd');
  // Each QFile closes at the end of its pass, so the bytes have left Qt's buffer before cp reads
  // the files.
  for (int i = 0; i < kDocuments; ++i) {
    QFile f(from + QStringLiteral("/doc%1.docx").arg(i));
    (void)f.open(QIODevice::WriteOnly);
    f.write(blob);
  }
  // A third branch keeps this target apart from the two tables run_ours has already left under the
  // same root.
  const QString target = year_file(root, "BR_00003", "2024");
  fill(target, 0);
  QByteArray jsonl;
  // One JSON object per line, with keys 600_ to 1099_, clear of the root's 1_. The records carry
  // no doc_g, since the document bytes travel through cp.
  for (int i = 0; i < kDocuments; ++i)
    jsonl += QStringLiteral(
                 "{\"doc_key\":\"%1_\",\"doc_parent\":\"1_\",\"doc_note\":\"Отчёт %2\","
                 "\"typ_doc\":\"D\"}\n")
                 .arg(i + 600)
                 .arg(i)
                 .toUtf8();
  QElapsedTimer timer;
  timer.start();
  QProcess cp;
  // The directory copied does not exist yet in the fresh root, so cp creates it under that name
  // instead of placing files inside it.
  cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), from, root + QStringLiteral("/copied")});
  // -1 lifts QProcess's default limit of 30 seconds.
  cp.waitForFinished(-1);
  QProcess append;
  append.start(ismdb, {QStringLiteral("append"), target});
  append.write(jsonl);
  // Closing the channel marks the end of the records on the standard input of ismdb.
  append.closeWriteChannel();
  append.waitForFinished(-1);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (cp.exitCode() != 0 || append.exitCode() != 0) {
    std::fprintf(stderr, "the peer failed: %s\n", append.readAllStandardError().constData());
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The path to ismdb may be given as the first argument; otherwise it is looked up relative to
  // the benchmark's own directory.
  const QString ismdb =
      argc > 1 ? QString::fromLocal8Bit(argv[1])
               : QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/ismdb");
  // The large start values give way to the first measured round.
  double ours = 1e9, peer = 1e9;
  // The move deletes its sources, so each round builds new data in a new temporary directory,
  // which is removed when the round ends. The fastest of three rounds counts for each side.
  for (int round = 0; round < 3; ++round) {
    QTemporaryDir dir;
    ours = std::min(ours, run_ours(dir.path()));
    peer = std::min(peer, run_peer(dir.path(), ismdb));
  }
  std::printf("move 500 x 200 KB: ours %.3f s, peer %.3f s\n", ours, peer);
  // A ratio below 1 means the move was faster than the peer.
  std::printf("RATIO move_documents %.3f\n", ours / peer);
  return 0;
}
