/*
 * Drives DocumentRenderer with the real helper program and with shell scripts put in its place.
 * The fixture gives each test its own cache and profile below a temporary directory, so
 * helper_starts() and from_cache show whether a page was converted or reused. The tests go from a
 * good document through queued requests and broken input to a helper that hangs, exits or runs out
 * of memory, and then to conversion by soffice. Most of them use the same two-page RTF text, whose
 * words and page count they look for.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/DocumentRenderer.h"
#include "platform/OleObject.h"

namespace ism {
namespace {

// Two pages of text with Cyrillic, as an RTF file that LibreOffice reads.
const QByteArray kTwoPages =
    "{\\rtf1\\ansi\\ansicpg1251\\paperw11906\\paperh16838{\\fonttbl{\\f0 Liberation "
    "Serif;}}\\f0\\fs28 "
    "\\'cf\\'f0\\'ee\\'e2\\'e5\\'f0\\'ea\\'e0 checklist one\\par\\page second page\\par}";

class DocumentRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Renderers made from these options within one test share the cache directory; a second one
  // stands for a later run of the program.
  RendererOptions options() const {
    RendererOptions o;
    o.helper = QStringLiteral(ISM_RENDER_EXE);
    o.cache_dir = dir_.path() + QStringLiteral("/cache");
    o.profile_dir = dir_.path() + QStringLiteral("/profile");
    o.time_limit_ms = 60000;
    return o;
  }
  // Writes a shell script that can be given to the renderer as its helper, and returns its path.
  QString script(const QString& name, const QString& body) const {
    const QString path = dir_.path() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    // The file must be closed before it is run: Linux refuses to execute a file that is still open
    // for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(DocumentRendererTest, OfficeDocumentRendersThroughLibreOfficeKitAndIsCached) {
  DocumentRenderer renderer(options());
  const EmbeddedDocument doc{"RTF", "check.rtf", kTwoPages};
  const RenderedPage first = renderer.render_page(doc, 1, 700);
  ASSERT_TRUE(first.ok) << first.error.toStdString();
  EXPECT_EQ(renderer.helper_engine(), QStringLiteral("kit"));
  EXPECT_EQ(first.page_count, 2);
  EXPECT_EQ(first.image.width(), 700);
  // At a width of 700 this asks for a height near 990; the tolerance of 0.02 allows about 14
  // pixels either way.
  EXPECT_NEAR(double(first.image.height()) / first.image.width(), 297.0 / 210.0, 0.02);  // A4
  EXPECT_FALSE(first.from_cache);
  // Ink on the page, on white paper.
  EXPECT_EQ(QColor(first.image.pixel(2, 2)), QColor(Qt::white));
  // Looks at every third pixel in both directions and stops at the first dark one, which is enough
  // to tell text from a blank page.
  bool ink = false;
  for (int y = 0; y < first.image.height() && !ink; y += 3)
    for (int x = 0; x < first.image.width() && !ink; x += 3)
      ink = qGray(first.image.pixel(x, y)) < 100;
  EXPECT_TRUE(ink);

  const RenderedPage again = renderer.render_page(doc, 1, 700);
  EXPECT_TRUE(again.ok && again.from_cache);
  const RenderedPage second = renderer.render_page(doc, 2, 700);
  EXPECT_TRUE(second.ok);
  // A page past the end is an error; it is not replaced by the last page.
  EXPECT_FALSE(renderer.render_page(doc, 3, 700).ok);
  // A new renderer (a later run) finds the pages without the helper.
  DocumentRenderer later(options());
  EXPECT_TRUE(later.render_page(doc, 1, 700).from_cache);
  // The zero shows that the page came from the shared cache directory without the helper being
  // started.
  EXPECT_EQ(later.helper_starts(), 0);

  QString error;
  const auto text = renderer.text_of(doc, &error);
  ASSERT_TRUE(text) << error.toStdString();
  // One text per page; the size is asserted because both entries are read at the end.
  ASSERT_EQ(text->size(), 2);
  // The PDF it made is a PDF document of its own: drawn directly, without the helper.
  const auto pdf = renderer.pdf_of(doc, &error);
  ASSERT_TRUE(pdf);
  QFile file(*pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  DocumentRenderer pdf_only(options());
  const RenderedPage drawn = pdf_only.render_page({"PDF", "", file.readAll()}, 2, 500);
  EXPECT_TRUE(drawn.ok && drawn.page_count == 2);
  EXPECT_EQ(pdf_only.helper_starts(), 0);
  // The RTF spells this word in code page 1251 escapes, so it comes out right only when the
  // conversion honours that code page.
  EXPECT_TRUE(text->at(0).contains(QStringLiteral("Проверка"))) << text->at(0).toStdString();
  EXPECT_TRUE(text->at(1).contains(QStringLiteral("second page")));
}

TEST_F(DocumentRendererTest, AsyncRequestAnswersLaterAndSeveralRequestsShareOneConversion) {
  DocumentRenderer renderer(options());
  const EmbeddedDocument doc{"RTF", "", kTwoPages};
  QList<RenderedPage> answers;
  QObject::connect(&renderer, &DocumentRenderer::page_ready,
                   [&](int, const RenderedPage& p) { answers << p; });
  renderer.request(doc, 1, 400);
  renderer.request(doc, 2, 400);
  EXPECT_TRUE(answers.isEmpty());  // nothing is drawn inside request()
  QElapsedTimer clock;
  clock.start();
  // The answers arrive through the event loop, which has to be turned by hand here. The limit of
  // 60 s keeps a lost answer from hanging the test.
  while (answers.size() < 2 && clock.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(answers.size(), 2);
  EXPECT_TRUE(answers[0].ok && answers[1].ok);
  // Both pages come from one document, so a single start of the helper must serve them.
  EXPECT_EQ(renderer.helper_starts(), 1);
}

TEST_F(DocumentRendererTest, UnreadableDocumentGivesAClearErrorAndTheRendererGoesOn) {
  DocumentRenderer renderer(options());
  // The three inputs begin with the signatures of their formats, ZIP, PDF and JPEG, but nothing
  // valid follows. Each must fail by itself without spoiling the renderer for the good document at
  // the end.
  const RenderedPage bad =
      renderer.render_page({"DOCX", "", QByteArray("PK\x03\x04 not really", 15)}, 1, 300);
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error.isEmpty());
  EXPECT_FALSE(renderer.render_page({"PDF", "", QByteArray("%PDF-1.4 torn")}, 1, 300).ok);
  EXPECT_FALSE(
      renderer.render_page({"JPG", "", QByteArray("\xFF\xD8\xFF nothing", 11)}, 1, 300).ok);
  EXPECT_TRUE(renderer.render_page({"RTF", "", kTwoPages}, 1, 300).ok);
}

TEST_F(DocumentRendererTest, HungOrCrashedHelperIsRestartedForTheNextDocument) {
  RendererOptions o = options();
  // The script reports that it is ready and then never answers, so the time limit is what ends the
  // wait. exec puts sleep in the shell's place, so stopping the process leaves no child behind.
  o.helper = script("hang.sh", "echo '{\"ready\":true,\"engine\":\"test\"}'; exec sleep 60");
  o.time_limit_ms = 800;
  DocumentRenderer hung(o);
  QElapsedTimer clock;
  clock.start();
  const RenderedPage late = hung.render_page({"RTF", "", kTwoPages}, 1, 300);
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_FALSE(late.ok);
  // The limit of 800 ms appears as 1 s in the message.
  EXPECT_EQ(late.error, QStringLiteral("The document could not be rendered within 1 s."));
  // The added blank makes the bytes a different document.
  EXPECT_FALSE(hung.render_page({"RTF", "", kTwoPages + " "}, 1, 300).ok);
  // One start for each document: the hung helper is not used again.
  EXPECT_EQ(hung.helper_starts(), 2);

  // This script takes one line of the request and exits, so the helper is lost in the middle of
  // the work.
  o.helper = script("crash.sh", "echo '{\"ready\":true,\"engine\":\"test\"}'; read line; exit 3");
  // The limit is raised so that the exit of the helper, not the time, ends this request.
  o.time_limit_ms = 10000;
  DocumentRenderer crashed(o);
  const RenderedPage lost = crashed.render_page({"RTF", "", kTwoPages}, 1, 300);
  EXPECT_EQ(lost.error, QStringLiteral("The renderer stopped while it rendered the document."));

  o.helper = QStringLiteral(ISM_RENDER_EXE);
  DocumentRenderer real(o);
  // The same document failed twice with this cache directory, so success here also shows that a
  // failure is not kept there.
  EXPECT_TRUE(real.render_page({"RTF", "", kTwoPages}, 1, 300).ok);
}

TEST_F(DocumentRendererTest, AHelperOverItsMemoryLimitFailsTheDocumentWithAMessage) {
  RendererOptions o = options();
  o.memory_limit_mb = 300;  // far below what LibreOffice needs to load a document
  DocumentRenderer starved(o);
  const RenderedPage page = starved.render_page({"RTF", "", kTwoPages}, 1, 300);
  EXPECT_FALSE(page.ok);
  EXPECT_FALSE(page.error.isEmpty());
}

TEST_F(DocumentRendererTest, WithoutLibreOfficeKitSofficeConvertsUnderAPrivateProfile) {
  RendererOptions o = options();
  // With the kit turned off, the helper must report the other engine and still deliver the page.
  o.use_kit = false;
  DocumentRenderer renderer(o);
  const RenderedPage page = renderer.render_page({"RTF", "", kTwoPages}, 2, 300);
  ASSERT_TRUE(page.ok) << page.error.toStdString();
  EXPECT_EQ(renderer.helper_engine(), QStringLiteral("soffice"));
  // The profile is made below profile_dir, apart from the user's own LibreOffice profile.
  EXPECT_TRUE(QDir(o.profile_dir + "/soffice").exists());
}

TEST_F(DocumentRendererTest, WordObjectFromAnOlderInstallationRenders) {
  // A real Word 97 file, made by LibreOffice, stored as an OLE object after a short header.
  const QString rtf = dir_.path() + "/old.rtf";
  {
    // The inner block closes the file, and so flushes it, before soffice reads it.
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kTwoPages);
  }
  QProcess soffice;
  soffice.start("soffice",
                {"--headless", "--norestore", "-env:UserInstallation=file://" + dir_.path() + "/so",
                 "--convert-to", "doc", "--outdir", dir_.path(), rtf});
  ASSERT_TRUE(soffice.waitForFinished(120000));
  QFile doc(dir_.path() + "/old.doc");
  ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
  // Puts 24 filler bytes before the Word file; the decoder has to find the document behind them.
  const QByteArray field = QByteArray(24, '\x15') + doc.readAll();
  const DecodedField decoded = decode_general_field(field);
  // The kind is asserted first because decoded.document is dereferenced below.
  ASSERT_EQ(decoded.kind, GeneralFieldKind::OleDocument) << decoded.error.toStdString();
  DocumentRenderer renderer(options());
  QString error;
  const auto text = renderer.text_of(*decoded.document, &error);
  ASSERT_TRUE(text) << error.toStdString();
  EXPECT_TRUE(text->value(0).contains(QStringLiteral("Проверка")));
}

}  // namespace
}  // namespace ism
