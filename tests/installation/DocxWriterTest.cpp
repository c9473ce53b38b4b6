/*
 * Checks the form writer on three levels: the parts and markup inside the archive, the
 * repeatability of its bytes, and whether LibreOffice can open the result. The tests share one
 * small Russian form built by sample(), so the counts and texts they expect come from the calls
 * made there. The first level unpacks the package in memory; the last goes through a temporary
 * file, a PDF and plain text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

#include "DocxTestSupport.h"
#include "installation/DocxWriter.h"

namespace {

using ism::DocxWriter;

using ism::test::unzip;

bool well_formed(const QByteArray& xml) {
  // The reader also reports atEnd() after an error, so the loop stops on broken input too;
  // hasError() then tells the two endings apart.
  QXmlStreamReader r(xml);
  while (!r.atEnd()) r.readNext();
  return !r.hasError();
}

DocxWriter sample() {
  // The <, >, & and quotes in the title are what the escaping check in the first test looks for.
  DocxWriter w(QStringLiteral("Чек-лист бункеровки <№ 5> & \"проверка\""));
  w.add_heading(QStringLiteral("Общие сведения"));
  w.add_field(QStringLiteral("Судно"));
  w.add_field(QStringLiteral("Дата"));
  w.add_paragraph(QStringLiteral("Заполняется перед началом операции."));
  w.add_table({QStringLiteral("№"), QStringLiteral("Пункт проверки"), QStringLiteral("Да / Нет")},
              5);
  w.add_signature(QStringLiteral("Капитан"));
  return w;
}

TEST(DocxWriter, PackageHoldsEveryPartAsWellFormedXml) {
  auto docx = sample().to_docx();
  ASSERT_TRUE(docx.ok()) << docx.error().message;
  ASSERT_TRUE(docx->startsWith("PK\x03\x04"));
  const auto members = unzip(*docx);
  for (const char* part :
       {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
        "word/_rels/document.xml.rels", "docProps/core.xml", "docProps/app.xml"}) {
    // A missing part has to end the test here, because at() below would throw for it.
    ASSERT_TRUE(members.count(part)) << part;
    EXPECT_TRUE(well_formed(members.at(part))) << part;
  }
  // The title's markup characters are escaped, not taken as XML.
  const QString body = QString::fromUtf8(members.at("word/document.xml"));
  EXPECT_TRUE(body.contains(QStringLiteral("&lt;№ 5&gt; &amp; &quot;проверка&quot;")));
  EXPECT_EQ(body.count(QStringLiteral("<w:sdt>")), 2);  // one control per field
  // Six rows are the header and the 5 asked of add_table(). The two patterns match a row element
  // with or without attributes, but not longer names such as <w:trPr>.
  EXPECT_EQ(body.count(QStringLiteral("<w:tr>")) + body.count(QStringLiteral("<w:tr ")), 6);
}

TEST(DocxWriter, SameContentGivesSameBytes) {
  auto a = sample().to_docx();
  auto b = sample().to_docx();
  ASSERT_TRUE(a.ok() && b.ok());
  // A time stamp or random id taken afresh for each package would make the two differ.
  EXPECT_EQ(*a, *b);
}

// The word processor of the installation must open what we write: convert it with
// LibreOffice and find the texts in the resulting PDF.
TEST(DocxWriter, LibreOfficeOpensTheDocument) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (soffice.isEmpty() || pdftotext.isEmpty())
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto docx = sample().to_docx();
  ASSERT_TRUE(docx.ok());
  QFile f(dir.filePath(QStringLiteral("form.docx")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(*docx);
  f.close();

  QProcess lo;
  // A profile of its own keeps this run apart from a LibreOffice the user may have open.
  lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), f.fileName()});
  ASSERT_TRUE(lo.waitForFinished(180000));
  // soffice names its output after the input, form.docx giving form.pdf.
  ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("form.pdf")))) << lo.readAll().data();

  QProcess text;
  text.start(pdftotext, {dir.filePath(QStringLiteral("form.pdf")), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  // The field was added without a colon, so the one after "Судно" comes from the writer.
  for (const char* expected :
       {"Чек-лист бункеровки", "Общие сведения", "Судно:", "Пункт проверки", "Капитан"})
    EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected << "\n" << out.toStdString();
}

}  // namespace
