// Keeping the full-text index in step with the documents: every page document of the template
// bases, every document ("D") and PDF ("A") of the operative years present for every branch,
// and every document of the known libraries (LibraryPlaces.h).
//
// A table whose files have not changed since the last update is skipped without being read;
// in a changed table only the documents whose stored bytes changed are read again, and the
// documents that are gone are removed. Deleting the index directory rebuilds it on the next
// update. So a document stored after the index was built - on this or another workstation - is
// found once the next search has updated the index.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/DataEnv.h"
#include "platform/EmbeddedDocument.h"
#include "xbase/Result.h"

namespace ism {

// The text of each page of a document; nullopt (with *error) when it cannot be read.
using TextOf =
    std::function<std::optional<QStringList>(const EmbeddedDocument& document, QString* error)>;

// The texts of a PDF's pages, read with QtPdf; nullopt when the bytes are no readable PDF.
std::optional<QStringList> pdf_page_texts(const QByteArray& pdf);

// The program's text source: PDFs through QtPdf, word-processor and spreadsheet files through
// the renderer of the embedded-document service (its helper converts them), pictures none.
TextOf program_text_of(const Globals& g);

// The index directory: "SEARCH" in the installation's temporary area.
QString full_text_dir(const Globals& g);

struct FullTextUpdateResult {
  int tables_read = 0;   // tables whose files had changed
  int units = 0;         // documents known after the update
  int indexed = 0;       // documents (re)read
  int removed = 0;       // documents gone from the index
  QStringList problems;  // documents that could not be read, one line each
};

// Brings the index up to date (rebuild: from scratch). progress(done, total, what) is called
// for every document read; returning false stops the update after committing what was done.
xbase::Result<FullTextUpdateResult> update_full_text(
    DataEnv& env, const TextOf& text_of, bool rebuild = false,
    const std::function<bool(int done, int total, const QString& what)>& progress = {});

}  // namespace ism
