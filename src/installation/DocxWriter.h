// A small word-processor document writer: builds a fill-in form (title, headings, paragraphs,
// labelled fields to fill, tables with empty rows) and writes it as an Office Open XML
// document (.docx), which Word and LibreOffice open.
//
// Package layout (a ZIP archive, written with libarchive):
//   [Content_Types].xml    content types of the parts
//   _rels/.rels            relationship from the package to the main document
//   word/document.xml      the body: paragraphs and tables in WordprocessingML
//   word/_rels/document.xml.rels  relationship from the body to its styles
//   word/styles.xml        the styles the body names (Title, Heading1, Normal, TableGrid)
//   docProps/core.xml      title of the document
//   docProps/app.xml       name of the producing application
// Checked against ECMA-376 part 1 (WordprocessingML) and by opening the output in
// LibreOffice 7.4 (headless conversion to PDF).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "xbase/Result.h"

namespace ism {

class DocxWriter {
 public:
  // The document's title, shown first in the Title style and stored in its properties.
  explicit DocxWriter(QString title);

  void add_heading(const QString& text);
  void add_paragraph(const QString& text);
  // A field to fill: the label and, beside it, a line of underscores (a plain-text content
  // control, so that Word offers it as a field; other readers show the label and the line).
  void add_field(const QString& label);
  // A field already filled in (a document made from the form).
  void add_field(const QString& label, const QString& value);
  // A table with a header row and `empty_rows` empty rows to fill in.
  void add_table(const QStringList& header, int empty_rows);
  // A table with a header row, filled rows (cells beyond the header are dropped) and then
  // `empty_rows` empty rows.
  void add_table(const QStringList& header, const QList<QStringList>& rows, int empty_rows = 0);
  // A signature line: "label ______ / name /".
  void add_signature(const QString& label);

  // The .docx file's bytes.
  xbase::Result<QByteArray> to_docx() const;

  // The XML of word/document.xml (exposed for tests and for other writers of the same body).
  QByteArray document_xml() const;

 private:
  QString title_;
  std::vector<QByteArray> body_;  // WordprocessingML blocks (w:p and w:tbl), in order
};

}  // namespace ism
