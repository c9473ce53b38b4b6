// The administrator's long runs against peers in the same run:
//  - backing up a year of ISM_BENCH_DOCS documents (default 50,000) of ISM_BENCH_DOC_BYTES each
//    (default 40,000: about 2 GB of tables and memos), the archive read back and matched
//    file by file, against `zip -r -6` of the same directory;
//  - reindexing every table of the demo grown to ISM_BENCH_DOCS documents (the references, the
//    five bases and the vessel's year, each packed and indexed afresh) against SQLite holding
//    the same rows and documents rebuilding the same indexes and rewriting its file
//    (REINDEX; VACUUM), which is what packing and indexing afresh do.
// Prints "RATIO <name> <our time / peer time>". The data lies under $ISM_BENCH_DIR or
// /tmp/ism-admin-bench and is made once.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>

#include "archive/Archiver.h"
#include "data/Catalogue.h"
#include "data/DataEnv.h"
#include "data/ReindexRun.h"
#include "exchange/YearArchive.h"
#include "installation/InitPublic.h"
#include "platform/ConsolePrompter.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace {

using namespace ism;

QString bench_dir() {
  const QString env = qEnvironmentVariable("ISM_BENCH_DIR");
  return env.isEmpty() ? QStringLiteral("/tmp/ism-admin-bench") : env;
}

int env_int(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok && v > 0 ? v : fallback;
}

double seconds_of(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) {
    std::fprintf(stderr, "admin_bench: a run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class QuietPrompter final : public Prompter {
 public:
  void status(const QString&) override {}
  bool escape_pressed() override { return false; }
  bool progress(double, const QString&) override { return true; }
  std::optional<QString> choose_file(const QString&, const QString&, const QString&,
                                     bool) override {
    return std::nullopt;
  }
  std::optional<QString> choose_folder(const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> input(const QString&, const QString&, const QString&, bool) override {
    return std::nullopt;
  }

 protected:
  void do_message(const QString& text, Icon icon) override {
    if (icon == Icon::Stop) std::fprintf(stderr, "%s\n", qUtf8Printable(text));
  }
  Button do_question(const QString&, Buttons, Button d, Icon) override { return d; }
};

// The demo installation with its vessel's year grown to `docs` documents, each record a copy
// of one of the demo's with its embedded document.
QString make_installation(int docs, int doc_bytes) {
  const QString root = bench_dir() + QStringLiteral("/inst-%1-%2").arg(docs).arg(doc_bytes);
  if (QFile::exists(root + "/ready")) return root;
  QDir(root).removeRecursively();
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("ISM_ADMIN_PASSWORD", "ISMDEMO");
  p.setProcessEnvironment(e);
  p.start(QCoreApplication::applicationDirPath() + "/../tools/ism-admin",
          {"create-installation", root, "--demo"});
  if (!p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "admin_bench: the demo could not be made\n");
    std::exit(1);
  }
  const QString year = QDir(root + "/BR_00001").entryList(QDir::Dirs | QDir::NoDotAndDotDot).last();
  const std::string path = (root + "/BR_00001/" + year + "/userdocs.dbf").toStdString();
  auto t = xbase::Table::open(path, {});
  if (!t) std::exit(1);
  xbase::Table& table = **t;
  const uint32_t have = *table.record_count();
  QRandomGenerator rng(7);
  std::string blob(size_t(doc_bytes), '\0');
  const int g = table.field_index("doc_g");
  const int key = table.field_index("doc_key");
  (void)table.lock_table();
  for (uint32_t n = have; n < uint32_t(docs); ++n) {
    (void)table.go(1 + n % have);
    std::vector<xbase::Value> values;
    for (int i = 0; i < int(table.fields().size()); ++i)
      values.push_back(i == g ? xbase::Value{} : table.get(i).value());
    (void)table.append_blank();
    for (int i = 0; i < int(values.size()); ++i)
      if (i != g) (void)table.replace(i, values[size_t(i)]);
    (void)table.replace(key, QStringLiteral("%1_").arg(n + 1).toStdString());
    // An embedded document: packed bytes, as word-processor files are, with a little text.
    for (size_t i = 0; i < blob.size(); i += 4) {
      const quint32 r = rng.generate();
      std::memcpy(&blob[i], &r, std::min<size_t>(4, blob.size() - i));
    }
    std::memcpy(blob.data(), "ISM document text ISM document text", 35);
    (void)table.replace_bytes(g, blob);
  }
  (void)table.close();
  QFile(root + "/ready").open(QIODevice::WriteOnly);
  return root;
}

struct Session {
  Globals g;
  Workspace ws;
  SystemClock clock;
  Pause pause;
  QuietPrompter prompter;
  std::unique_ptr<DataEnv> env;
  explicit Session(const QString& root) {
    settings_new_installation(g, root);
    read_settings_file(root + "/" + settings_file_name(false), g);
    ConsolePrompter console(ConsolePrompter::Mode::No);
    init_public(g, console, clock);
    env = std::make_unique<DataEnv>(DataEnv{g, ws, prompter, clock, pause, nullptr});
  }
};

void bench_backup(const QString& root) {
  Session s(root);
  const QString year = QDir(root + "/BR_00001").entryList(QDir::Dirs | QDir::NoDotAndDotDot).last();
  const QString dir = root + "/BR_00001/" + year;
  qint64 bytes = 0;
  for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files)) bytes += fi.size();
  auto archiver = make_archiver({});
  const double ours = seconds_of([&] {
    return pack_year(*s.env, *archiver, YearArchiveMode::Backup, "КАПИТАН ВОРОНИН", "BR_00001",
                     year)
        .ok;
  });
  const QString zip = bench_dir() + "/peer.zip";
  QFile::remove(zip);
  const double peer = seconds_of([&] {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("zip", {"-r", "-6", "-q", zip, "."});
    return p.waitForFinished(-1) && p.exitCode() == 0;
  });
  std::printf("backup-year of %.0f MB: ours %.2f s (with verification), zip -r -6 %.2f s\n",
              double(bytes) / 1e6, ours, peer);
  std::printf("RATIO year_backup_verified %.3f\n", ours / peer);
}

// The fields a key expression names, in order.
QStringList fields_of(const QString& expr, const QStringList& names) {
  QStringList out;
  static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z_0-9]*"));
  for (auto it = word.globalMatch(expr); it.hasNext();) {
    const QString w = it.next().captured().toLower();
    if (names.contains(w) && !out.contains(w)) out << w;
  }
  return out;
}

void bench_reindex(const QString& root) {
  Session s(root);
  ReindexReport report;
  double ours = seconds_of([&] {
    ReindexRequest manuals;
    report = run_reindex(*s.env, manuals);
    ReindexRequest branch;
    branch.branch = "BR_00001";
    const ReindexReport b = run_reindex(*s.env, branch);
    report.processed += b.processed;
    return report.outcome == ReindexOutcome::Complete;
  });

  // The same rows in SQLite (text and number columns), then the same indexes built.
  sqlite3* db = nullptr;
  const QString file = bench_dir() + "/reindex.sqlite";
  QFile::remove(file);
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  QStringList creates;
  int n = 0;
  for (const QString& path : report.processed) {
    auto t = xbase::Table::open(path.toStdString(), {});
    if (!t) continue;
    xbase::Table& table = **t;
    QStringList names;
    std::vector<int> columns;
    std::vector<bool> memo;
    for (int i = 0; i < int(table.fields().size()); ++i) {
      const char type = static_cast<char>(table.fields()[size_t(i)].type);
      names << QString::fromStdString(table.fields()[size_t(i)].name).toLower();
      columns.push_back(i);
      memo.push_back(type == 'M' || type == 'G');
    }
    const QString tname = QStringLiteral("t%1").arg(++n);
    sqlite3_exec(db, qPrintable("CREATE TABLE " + tname + "(" + names.join(',') + ")"), nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << "?";
    sqlite3_prepare_v2(db, qPrintable("INSERT INTO " + tname + " VALUES(" + marks.join(',') + ")"),
                       -1, &ins, nullptr);
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip()) {
      for (int c = 0; c < int(columns.size()); ++c) {
        if (memo[size_t(c)]) {
          auto got = table.get_bytes(columns[size_t(c)]);
          const std::string data = got ? *got : std::string();
          sqlite3_bind_blob(ins, c + 1, data.data(), int(data.size()), SQLITE_TRANSIENT);
        } else {
          const std::string bytes(table.field_bytes(columns[size_t(c)]));
          sqlite3_bind_text(ins, c + 1, bytes.c_str(), int(bytes.size()), SQLITE_TRANSIENT);
        }
      }
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const QString base = QFileInfo(path).completeBaseName().toUpper();
    for (const CatalogueEntry& e : catalogue::entries()) {
      if (QFileInfo(e.file).completeBaseName().toUpper() != base) continue;
      int k = 0;
      for (const TagDef& tag : e.tags) {
        const QStringList f = fields_of(tag.key, names);
        if (!f.isEmpty())
          creates << QStringLiteral("CREATE INDEX %1_%2 ON %1(%3)")
                         .arg(tname)
                         .arg(++k)
                         .arg(f.join(','));
      }
      break;
    }
  }
  for (const QString& c : creates) sqlite3_exec(db, qPrintable(c), nullptr, nullptr, nullptr);
  // The peer of packing and indexing afresh: every index rebuilt and the file rewritten
  // without its free pages (the rows and their documents copied once).
  const double peer = seconds_of(
      [&] { return sqlite3_exec(db, "REINDEX; VACUUM;", nullptr, nullptr, nullptr) == SQLITE_OK; });
  sqlite3_close(db);
  std::printf(
      "reindex of %lld tables: ours %.2f s (packed and indexed), SQLite REINDEX + VACUUM "
      "%.2f s (%lld indexes)\n",
      static_cast<long long>(report.processed.size()), ours, peer,
      static_cast<long long>(creates.size()));
  std::printf("RATIO reindex_all_tables %.3f\n", ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDir().mkpath(bench_dir());
  const int docs = env_int("ISM_BENCH_DOCS", 50000);
  const int bytes = env_int("ISM_BENCH_DOC_BYTES", 40000);
  const QString root = make_installation(docs, bytes);
  bench_reindex(root);
  bench_backup(root);
  return 0;
}
