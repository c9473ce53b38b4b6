/*
 * Fetches the fill-in template of one element and writes it out as a file. read_template_element
 * takes the fields from HEAD and then the bytes from the section's template table.
 * write_template_file takes those bytes, has document_extension work out their type, and saves
 * them under a temporary name in dir_tmp.
 */
#include "documents/TemplateFile.h"

#include <QDir>

#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using field_values::text;
using field_values::number;

bool open_base_table(DataEnv& env, const TableState& state, const QString& name) {
  return state.was_open() || !opn_basa(env, name, OpenArgs().set_no_select()).isEmpty();
}

// Looks for an ASCII name as UTF-16 little endian, each letter followed by a zero byte, which is
// how a compound file stores the names of its streams. "Book" is searched as B, 0, o, 0, o, 0, k,
// 0.
bool contains_utf16(const QByteArray& bytes, const char* ascii) {
  QByteArray wide;
  for (const char* c = ascii; *c; ++c) wide.append(*c).append('\0');
  return bytes.contains(wide);
}

}  // namespace

TemplateElement read_template_element(DataEnv& env, int section, const QString& key) {
  TemplateElement out;
  const QString code = section_code(section);
  const QString wanted = key.trimmed();
  // Checked before template_table is asked for the name, so a section outside 1 to kMaxSections
  // opens no table.
  if (section < 1 || section > kMaxSections || wanted.isEmpty()) return out;
  {
    const QString head = QStringLiteral("HEAD");
    TableState state(env, head);
    if (!open_base_table(env, state, head)) return out;
    OpenTable* t = env.ws.find(head);
    if (!t) return out;
    (void)t->set_order({});
    xbase::Table& table = t->table();
    const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key"),
              name = table.field_index("name"), name_lat = table.field_index("name_lat"),
              isfold = table.field_index("isfold"), vert = table.field_index("vert_hor"),
              n5 = table.field_index("n5");
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      if (text(table, kod) != code || text(table, k).trimmed() != wanted) continue;
      out.found = true;
      out.name = text(table, name).trimmed();
      out.name_lat = text(table, name_lat).trimmed();
      if (isfold >= 0) {
        auto v = table.get_logical(isfold);
        out.isfold = v && *v;
      }
      out.vert_hor = static_cast<int>(number(table, vert));
      if (out.vert_hor != 2) out.vert_hor = 1;
      out.n5 = static_cast<int>(number(table, n5));
      break;
    }
  }
  // From here on found stays true whatever happens, so a caller recognises a missing template by
  // its empty document.
  if (!out.found) return out;
  const QString templat = template_table(section);
  TableState state(env, templat);
  if (!open_base_table(env, state, templat)) return out;
  OpenTable* t = env.ws.find(templat);
  if (!t) return out;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key"),
            doc = table.field_index("doc_m");
  if (doc < 0) return out;
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (text(table, kod) != code || text(table, k).trimmed() != wanted) continue;
    auto bytes = table.get_bytes(doc);
    // A matching record without bytes does not end the search; a later one with the same key may
    // hold the file.
    if (bytes && !bytes->empty()) {
      out.document = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
      break;
    }
  }
  return out;
}

QString document_extension(const QByteArray& bytes) {
  if (bytes.startsWith("PK\x03\x04")) {
    // Office Open XML and OpenDocument packages: the first member or the part names tell.
    if (bytes.contains("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"))
      return QStringLiteral(".ODS");
    if (bytes.contains("mimetypeapplication/vnd.oasis.opendocument.text"))
      return QStringLiteral(".ODT");
    // Member names are not compressed in a zip package, so the folder "xl/" of a workbook can be
    // found without unpacking.
    if (bytes.contains("xl/")) return QStringLiteral(".XLSX");
    return QStringLiteral(".DOCX");
  }
  if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    // A compound file: Word keeps its text in the stream "WordDocument", Excel in "Workbook"
    // (or "Book" before Excel 97).
    if (contains_utf16(bytes, "WordDocument")) return QStringLiteral(".DOC");
    // "Workbook" has a small b and so does not match "Book"; both names have to be tried. A file
    // that also contains "WordDocument" has already been given .DOC above.
    if (contains_utf16(bytes, "Workbook") || contains_utf16(bytes, "Book"))
      return QStringLiteral(".XLS");
    return QStringLiteral(".DOC");
  }
  if (bytes.startsWith("{\\rtf")) return QStringLiteral(".RTF");
  if (bytes.startsWith("%PDF-")) return QStringLiteral(".PDF");
  return QStringLiteral(".DOC");
}

QString write_template_file(DataEnv& env, const QByteArray& document) {
  const QString dir = trim_right(env.g.dir_tmp);
  if (dir.isEmpty() || !QDir().mkpath(dir)) return {};
  const QString path =
      join_path(dir, QStringLiteral("W") + NAME_TMP(env.clock) + document_extension(document));
  // A count other than the full size means an incomplete file, and its path is not handed out.
  if (memowrit(path, document) != document.size()) return {};
  return path;
}

}  // namespace ism
