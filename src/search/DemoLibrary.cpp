/*
 * Builds the demo installation's library by composing HTML texts, printing them to PDF in a
 * temporary folder and adding each file to a newly created Library. The library must exist before
 * its two folders are added, and the folders before the documents, since each document is filed
 * under a folder key. The first failure ends the work and is returned; entries added before it are
 * not taken back here.
 */
#include "search/DemoLibrary.h"

#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "installation/DemoContent.h"
#include "platform/Paths.h"
#include "search/Library.h"
#include "search/LibraryPlaces.h"

namespace ism {
namespace {

QString from(const char* utf8) { return QString::fromUtf8(utf8); }

// Writes an A4 PDF of an HTML text.
bool write_pdf(const QString& path, const QString& title, const QString& html) {
  QPdfWriter writer(path);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("ISM"));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(300);
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  doc.setHtml(html);
  doc.print(&writer);
  // print() reports nothing, so the size of the finished file tells whether writing worked; a
  // missing file has size 0.
  return QFileInfo(path).size() > 0;
}

QString escaped(const QString& s) { return s.toHtmlEscaped(); }

}  // namespace

xbase::Status fill_demo_library(DataEnv& env) {
  const QString dir = default_library_dir(env.g);
  if (!QDir().mkpath(dir))
    return xbase::make_error(xbase::ErrorKind::Io,
                             (dir + QStringLiteral(": cannot be made")).toStdString());
  Library library(env);
  XBASE_TRY(library.create(dir));
  // The PDFs are written here first; the folder and its contents are deleted when the function
  // returns.
  QTemporaryDir work;
  if (!work.isValid()) return xbase::make_error(xbase::ErrorKind::Io, "no temporary folder");

  auto code = library.add_folder(QStringLiteral("Международный кодекс ISM"), kLibraryRootKey);
  if (!code) return code.error();
  auto guides = library.add_folder(QStringLiteral("Руководства и инструкции"), kLibraryRootKey);
  if (!guides) return guides.error();

  // One document for each key area: its requirements in both languages.
  for (const demo::KeyArea& a : demo::key_areas()) {
    const QString area = from(a.kod_typ).trimmed();  // as typed, right-aligned
    // All the arguments go into one arg() call, so a percent sign inside a name is not taken for a
    // placeholder.
    QString html =
        QStringLiteral("<h2>Кодекс ISM. Раздел %1. %2</h2><h3>ISM Code. Section %1. %3</h3>")
            .arg(area, escaped(from(a.name_ru)), escaped(from(a.name_en)));
    for (const demo::Factor& f : demo::factors()) {
      // Both codes are compared as stored, padding included, so the two tables must pad them
      // alike; fromUtf8 makes this a comparison of text, not of pointers.
      if (QString::fromUtf8(f.kod_typ) != QString::fromUtf8(a.kod_typ)) continue;
      html += QStringLiteral("<p><b>%1.%2</b> %3<br/><i>%4</i></p>")
                  .arg(area, from(f.name_ism).trimmed(), escaped(from(f.text_ru)),
                       escaped(from(f.text_en)));
    }
    const QString file = work.filePath(QStringLiteral("ISM_Code_%1.pdf").arg(area));
    // Padding the number to two digits makes the titles sort in numeric order as text: 2 becomes
    // 02 and stands before 10. The file name keeps the unpadded number.
    const QString title =
        QStringLiteral("%1. %2").arg(area.rightJustified(2, u'0'), from(a.name_ru));
    if (!write_pdf(file, title, html))
      return xbase::make_error(xbase::ErrorKind::Io, "a demo PDF cannot be written");
    auto key = library.add_document(title, file, *code);
    if (!key) return key.error();
  }

  // Two guides with running text.
  struct Guide {
    // Both the title inside the PDF and the name of the library document.
    const char* name;
    // File name inside the temporary folder, so it must differ between guides.
    const char* file;
    const char* html;
  };
  static const Guide kGuides[] = {
      {"Руководство по учениям и тренировкам", "Drills.pdf",
       "<h2>Руководство по учениям и тренировкам</h2>"
       "<p>Учения по оставлению судна и борьбе с пожаром проводятся ежемесячно. Каждый член "
       "экипажа участвует не менее чем в одном учении по оставлению судна и одном учении по "
       "борьбе с пожаром в месяц. Результаты учений записываются в судовой журнал.</p>"
       "<h3>Drills and exercises</h3><p>Abandon ship drills and fire drills are held every "
       "month. Every crew member takes part in at least one abandon ship drill and one fire "
       "drill a month; each drill is recorded in the log book.</p>"},
      {"Инструкция по бункеровке", "Bunkering.pdf",
       "<h2>Инструкция по бункеровке</h2><p>Перед началом бункеровки старший механик проверяет "
       "готовность судна, средства связи с бункеровщиком и наличие средств ликвидации разливов. "
       "Во время бункеровки ведётся непрерывное наблюдение за палубой.</p>"
       "<h3>Bunkering procedure</h3><p>Before bunkering the chief engineer checks that the ship "
       "is ready, that communication with the bunker barge works and that oil spill equipment is "
       "at hand.</p>"},
  };
  for (const Guide& g : kGuides) {
    const QString file = work.filePath(from(g.file));
    if (!write_pdf(file, from(g.name), from(g.html)))
      return xbase::make_error(xbase::ErrorKind::Io, "a demo PDF cannot be written");
    auto key = library.add_document(from(g.name), file, *guides);
    if (!key) return key.error();
  }
  library.close();
  return {};
}

}  // namespace ism
