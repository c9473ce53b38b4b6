/*
 * Answers requests for page images by ticket, keeping each open request in pending_ until finish()
 * or cancel() takes it out. Pictures, PDFs and office files already converted go straight to
 * draw() on a later turn of the event loop; other office files pass through the helper process
 * first, and conversion_done() then draws for every ticket with the same content key. The blocking
 * calls are built on the same request path with a local event loop. The cache holds both converted
 * PDFs and drawn pages, so repeated requests skip the costly steps.
 */
#include "platform/DocumentRenderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

#include "platform/RenderHelperProcess.h"

namespace ism {
namespace {

const QStringList& picture_extensions() {
  static const QStringList list{"JPG", "JPEG", "PNG", "BMP", "GIF", "TIF", "TIFF", "ICO", "CUR"};
  return list;
}
// The kinds that must become a PDF before draw() can show them.
const QStringList& office_extensions() {
  static const QStringList list{"DOC",  "DOCX", "RTF", "ODT", "XLS",
                                "XLSX", "ODS",  "TXT", "WMF", "EMF"};
  return list;
}

constexpr int kDefaultWidth = 700;
// Sum of the pending_ sizes of all renderers in the process. Whatever adds to or removes from
// pending_ must change it too, or pending_anywhere() never returns to zero.
int g_pending = 0;  // one thread: the event loop's

}  // namespace

// Holds its own copy of the document, so the request does not depend on the caller's object. It is
// shared by pointer so that a job being drawn outlives its removal from pending_.
struct DocumentRenderer::Pending {
  QString key;
  EmbeddedDocument document;
  int page = 1;
  int width = kDefaultWidth;
};

DocumentRenderer::DocumentRenderer(RendererOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      cache_(options_.cache_dir),
      writer_(std::make_unique<QThreadPool>()) {
  // One thread, so page images are written one after another.
  writer_->setMaxThreadCount(1);
  qRegisterMetaType<ism::RenderedPage>("ism::RenderedPage");
}

DocumentRenderer::~DocumentRenderer() {
  // Requests still open will get no answer now, so they leave the process-wide count here.
  g_pending -= static_cast<int>(pending_.size());
  writer_->waitForDone();
  // A profile made for this process alone (another held the user's) goes with it.
  if (options_.profile_dir.endsWith(
          QStringLiteral("/lo-profile-%1").arg(QCoreApplication::applicationPid()))) {
    // The helper goes first because it works in the directory that is removed next. The test on
    // the process number keeps the user's common profile from being deleted.
    helper_.reset();
    QDir(options_.profile_dir).removeRecursively();
  }
}

bool DocumentRenderer::can_render(const QString& extension) {
  const QString ext = extension.toUpper();
  return ext == QLatin1String("PDF") || picture_extensions().contains(ext) ||
         office_extensions().contains(ext);
}

bool DocumentRenderer::needs_conversion(const QString& extension) {
  return office_extensions().contains(extension.toUpper());
}

// A page below 1 becomes 1 and a width of 0 or less becomes 700; a page past the end is refused
// later by draw(), once the page count is known.
int DocumentRenderer::request(const EmbeddedDocument& document, int page, int width) {
  const int ticket = next_ticket_++;
  auto p = std::make_shared<Pending>();
  p->key = RenderCache::key_of(document.bytes);
  p->document = document;
  p->page = std::max(1, page);
  p->width = width > 0 ? width : kDefaultWidth;
  pending_.insert(ticket, p);
  ++g_pending;
  const QString ext = document.extension.toUpper();
  if (!needs_conversion(ext) || cache_.has_pdf(p->key)) {
    // Drawn on the next turn of the event loop, so that every caller sees one path.
    QTimer::singleShot(0, this, [this, ticket] {
      // Looked up again because cancel() may have removed the ticket since the timer was set.
      auto it = pending_.find(ticket);
      if (it == pending_.end()) return;
      auto job = *it;
      finish(ticket, draw(job->key, job->document, job->page, job->width));
    });
    return ticket;
  }
  start_conversion(ticket);
  return ticket;
}

void DocumentRenderer::cancel(int ticket) {
  if (pending_.remove(ticket)) --g_pending;
}

int DocumentRenderer::pending_anywhere() { return g_pending; }

// Of several tickets with the same key, the lowest starts the helper. If 4 and 7 ask for the same
// bytes, 7 returns here and conversion_done() answers 4 and then 7.
void DocumentRenderer::start_conversion(int ticket) {
  auto job = pending_.value(ticket);
  if (!job) return;
  // Another request for the same document already converts it: its answer serves both.
  for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
    if (it.key() != ticket && it.value()->key == job->key && it.key() < ticket) return;
  QDir().mkpath(cache_.entry_dir(job->key));
  const QString input =
      cache_.entry_dir(job->key) + QStringLiteral("/input.") + job->document.extension.toLower();
  // The input appears under its name at commit(), after all bytes are written, so the helper is
  // not given a half-written file.
  QSaveFile in(input);
  if (!in.open(QIODevice::WriteOnly) ||
      in.write(job->document.bytes) != job->document.bytes.size() || !in.commit()) {
    conversion_done(job->key, false,
                    QStringLiteral("The document cannot be written to %1.").arg(input));
    return;
  }
  if (!helper_) helper_ = std::make_unique<RenderHelperProcess>(options_, this);
  // A working name apart from the cached PDF: a conversion that breaks off leaves no file that
  // could pass for a finished one.
  const QString output = cache_.entry_dir(job->key) + QStringLiteral("/convert.pdf");
  const QString key = job->key;
  // The helper's answer comes later, when the renderer may be gone; the callback then returns
  // without touching anything.
  QPointer<DocumentRenderer> self(this);
  helper_->convert(input, output, options_.time_limit_ms,
                   [self, key, input, output](bool ok, const QString& error) {
                     if (!self) return;
                     QFile::remove(input);
                     // The PDF must be in the cache before conversion_done() runs, since draw()
                     // reads it from there. This happens even if the ticket was cancelled
                     // meanwhile, so a later request can use the result.
                     if (ok && !self->cache_.put_pdf(key, output)) {
                       self->conversion_done(
                           key, false, QStringLiteral("The rendered document cannot be stored."));
                       return;
                     }
                     QFile::remove(output);
                     self->conversion_done(key, ok, error);
                   });
}

void DocumentRenderer::conversion_done(const QString& key, bool ok, const QString& error) {
  // Collected before any is answered: finish() removes from pending_, and a slot of page_ready()
  // may add or cancel requests, which would upset an iteration over the hash.
  QList<int> tickets;
  for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
    if (it.value()->key == key) tickets << it.key();
  // The hash has no useful order; sorting answers the requests in the order they were made.
  std::sort(tickets.begin(), tickets.end());
  for (int t : tickets) {
    auto job = pending_.value(t);
    // A slot called for an earlier ticket may have cancelled this one.
    if (!job) continue;
    if (ok) {
      finish(t, draw(key, job->document, job->page, job->width));
    } else {
      RenderedPage failed;
      failed.page = job->page;
      failed.error = error.isEmpty() ? QStringLiteral("The document cannot be rendered.") : error;
      finish(t, failed);
    }
  }
}

// The ticket is removed and the count lowered before the signal, so a slot already sees the
// request as closed. A ticket that is no longer pending emits nothing.
void DocumentRenderer::finish(int ticket, RenderedPage page) {
  if (!pending_.remove(ticket)) return;
  --g_pending;
  emit page_ready(ticket, page);
}

// Tries the cheapest source first: a picture straight from its bytes, then a cached page image,
// then the PDF itself. Failures come back as text in error with ok left false. An office file must
// have its PDF in the cache by now.
RenderedPage DocumentRenderer::draw(const QString& key, const EmbeddedDocument& document, int page,
                                    int width) {
  RenderedPage out;
  out.page = page;
  const QString ext = document.extension.toUpper();
  if (picture_extensions().contains(ext)) {
    QImage image;
    if (!image.loadFromData(document.bytes)) {
      out.error = QStringLiteral("The picture cannot be read.");
      return out;
    }
    // Pictures keep their own size, so width plays no part and no page image is cached.
    out.page_count = 1;
    if (page > 1) {
      out.error = QStringLiteral("The document has 1 page.");
      return out;
    }
    out.image = image;
    out.ok = true;
    return out;
  }
  if (auto cached = cache_.page(key, page, width)) {
    out.image = *cached;
    // If the count was not stored, the page number stands in, as the document has at least that
    // many pages.
    out.page_count = cache_.page_count(key).value_or(page);
    out.ok = true;
    out.from_cache = true;
    return out;
  }
  QPdfDocument pdf;
  QBuffer buffer;
  QByteArray bytes;
  if (ext == QLatin1String("PDF")) {
    bytes = document.bytes;
  } else {
    QFile f(cache_.pdf_path(key));
    if (!f.open(QIODevice::ReadOnly)) {
      out.error = QStringLiteral("The rendered document is missing from the cache.");
      return out;
    }
    bytes = f.readAll();
  }
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  pdf.load(&buffer);
  if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() <= 0) {
    out.error = QStringLiteral("The PDF document cannot be read.");
    return out;
  }
  out.page_count = pdf.pageCount();
  // Kept so that a later hit on a cached page can report the count without opening the PDF.
  cache_.set_page_count(key, out.page_count);
  if (page > out.page_count) {
    out.error = QStringLiteral("The document has %1 pages.").arg(out.page_count);
    return out;
  }
  const QSizeF points = pdf.pagePointSize(page - 1);
  // Keeps the page's proportions: 595 x 842 points at width 700 give 700 * 842 / 595, rounded to
  // 991. A page without a width is drawn square.
  const int height = points.width() > 0 ? qRound(width * points.height() / points.width()) : width;
  const QImage drawn = pdf.render(page - 1, QSize(width, height));
  if (drawn.isNull()) {
    out.error = QStringLiteral("The page cannot be drawn.");
    return out;
  }
  // Pages are drawn on paper: a transparent page would show the window behind it.
  QImage paper(drawn.size(), QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.drawImage(0, 0, drawn);
  // The painter must let go of the image before it is stored or handed to the writer thread.
  painter.end();
  // Stored for the next time in the background: the page is shown without waiting for it.
  if (blocking_ > 0)
    cache_.put_page(key, page, width, paper);
  else
    writer_->start(
        [cache = cache_, key, page, width, paper] { cache.put_page(key, page, width, paper); });
  out.image = paper;
  out.ok = true;
  return out;
}

// Waits in a local event loop, so other events of the program are handled meanwhile. While
// blocking_ is above zero, draw() writes pages to the cache before it returns.
RenderedPage DocumentRenderer::render_page(const EmbeddedDocument& document, int page, int width,
                                           int time_limit_ms) {
  // The default leaves 5 seconds beyond the conversion limit, so the helper's own error can arrive
  // first: 60000 ms gives 65000 ms.
  const int limit = time_limit_ms > 0 ? time_limit_ms : options_.time_limit_ms + 5000;
  RenderedPage result;
  bool done = false;
  // The blocking form's callers (reports, search, the headless commands) read the cache next.
  ++blocking_;
  QEventLoop loop;
  const int ticket = request(document, page, width);
  auto c = connect(this, &DocumentRenderer::page_ready, &loop, [&](int t, const RenderedPage& p) {
    // Answers to other requests can arrive while this loop runs.
    if (t != ticket) return;
    result = p;
    done = true;
    loop.quit();
  });
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  if (!done) loop.exec();
  // The slot refers to local variables, so it must not outlive this call.
  disconnect(c);
  --blocking_;
  if (!done) {
    // Takes the ticket out of pending_, so a late answer is not emitted.
    cancel(ticket);
    result.page = page;
    result.error =
        QStringLiteral("The document could not be rendered within %1 s.").arg(limit / 1000);
  }
  return result;
}

std::optional<QString> DocumentRenderer::pdf_of(const EmbeddedDocument& document, QString* error,
                                                int time_limit_ms) {
  const QString key = RenderCache::key_of(document.bytes);
  const QString ext = document.extension.toUpper();
  if (ext == QLatin1String("PDF")) {
    if (!cache_.has_pdf(key)) {
      QDir().mkpath(cache_.entry_dir(key));
      // Written through QSaveFile so that a reader of the cache does not find half a PDF under the
      // final name.
      QSaveFile f(cache_.pdf_path(key));
      if (!f.open(QIODevice::WriteOnly) || f.write(document.bytes) != document.bytes.size() ||
          !f.commit()) {
        if (error) *error = QStringLiteral("The document cannot be written to the cache.");
        return std::nullopt;
      }
    }
    return cache_.pdf_path(key);
  }
  if (!needs_conversion(ext)) {
    if (error) *error = QStringLiteral("A document of kind %1 has no pages to convert.").arg(ext);
    return std::nullopt;
  }
  if (!cache_.has_pdf(key)) {
    // Asked for its side effect, the converted PDF in the cache; the small image is dropped. If
    // drawing fails but the PDF exists, the call still succeeds.
    const RenderedPage first = render_page(document, 1, 200, time_limit_ms);
    if (!first.ok && !cache_.has_pdf(key)) {
      if (error) *error = first.error;
      return std::nullopt;
    }
  }
  return cache_.pdf_path(key);
}

// An empty list means a picture, which has no text pages; nullopt means failure. Entry i of the
// list belongs to page i + 1.
std::optional<QStringList> DocumentRenderer::text_of(const EmbeddedDocument& document,
                                                     QString* error, int time_limit_ms) {
  if (picture_extensions().contains(document.extension.toUpper())) return QStringList();
  const std::optional<QString> path = pdf_of(document, error, time_limit_ms);
  if (!path) return std::nullopt;
  QPdfDocument pdf;
  pdf.load(*path);
  if (pdf.status() != QPdfDocument::Status::Ready) {
    if (error) *error = QStringLiteral("The PDF document cannot be read.");
    return std::nullopt;
  }
  QStringList pages;
  for (int i = 0; i < pdf.pageCount(); ++i) pages << pdf.getAllText(i).text();
  return pages;
}

// These three give false, an empty string and 0 until the first conversion creates the helper
// object.
bool DocumentRenderer::helper_running() const { return helper_ && helper_->running(); }
QString DocumentRenderer::helper_engine() const { return helper_ ? helper_->engine() : QString(); }
int DocumentRenderer::helper_starts() const { return helper_ ? helper_->starts() : 0; }
void DocumentRenderer::stop_helper() {
  if (helper_) helper_->stop();
}

RendererOptions renderer_options_for(const QString& temp_dir) {
  RendererOptions o;
  o.cache_dir = QDir(temp_dir).absoluteFilePath(QStringLiteral("render"));
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                       QStringLiteral("/ism");
  QDir().mkpath(base);
  // -1: not tried yet; 0: this process holds the lock; 1: it could not be taken. The outcome is
  // kept, so later calls choose the same profile.
  static int held = -1;  // the profile's lock, kept for the life of the process
  if (held < 0) {
    const QByteArray lock = QFile::encodeName(base + QStringLiteral("/lo-profile.lock"));
    // Close-on-exec keeps child processes from inheriting the descriptor and holding the lock
    // after this process ends.
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0) {
      // The descriptor stays open on purpose: closing it would give up the lock.
      held = 0;
    } else {
      if (fd >= 0) ::close(fd);
      held = 1;
    }
  }
  // The process number at the end, as in "lo-profile-4321", is what the destructor looks for when
  // it removes the directory.
  o.profile_dir =
      held == 0 ? base + QStringLiteral("/lo-profile")
                : base + QStringLiteral("/lo-profile-%1").arg(QCoreApplication::applicationPid());
  return o;
}

DocumentRenderer& shared_renderer(const RendererOptions& options) {
  // The application object owns the renderer and deletes it at exit; the QPointer then turns null
  // instead of dangling.
  static QPointer<DocumentRenderer> renderer;
  if (!renderer) renderer = new DocumentRenderer(options, QCoreApplication::instance());
  return *renderer;
}

}  // namespace ism
