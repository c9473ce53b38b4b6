// Importing a received package of 5,000 documents (about 1 GB) into the office: our import
// (unpack into a private directory, check the manifest, append every document with a new key
// under the table lock) against the same work done by hand with the peers: `unzip` of the same
// archive plus `ismdb append` of the same records. Both start from a fresh copy of the same
// installation. Prints "RATIO import_vs_unzip_append <ours / peer>" and the extra disk our
// import needs at its peak, as a multiple of the package's size ("DISK ...").
//
// The data (the installation, the package and the peer's JSON lines) is made once under
// $ISM_BENCH_DIR or /tmp/ism-exchange-bench; ISM_BENCH_DOCS and ISM_BENCH_DOC_KB change the
// size (default 5000 documents of 200 KB).
#include <sys/statvfs.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "archive/Archiver.h"
#include "data/Opener.h"
#include "exchange/ExchangeSite.h"
#include "exchange/Package.h"
#include "exchange/PackageDescription.h"
#include "exchange/PackageImport.h"
#include "exchange/PackageManifest.h"
#include "installation/InitPublic.h"
#include "installation/Installation.h"
#include "platform/ConsolePrompter.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

QString bench_dir() {
  const QString env = qEnvironmentVariable("ISM_BENCH_DIR");
  return env.isEmpty() ? QStringLiteral("/tmp/ism-exchange-bench") : env;
}

int env_int(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariable(name).toInt(&ok);
  return ok && v > 0 ? v : fallback;
}

bool run(const QString& program, const QStringList& args, const QString& in = {},
         const QString& out = {}) {
  QProcess p;
  if (!in.isEmpty()) p.setStandardInputFile(in);
  if (!out.isEmpty()) p.setStandardOutputFile(out);
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

qint64 tree_size(const QString& dir) {
  qint64 total = 0;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) total += it.nextFileInfo().size();
  return total;
}

struct Data {
  QString office;   // the installation as made
  QString package;  // the ".ISM"
  QString archive;  // its archive alone, for unzip
  QString jsonl;    // its records, for ismdb append
  QString branch;
  QString year;
};

void fail(const char* what) {
  std::fprintf(stderr, "exchange_import_bench: %s\n", what);
  std::exit(1);
}

Data prepare(const QString& tools) {
  Data d;
  const QString root = bench_dir();
  d.office = root + "/office";
  d.package = root + "/package/КАПИТАН ВОРОНИН_01_12_2026_10_00.ISM";
  d.archive = root + "/package/archive.zip";
  d.jsonl = root + "/package/records.jsonl";
  const int docs = env_int("ISM_BENCH_DOCS", 5000);
  const int kb = env_int("ISM_BENCH_DOC_KB", 200);
  const QString marker = root + QStringLiteral("/ready-%1x%2").arg(docs).arg(kb);
  ConsolePrompter prompter(ConsolePrompter::Mode::Yes);
  SystemClock clock;
  if (!QFile::exists(marker)) {
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/package");
    Installation inst(prompter, clock);
    InstallationOptions o;
    o.root = d.office;
    o.demo = true;
    if (!inst.create(o).ok()) fail("cannot make the installation");
    // EXP_DOCS with the structure of the office's USERDOCS, documents of incompressible bytes
    // (filled documents are compressed files already).
    Globals& g = inst.globals();
    Workspace ws;
    Pause pause;
    DataEnv env{g, ws, prompter, clock, pause, nullptr};
    const QString branch = office_vessel_branch(env, kVessel);
    const QString year = QString::number(clock.now().date().year());
    const QString staging = root + "/package/staging";
    QDir().mkpath(staging);
    auto from = xbase::Table::open(
        resolve_path(QStringLiteral("%1/%2/%3/userdocs.dbf").arg(d.office, branch, year))
            .toStdString());
    if (!from || !xbase::copy_structure(**from, (staging + "/EXP_DOCS.DBF").toStdString()).ok())
      fail("cannot make EXP_DOCS");
    auto t = xbase::Table::open((staging + "/EXP_DOCS.DBF").toStdString());
    QRandomGenerator rng(7);
    std::string bytes(size_t(kb) * 1024, '\0');
    for (int i = 0; i < docs; ++i) {
      for (size_t k = 0; k + 4 <= bytes.size(); k += 4) {
        const quint32 v = rng.generate();
        std::memcpy(&bytes[k], &v, 4);
      }
      (void)(*t)->append_blank();
      (void)(*t)->replace((*t)->field_index("doc_key"), xbase::Value(std::to_string(i + 1) + "_"));
      (void)(*t)->replace((*t)->field_index("doc_parent"), xbase::Value(std::string("2_")));
      (void)(*t)->replace((*t)->field_index("doc_note"),
                          xbase::Value("Отчёт " + std::to_string(i)));
      (void)(*t)->replace((*t)->field_index("typ_doc"), xbase::Value(std::string("D")));
      (void)(*t)->replace((*t)->field_index("doc_date"), xbase::Date::from_ymd(2026, 12, 1));
      (void)(*t)->replace((*t)->field_index("doc_g"), xbase::Bytes{bytes});
      (void)(*t)->flush();
    }
    (void)(*t)->close();
    (*t).reset();
    AddJob job;
    job.archive = d.archive;
    job.sources = {staging + "/*.*"};
    job.paths = StoredPaths::Relative;
    QDir().mkpath(root + "/scratch");
    if (!add_with_manifest(*make_archiver({}), {job}, {}, root + "/scratch").ok())
      fail("cannot pack");
    PackageDescription desc;
    desc.vessel = kVessel;
    desc.side = kSideBranch;
    desc.addressee = QStringLiteral("Office");
    desc.content = outgoing_mail_content(docs);
    desc.date_time = QStringLiteral("01.12.2026 10:00");
    desc.comment = QStringLiteral("bench");
    QFile::copy(d.archive, root + "/package/P.RAR");
    const QString sealed = seal_package(root + "/package/P.RAR", make_package_description(desc));
    if (sealed.isEmpty() || !QFile::rename(sealed, d.package)) fail("cannot seal");
    if (!run(tools + "/ismdb", {QStringLiteral("dump"), staging + "/EXP_DOCS.DBF"}, {}, d.jsonl))
      fail("cannot dump the records");
    QDir(staging).removeRecursively();
    QFile(marker).open(QIODevice::WriteOnly);
  }
  Globals g;
  settings_new_installation(g, d.office);
  read_settings_file(d.office + "/rada.mem", g);
  init_public(g, prompter, clock);
  Workspace ws;
  Pause pause;
  DataEnv env{g, ws, prompter, clock, pause, nullptr};
  d.branch = office_vessel_branch(env, kVessel);
  d.year = QStringLiteral("2026");
  return d;
}

QString fresh_copy(const Data& d) {
  const QString work = bench_dir() + "/work";
  QDir(work).removeRecursively();
  if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), d.office, work})) fail("cannot copy");
  // The settings name the original directories: point them at the copy.
  QFile f(work + "/rada.mem");
  f.open(QIODevice::ReadOnly);
  QByteArray text = f.readAll();
  f.close();
  text.replace(d.office.toUtf8(), work.toUtf8());
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text);
  return work;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace
}  // namespace ism

int main(int argc, char** argv) {
  using namespace ism;
  // The demo installation draws its page pictures.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString tools = QCoreApplication::applicationDirPath() + "/../tools";
  const Data d = prepare(tools);
  const qint64 package_size = QFileInfo(d.package).size();
  std::printf("package: %s, %.0f MB\n", qUtf8Printable(QFileInfo(d.package).fileName()),
              package_size / 1048576.0);

  // Ours, with the private directories inside the copy so that its size shows what it needs.
  QString work = fresh_copy(d);
  qputenv("TMPDIR", (work + "/TMP").toUtf8());
  Globals g;
  ConsolePrompter prompter(ConsolePrompter::Mode::Yes);
  SystemClock clock;
  settings_new_installation(g, work);
  read_settings_file(work + "/rada.mem", g);
  init_public(g, prompter, clock);
  const QString received = work + "/MAIL/IMPORT/" + QFileInfo(d.package).fileName();
  QFile::copy(d.package, received);
  const qint64 before = tree_size(work);
  std::atomic<bool> done{false};
  std::atomic<qint64> peak{before};
  std::thread sampler([&] {
    while (!done) {
      peak = std::max<qint64>(peak, tree_size(work));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  auto start = std::chrono::steady_clock::now();
  {
    ExchangeSite site(g, prompter, clock, kVessel, d.branch);
    ImportOptions options;
    options.again = true;
    const ImportResult r = import_package(site, received, options);
    if (!r.result.ok) {
      std::fprintf(stderr, "%s\n", qUtf8Printable(r.result.message));
      fail("our import failed");
    }
  }
  const double ours = seconds_since(start);
  done = true;
  sampler.join();
  const qint64 after = tree_size(work);

  // The peer: unzip the same archive, append the same records.
  work = fresh_copy(d);
  const QString target =
      resolve_path(QStringLiteral("%1/%2/%3/userdocs.dbf").arg(work, d.branch, d.year));
  start = std::chrono::steady_clock::now();
  if (!run(QStringLiteral("unzip"),
           {QStringLiteral("-qo"), d.archive, QStringLiteral("-d"), work + "/unzipped"}))
    fail("unzip failed");
  if (!run(tools + "/ismdb", {QStringLiteral("append"), target}, d.jsonl))
    fail("ismdb append failed");
  const double peer = seconds_since(start);
  QDir(bench_dir() + "/work").removeRecursively();

  std::printf("ours %.2f s, unzip + ismdb append %.2f s\n", ours, peer);
  std::printf("DISK extra_at_peak %.2f x package (peak %.0f MB above the result)\n",
              double(peak - after) / double(package_size), (peak - after) / 1048576.0);
  std::printf("RATIO import_vs_unzip_append %.3f\n", ours / peer);
  return 0;
}
