// The first page of a 10-page .docx: the warm renderer (the ism-render helper hosting
// LibreOfficeKit, already started) against "soffice --headless --convert-to pdf" of the same
// file in the same run, and the time a page already rendered takes to show (a cache hit).
// Prints "RATIO warm_first_page <ours/soffice>" and "RATIO cache_hit <cache hit/soffice>",
// and the cache hit in milliseconds.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>

#include "installation/DocxWriter.h"
#include "platform/DocumentRenderer.h"

namespace {

std::map<std::string, double> g_seconds;
QTemporaryDir* g_dir = nullptr;
ism::DocumentRenderer* g_renderer = nullptr;
int g_serial = 0;

// About ten pages of a filled form: headings, paragraphs and tables.
QByteArray ten_pages(int serial) {
  ism::DocxWriter w(QStringLiteral("Отчёт о внутренней проверке № %1").arg(serial));
  for (int part = 1; part <= 11; ++part) {
    w.add_heading(QStringLiteral("Раздел %1. Проверка судна").arg(part));
    for (int p = 0; p < 6; ++p)
      w.add_paragraph(
          QStringLiteral(
              "Проверено состояние спасательных средств, противопожарного оборудования и "
              "документации судна. Замечаний по пункту %1.%2 не выявлено; ответственное "
              "лицо ознакомлено с результатами проверки.")
              .arg(part)
              .arg(p + 1));
    QList<QStringList> rows;
    for (int r = 0; r < 12; ++r)
      rows << QStringList{QString::number(r + 1), QStringLiteral("Пункт проверки %1").arg(r + 1),
                          QStringLiteral("Выполнено")};
    w.add_table({QStringLiteral("№"), QStringLiteral("Содержание"), QStringLiteral("Отметка")},
                rows);
  }
  return *w.to_docx();
}

// As a window asks: an asynchronous request, answered through the event loop.
ism::RenderedPage first_page(const QByteArray& docx) {
  ism::RenderedPage page;
  QEventLoop loop;
  QObject::connect(g_renderer, &ism::DocumentRenderer::page_ready, &loop,
                   [&](int, const ism::RenderedPage& p) {
                     page = p;
                     loop.quit();
                   });
  g_renderer->request({QStringLiteral("DOCX"), QString(), docx}, 1, 700);
  loop.exec();
  return page;
}

void BM_WarmRenderer(benchmark::State& state) {
  for (auto _ : state) {
    const QByteArray docx = ten_pages(++g_serial);  // a new document: no cache hit
    const auto start = std::chrono::steady_clock::now();
    const ism::RenderedPage page = first_page(docx);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!page.ok || page.from_cache) state.SkipWithError(qUtf8Printable(page.error));
    state.counters["pages"] = page.page_count;
    state.SetIterationTime(s);
    g_seconds["warm"] += s / state.max_iterations;
  }
}

void BM_Soffice(benchmark::State& state) {
  const QString input = g_dir->filePath(QStringLiteral("report.docx"));
  {
    QFile f(input);
    f.open(QIODevice::WriteOnly);
    f.write(ten_pages(0));
  }
  const QString profile =
      QStringLiteral("file://") + g_dir->filePath(QStringLiteral("soffice-profile"));
  auto convert = [&] {
    QProcess p;
    p.start(QStringLiteral("soffice"),
            {"--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "pdf",
             "--outdir", g_dir->path(), input});
    p.waitForFinished(120000);
    return p.exitCode() == 0 && QFile::exists(g_dir->filePath(QStringLiteral("report.pdf")));
  };
  convert();  // the profile is made once, outside the timing
  for (auto _ : state) {
    QFile::remove(g_dir->filePath(QStringLiteral("report.pdf")));
    const auto start = std::chrono::steady_clock::now();
    if (!convert()) state.SkipWithError("soffice failed");
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    g_seconds["soffice"] += s / state.max_iterations;
  }
}

void BM_CacheHit(benchmark::State& state) {
  const QByteArray docx = ten_pages(-1);
  first_page(docx);
  first_page(docx);
  // The window's path: an asynchronous request answered from the cache.
  for (auto _ : state) {
    QEventLoop loop;
    QObject::connect(g_renderer, &ism::DocumentRenderer::page_ready, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    g_renderer->request({QStringLiteral("DOCX"), QString(), docx}, 1, 700);
    loop.exec();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    g_seconds["cache"] += s / state.max_iterations;
  }
}

BENCHMARK(BM_WarmRenderer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soffice)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheHit)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  g_dir = new QTemporaryDir;
  ism::RendererOptions options;
  options.helper = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/ism-render");
  options.cache_dir = g_dir->filePath(QStringLiteral("cache"));
  options.profile_dir = g_dir->filePath(QStringLiteral("kit-profile"));
  g_renderer = new ism::DocumentRenderer(options);
  // Warm: the helper is started and has converted one document before anything is timed.
  const ism::RenderedPage warm = first_page(ten_pages(-2));
  std::printf("warm-up: %s, %d pages, engine %s\n", warm.ok ? "ok" : qUtf8Printable(warm.error),
              warm.page_count, qUtf8Printable(g_renderer->helper_engine()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("RATIO warm_first_page %.3f\n", g_seconds["warm"] / g_seconds["soffice"]);
  std::printf("RATIO cache_hit %.4f\n", g_seconds["cache"] / g_seconds["soffice"]);
  std::printf("cache hit: %.1f ms\n", g_seconds["cache"] * 1000);
  delete g_renderer;
  delete g_dir;
  return 0;
}
