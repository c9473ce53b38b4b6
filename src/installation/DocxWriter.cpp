/*
 * Builds a form as ready-made WordprocessingML blocks and packs them into a .docx in memory. The
 * constructor puts the title into body_ first, the add_ methods append further blocks in call
 * order, and document_xml joins them between a fixed head and the page settings. to_docx writes
 * that body with the constant parts through libarchive, whose output callback appends to a
 * QByteArray. Text is escaped once, when its block is built, so what body_ holds is finished XML
 * and must not be escaped again. Both output methods are const, so a writer can be output,
 * extended and output again.
 */
#include "installation/DocxWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace ism {

namespace {

// Besides <, > and & this turns a double quote into &quot;, so the result fits both element text
// and the double-quoted attributes that add_field builds.
QByteArray esc(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// props is raw XML and goes in unescaped, while text is escaped here. Without xml:space="preserve"
// a reader may drop blanks at the ends of a run, such as the one after the colon in a field's
// label.
QByteArray run(const QString& text, const QByteArray& props = {}) {
  QByteArray r = "<w:r>";
  if (!props.isEmpty()) r += "<w:rPr>" + props + "</w:rPr>";
  return r + "<w:t xml:space=\"preserve\">" + esc(text) + "</w:t></w:r>";
}

// Takes finished XML in runs, so callers wrap their text in run() first. The style must be the
// first element inside w:pPr, hence it is written before the extra properties. With neither given,
// w:pPr is left out and the paragraph falls back to the default style, Normal.
QByteArray paragraph(const QByteArray& runs, const QByteArray& style = {},
                     const QByteArray& extra_props = {}) {
  QByteArray p = "<w:p>";
  if (!style.isEmpty() || !extra_props.isEmpty()) {
    p += "<w:pPr>";
    if (!style.isEmpty()) p += "<w:pStyle w:val=\"" + style + "\"/>";
    p += extra_props + "</w:pPr>";
  }
  return p + runs + "</w:p>";
}

// Thin single borders on every edge and between cells.
constexpr const char* kTableBorders =
    "<w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "</w:tblBorders>";

// Text width of an A4 page with 2 cm margins, in twentieths of a point.
constexpr int kTextWidth = 11906 - 2 * 1134;

constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";

// Targets are relative to the package root, and a reader finds the main document through rId1
// rather than by its file name.
constexpr const char* kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
    "</Relationships>";

// The target is relative to the folder of document.xml, so styles.xml means word/styles.xml.
constexpr const char* kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// The style ids Title and Heading1 are the ones the constructor and add_heading pass to
// paragraph(); rename them in both places. Font sizes are in half-points (24 is 12 pt, 32 is 16
// pt) and spacing is in twentieths of a point (120 is 6 pt).
constexpr const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
    "w:cs=\"Times New Roman\" w:eastAsia=\"Times New Roman\"/>"
    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"ru-RU\"/>"
    "</w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
    "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:spacing w:after=\"240\"/><w:jc w:val=\"center\"/></w:pPr>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/><w:outlineLvl w:val=\"0\"/>"
    "</w:pPr><w:rPr><w:b/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">"
    "<w:name w:val=\"Normal Table\"/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
    "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
    "</w:tblCellMar></w:tblPr></w:style>"
    "</w:styles>";

constexpr const char* kAppProps =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-"
    "properties\"><Application>ISM</Application></Properties>";

QByteArray core_props(const QString& title) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
         "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title>" +
         esc(title) + "</dc:title></cp:coreProperties>";
}

// Lets unique_ptr release the archive on each early return of to_docx. archive_write_free also
// closes an archive that is still open, which may call append_to_buffer once more.
struct ArchiveDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// client is the QByteArray given to archive_write_open2. Returning the full size tells libarchive
// that the whole block was taken.
la_ssize_t append_to_buffer(archive*, void* client, const void* data, size_t size) {
  static_cast<QByteArray*>(client)->append(static_cast<const char*>(data),
                                           static_cast<qsizetype>(size));
  return static_cast<la_ssize_t>(size);
}

// Must run while the archive is alive, since the message text belongs to it. libarchive may have
// no text for a failure, so the null case gets a fixed one; a std::string must not be built from
// null.
xbase::Error archive_error(archive* a, const char* what) {
  const char* text = archive_error_string(a);
  return xbase::make_error(xbase::ErrorKind::Io,
                           std::string(what) + ": " + (text ? text : "libarchive error"),
                           archive_errno(a));
}

}  // namespace

// The parameter is moved into title_, so the body has to read title_ here; title is already
// emptied.
DocxWriter::DocxWriter(QString title) : title_(std::move(title)) {
  body_.push_back(paragraph(run(title_), "Title"));
}

void DocxWriter::add_heading(const QString& text) {
  body_.push_back(paragraph(run(text), "Heading1"));
}

void DocxWriter::add_paragraph(const QString& text) { body_.push_back(paragraph(run(text))); }

void DocxWriter::add_field(const QString& label) {
  // Underscores rather than underlined blanks: every reader draws them.
  const QString blank(40, QLatin1Char('_'));
  // The label serves as both the visible name (alias) and the tag of the control, so two fields
  // with the same label share a tag. Only the underscores lie inside the control, so filling it in
  // replaces them and leaves the bold label alone.
  const QByteArray control =
      "<w:sdt><w:sdtPr><w:alias w:val=\"" + esc(label) + "\"/><w:tag w:val=\"" + esc(label) +
      "\"/><w:text/></w:sdtPr><w:sdtContent>" + run(blank) + "</w:sdtContent></w:sdt>";
  body_.push_back(paragraph(run(label + QStringLiteral(": "), "<w:b/>") + control));
}

void DocxWriter::add_field(const QString& label, const QString& value) {
  // Same control as in the unfilled form, with the same alias and tag, so a field is found by its
  // label whether or not it is filled. The underline takes the place of the underscores.
  const QByteArray control = "<w:sdt><w:sdtPr><w:alias w:val=\"" + esc(label) +
                             "\"/><w:tag w:val=\"" + esc(label) +
                             "\"/><w:text/></w:sdtPr><w:sdtContent>" +
                             run(value, "<w:u w:val=\"single\"/>") + "</w:sdtContent></w:sdt>";
  body_.push_back(paragraph(run(label + QStringLiteral(": "), "<w:b/>") + control));
}

void DocxWriter::add_table(const QStringList& header, int empty_rows) {
  add_table(header, {}, empty_rows);
}

void DocxWriter::add_table(const QStringList& header, const QList<QStringList>& rows,
                           int empty_rows) {
  // Without a header there are no columns, and the width division below would divide by zero.
  if (header.isEmpty()) return;
  const int columns = static_cast<int>(header.size());
  // A leading number column stays narrow; the others share the rest of the width.
  const bool numbered = columns > 1 && header.front() == QStringLiteral("№");
  // Widths are in twentieths of a point and kTextWidth is 9638. Four columns led by "№" get 600
  // and 9038 / 3 = 3012 each; four plain ones get 2409 each. Integer division may leave the sum a
  // few units short of the table width. The columns > 1 test above keeps columns - 1 from being
  // zero.
  const int first = numbered ? 600 : kTextWidth / columns;
  const int other = numbered ? (kTextWidth - first) / (columns - 1) : first;
  QList<QByteArray> widths;
  for (int i = 0; i < columns; ++i) widths << QByteArray::number(i == 0 ? first : other);
  int column = 0;
  // The counter runs on through the whole table and the remainder picks the width: in a table of
  // four columns the fifth cell built has index 4 % 4 = 0, the first column again. So each row
  // must build exactly as many cells as there are columns, left to right, or the widths of later
  // rows shift.
  auto cell = [&](const QByteArray& content, bool shaded) {
    const QByteArray& cell_width = widths[column++ % columns];
    QByteArray c = "<w:tc><w:tcPr><w:tcW w:w=\"" + cell_width + "\" w:type=\"dxa\"/>";
    if (shaded) c += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9D9D9\"/>";
    return c + "</w:tcPr>" + content + "</w:tc>";
  };
  QByteArray t = "<w:tbl><w:tblPr><w:tblW w:w=\"" + QByteArray::number(kTextWidth) +
                 "\" w:type=\"dxa\"/>" + kTableBorders +
                 "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/></w:tblPr><w:tblGrid>";
  for (const QByteArray& w : widths) t += "<w:gridCol w:w=\"" + w + "\"/>";
  // w:tblHeader makes the row repeat at the top of each page the table runs onto.
  t += "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
  for (const QString& h : header) t += cell(paragraph(run(h, "<w:b/>")), true);
  t += "</w:tr>";
  for (const QStringList& row : rows) {
    t += "<w:tr>";
    // Runs over the columns rather than the row's cells: a short row is padded with empty cells
    // and surplus ones are ignored. An empty cell still needs a paragraph, because a w:tc without
    // one is invalid.
    for (int i = 0; i < columns; ++i)
      t += cell(i < row.size() ? paragraph(run(row[i])) : QByteArray("<w:p/>"), false);
    t += "</w:tr>";
  }
  for (int r = 0; r < empty_rows; ++r) {
    // 400 is 20 pt. With no height rule given it is a minimum, so a row still grows with what is
    // written into it.
    t += "<w:tr><w:trPr><w:trHeight w:val=\"400\"/></w:trPr>";
    for (int i = 0; i < columns; ++i) t += cell("<w:p/>", false);
    t += "</w:tr>";
  }
  t += "</w:tbl>";
  body_.push_back(t);
  // Word requires a paragraph between a table and whatever follows it.
  body_.push_back("<w:p/>");
}

void DocxWriter::add_signature(const QString& label) {
  // The gap for the name is made of no-break spaces, so a line break cannot fall inside it.
  body_.push_back(paragraph(run(label + QStringLiteral(" ____________________ / ") +
                                QString(20, QChar(0x00A0)) + QStringLiteral(" /"))));
}

QByteArray DocxWriter::document_xml() const {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>";
  for (const QByteArray& block : body_) xml += block;
  // The section properties must be the last element of the body, after all blocks. Page width
  // 11906 and side margins 1134 are the numbers behind kTextWidth; change them together or tables
  // no longer fit the text area.
  xml +=
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
      "w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  return xml;
}

xbase::Result<QByteArray> DocxWriter::to_docx() const {
  // Declared before the archive so that it is destroyed after it: freeing an unfinished archive on
  // an error return may still append to this buffer.
  QByteArray out;
  std::unique_ptr<archive, ArchiveDeleter> a(archive_write_new());
  if (!a) return xbase::make_error(xbase::ErrorKind::Io, "cannot start a ZIP archive");
  if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
      archive_write_set_options(a.get(), "zip:compression=deflate") != ARCHIVE_OK)
    return archive_error(a.get(), "ZIP format");
  // Whole-buffer blocks: the default 10 KiB padding would corrupt the end of the archive.
  archive_write_set_bytes_in_last_block(a.get(), 1);
  if (archive_write_open2(a.get(), &out, nullptr, append_to_buffer, nullptr, nullptr) != ARCHIVE_OK)
    return archive_error(a.get(), "ZIP open");

  const std::pair<const char*, QByteArray> parts[] = {
      {"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kPackageRels},
      {"word/document.xml", document_xml()},  {"word/_rels/document.xml.rels", kDocumentRels},
      {"word/styles.xml", kStyles},           {"docProps/core.xml", core_props(title_)},
      {"docProps/app.xml", kAppProps},
  };
  for (const auto& [name, bytes] : parts) {
    std::unique_ptr<archive_entry, EntryDeleter> e(archive_entry_new());
    archive_entry_set_pathname(e.get(), name);
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    // The size goes into the entry before its header is written, and it counts UTF-8 bytes, not
    // characters.
    archive_entry_set_size(e.get(), bytes.size());
    archive_entry_set_mtime(e.get(), 315532800 + 86400, 0);  // 2 Jan 1980: fixed, reproducible
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) return archive_error(a.get(), name);
    // The call returns the number of bytes taken, or a negative code, so anything but the full
    // size is an error.
    if (archive_write_data(a.get(), bytes.constData(), static_cast<size_t>(bytes.size())) !=
        bytes.size())
      return archive_error(a.get(), name);
  }
  // Closing writes the ZIP central directory and flushes the last block. Until it succeeds, out is
  // not a readable archive.
  if (archive_write_close(a.get()) != ARCHIVE_OK) return archive_error(a.get(), "ZIP close");
  return out;
}

}  // namespace ism
