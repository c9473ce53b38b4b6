// The renderer client: turns an embedded document into page images (and office files into
// PDF) without blocking the window that asks.
//
// Pictures are drawn as they are; PDFs are drawn with QtPdf; word-processor and spreadsheet
// files (DOC, DOCX, RTF, ODT, XLS, XLSX, ODS) are first converted to PDF by the helper program
// ism-render (tools/ism-render), a resident process of ours hosting LibreOfficeKit, started on
// the first such request with a private profile directory. The client gives each conversion a
// time limit; a helper that crashes or overruns it is killed and started again for the next
// request (the request that hung fails with a clear message, it is not retried). Without
// LibreOfficeKit the helper converts with "soffice --headless --convert-to pdf" under a
// private profile. Results are cached by the SHA-256 of the document's bytes (RenderCache.h).
//
// Threads: one. request() returns at once and page_ready() is emitted later from the event
// loop (also for a cache hit, so callers see one path). The blocking forms run a local event
// loop until the answer or the time limit; they are for the headless commands, reports and
// text extraction, never for a window's event handler.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>

#include "platform/EmbeddedDocument.h"
#include "platform/RenderCache.h"

namespace ism {

class RenderHelperProcess;

struct RendererOptions {
  QString helper;       // ism-render; empty: "ism-render" beside the running program
  QString cache_dir;    // RenderCache directory (dir_tmp + "/render" in the program)
  QString profile_dir;  // LibreOffice's private profile; empty: cache_dir + "/profile"
  QString soffice = QStringLiteral("soffice");                           // the fallback converter
  QString program_dir = QStringLiteral("/usr/lib/libreoffice/program");  // LibreOfficeKit
  bool use_kit = true;            // false: the helper converts through soffice
  int time_limit_ms = 60000;      // per document
  qint64 memory_limit_mb = 4096;  // address space of the helper; 0: none
};

struct RenderedPage {
  bool ok = false;
  QString error;       // why not, for the user (one line)
  QImage image;        // the page, `width` pixels wide (pictures: their own size when smaller)
  int page = 1;        // 1-based
  int page_count = 0;  // of the document
  bool from_cache = false;
};

class DocumentRenderer : public QObject {
  Q_OBJECT
 public:
  explicit DocumentRenderer(RendererOptions options, QObject* parent = nullptr);
  ~DocumentRenderer() override;

  const RendererOptions& options() const { return options_; }
  RenderCache& cache() { return cache_; }

  // True when the extension (no dot, any case) is one this renderer can draw.
  static bool can_render(const QString& extension);
  // True when the extension needs the helper (office files).
  static bool needs_conversion(const QString& extension);

  // Asks for page `page` (1-based) of document drawn `width` pixels wide. Returns a ticket;
  // page_ready(ticket, result) follows. A page past the end gives the last page's count and
  // an error.
  int request(const EmbeddedDocument& document, int page, int width);
  // Forgets a pending request (its answer is not emitted).
  void cancel(int ticket);

  // The blocking forms (see above). time_limit_ms 0: the options' limit.
  RenderedPage render_page(const EmbeddedDocument& document, int page, int width,
                           int time_limit_ms = 0);
  // The document as a PDF file in the cache; nullopt with *error when it cannot be made.
  // A PDF document is written to the cache as it is.
  std::optional<QString> pdf_of(const EmbeddedDocument& document, QString* error,
                                int time_limit_ms = 0);
  // The text of each page (for full-text search): from the PDF through QtPdf; pictures give
  // no pages; nullopt with *error when the document cannot be converted or read.
  std::optional<QStringList> text_of(const EmbeddedDocument& document, QString* error,
                                     int time_limit_ms = 0);

  // Requests not answered yet, of every renderer of the process (the screenshot start waits
  // for them).
  static int pending_anywhere();

  // Whether the helper runs now, and which engine it uses ("kit", "soffice"; empty before
  // the first conversion). For the headless commands' diagnostics and for tests.
  bool helper_running() const;
  QString helper_engine() const;
  int helper_starts() const;  // how many times the helper was started (restarts included)
  // Stops the helper now (it is started again on the next conversion).
  void stop_helper();

 signals:
  void page_ready(int ticket, const ism::RenderedPage& page);

 private:
  struct Pending;
  void start_conversion(int ticket);
  void conversion_done(const QString& key, bool ok, const QString& error);
  void finish(int ticket, RenderedPage page);
  RenderedPage draw(const QString& key, const EmbeddedDocument& document, int page, int width);

  RendererOptions options_;
  RenderCache cache_;
  std::unique_ptr<RenderHelperProcess> helper_;
  QHash<int, std::shared_ptr<Pending>> pending_;
  int next_ticket_ = 1;
  // Pages drawn for a window are written to the cache here, after they are shown.
  std::unique_ptr<QThreadPool> writer_;
  int blocking_ = 0;
};

// The options of the program and the headless commands: the cache under temp_dir
// (temp_dir + "/render", shared by the workstations of the installation) and a LibreOffice
// profile of this user ($XDG_CACHE_HOME/ism/lo-profile), held by one process at a time; a
// second process of the same user gets a profile of its own ("lo-profile-<pid>").
RendererOptions renderer_options_for(const QString& temp_dir);

// The program-wide renderer of a process (made on first use with `options`, which later calls
// ignore). Windows share it so that one helper serves them all.
DocumentRenderer& shared_renderer(const RendererOptions& options);

}  // namespace ism
