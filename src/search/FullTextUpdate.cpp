/*
 * Brings the full-text index in step with the template, operative and library tables while reading
 * as little as it can. sources() lists the tables with a stamp of their files; a table whose stamp
 * is unchanged is passed over, and in the others a record is taken up only when the hash of its
 * document field differs from the indexed signature. The update keeps a fixed order: collect the
 * pending records, remove units no longer found, index the pending ones, then store the stamps.
 * Each unit's id starts with its table's path and a #, which the removal relies on.
 */
#include "search/FullTextUpdate.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSet>
#include <map>
#include <memory>

#include "documents/DocumentBases.h"
#include "platform/DocumentRenderer.h"
#include "platform/Paths.h"
#include "search/FullTextIndex.h"
#include "search/Library.h"
#include "search/LibraryPlaces.h"
#include "xbase/Table.h"

namespace ism {
namespace {

constexpr int kCommitEvery = 200;

// A missing column and an unreadable value both give an empty string, so a table without some
// column is still read; the trim takes off the padding of fixed-width fields.
QString text(xbase::Table& t, int field) {
  if (field < 0) return {};
  auto v = t.get_string(field);
  return v ? QString::fromStdString(*v).trimmed() : QString();
}

int number(xbase::Table& t, int field) {
  if (field < 0) return 0;
  auto v = t.get_number(field);
  return v ? static_cast<int>(*v) : 0;
}

QString sha1(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// What changes whenever a table or its memo file is written.
QString file_stamp(const QString& path) {
  QString stamp;
  QStringList files{path};
  const QFileInfo info(path);
  // Document fields live in the .fpt memo beside the table, so that file's size and time count
  // too. A stamp reads like DOCUM.DBF:4096:5000;DOCUM.FPT:81920:5000; with the times in
  // milliseconds.
  if (auto memo =
          find_path(join_path(info.path(), info.completeBaseName() + QStringLiteral(".fpt"))))
    files << *memo;
  for (const QString& f : files) {
    const QFileInfo i(f);
    stamp += QStringLiteral("%1:%2:%3;")
                 .arg(i.fileName())
                 .arg(i.size())
                 .arg(i.lastModified().toMSecsSinceEpoch());
  }
  return stamp;
}

std::unique_ptr<xbase::Table> open_read(const QString& path) {
  xbase::OpenOptions o;
  o.read_only = true;
  auto t = xbase::Table::open(path.toStdString(), o);
  if (!t) return nullptr;
  return std::move(*t);
}

// The named field wins whatever its type; without it the first General field is used, and -1 means
// that the table has neither.
int general_field(xbase::Table& t, const char* preferred) {
  const int f = t.field_index(preferred);
  if (f >= 0) return f;
  const auto& fields = t.fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].type == xbase::FieldType::General) return static_cast<int>(i);
  return -1;
}

// One table of documents and how its records become indexed units.
struct Source {
  QString path;
  QString stamp;  // of the table and of what else names its documents (HEAD)
  const char* field;
  // Fills the place of a record; false when the record holds no document to index.
  std::function<bool(xbase::Table&, FullTextPlace&, QString& id)> place;
};

std::vector<Source> sources(DataEnv& env) {
  std::vector<Source> out;
  const Globals& g = env.g;
  // Template pages of the five bases.
  for (int base = 1; base <= kBaseCount; ++base) {
    const QString dir = trim_right(g.base_dir(base));
    const QString folder = QString::fromLatin1(base_info(base).directory);
    auto head_path = find_path(join_path(dir, QStringLiteral("HEAD.DBF")));
    // Shared by the readers of this base's section tables, which live on after the loop pass that
    // fills it.
    auto names = std::make_shared<QHash<QString, QString>>();
    QString head_stamp;
    if (head_path) {
      head_stamp = file_stamp(*head_path);
      if (auto head = open_read(*head_path)) {
        // Names are keyed by prj_kod and prj_key together, as in 02|15. The reader below must
        // build the same key; one with no entry gives an empty name.
        const int kod = head->field_index("prj_kod"), key = head->field_index("prj_key"),
                  name = head->field_index("name");
        for (auto st = head->top(); st.ok() && !head->eof(); st = head->skip(1))
          names->insert(text(*head, kod) + u'|' + text(*head, key), text(*head, name));
      }
    }
    for (int section = 1; section <= 12; ++section) {
      // The first section has no number in its table name: DOCUM.DBF, then DOCUM2.DBF to
      // DOCUM12.DBF.
      const QString table =
          section == 1 ? QStringLiteral("DOCUM.DBF") : QStringLiteral("DOCUM%1.DBF").arg(section);
      auto path = find_path(join_path(dir, table));
      if (!path) continue;
      out.push_back(
          {*path, file_stamp(*path) + head_stamp, "doc_g",
           [names, folder, section, p = *path](xbase::Table& t, FullTextPlace& place, QString& id) {
             const QString kod = text(t, t.field_index("prj_kod"));
             place.kind = QStringLiteral("template");
             place.key = text(t, t.field_index("prj_key"));
             place.base = folder;
             place.section = section;
             place.page = number(t, t.field_index("num_page"));
             place.name = names->value(kod + u'|' + place.key);
             // The page is part of the id, so records of one key with pages 1 and 2 make two units
             // that are compared and replaced separately.
             id = p + u'#' + place.key + u'#' + QString::number(place.page);
             return !place.key.isEmpty();
           }});
    }
  }
  // Operative documents of every year present for every branch.
  QHash<QString, QString> vessels;
  if (auto ships = find_path(join_path(trim_right(g.SPR_klas), QStringLiteral("shipfile.dbf"))))
    if (auto t = open_read(*ships)) {
      const int name = t->field_index("shipname"), dir = t->field_index("dir_br");
      for (auto st = t->top(); st.ok() && !t->eof(); st = t->skip(1))
        vessels.insert(text(*t, dir).toUpper(), text(*t, name));
    }
  vessels.insert(QStringLiteral("VES_DATA"), trim_right(g.SPR_city).trimmed());
  const QDir user(resolve_path(trim_right(g.SPR_user)));
  for (const QString& branch : user.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    // The map's keys are upper case, so the folder name is raised too; a folder that belongs to no
    // entry is left out.
    if (!vessels.contains(branch.toUpper())) continue;
    const QDir bdir(user.filePath(branch));
    for (const QString& year : bdir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      bool ok = false;
      const int y = year.toInt(&ok);
      // Only four-character numeric folder names count as years: 2021 passes, 21 and 2021a do not.
      if (!ok || year.size() != 4) continue;
      auto path = find_path(join_path(bdir.filePath(year), QStringLiteral("USERDOCS.DBF")));
      if (!path) continue;
      const QString vessel = vessels.value(branch.toUpper());
      out.push_back(
          {*path, file_stamp(*path), "doc_g",
           [branch, vessel, y, p = *path](xbase::Table& t, FullTextPlace& place, QString& id) {
             const QString typ = text(t, t.field_index("typ_doc"));
             if (typ != QLatin1String("D") && typ != QLatin1String("A")) return false;
             place.kind = QStringLiteral("document");
             place.key = text(t, t.field_index("doc_key"));
             place.name = text(t, t.field_index("doc_note"));
             place.branch = branch;
             place.vessel = vessel;
             place.year = y;
             id = p + u'#' + place.key;
             return !place.key.isEmpty();
           }});
    }
  }
  // The documents of the known libraries.
  for (const QString& dir : known_libraries(g)) {
    auto path = find_path(join_path(dir, QString::fromLatin1(kLibraryFile)));
    if (!path) continue;
    out.push_back({*path, file_stamp(*path), "GGG",
                   [dir, p = *path](xbase::Table& t, FullTextPlace& place, QString& id) {
                     if (text(t, t.field_index("TYP_DOC")) != QLatin1String("D")) return false;
                     place.kind = QStringLiteral("library");
                     place.key = text(t, t.field_index("LIB_KEY"));
                     place.name = text(t, t.field_index("NM"));
                     place.library = dir;
                     id = p + u'#' + place.key;
                     return !place.key.isEmpty();
                   }});
  }
  return out;
}

struct Pending {
  QString id;
  QString signature;
  FullTextPlace place;
  size_t source = 0;
  // The record is read again by this number when its turn comes, so the scan need not hold every
  // document in memory.
  uint32_t recno = 0;
};

}  // namespace

std::optional<QStringList> pdf_page_texts(const QByteArray& pdf) {
  // Declared before the document and so destroyed after it, because the document reads from this
  // device.
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&buffer);
  // Loading from a device returns no result, so the status has to tell whether it worked.
  if (doc.status() != QPdfDocument::Status::Ready) return std::nullopt;
  QStringList pages;
  // A page without text adds an empty string, which keeps list positions in step with page
  // numbers.
  for (int i = 0; i < doc.pageCount(); ++i) pages << doc.getAllText(i).text();
  return pages;
}

TextOf program_text_of(const Globals& g) {
  const QString tmp = trim_right(g.dir_tmp);
  return [tmp](const EmbeddedDocument& doc, QString* error) -> std::optional<QStringList> {
    if (doc.extension.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) {
      auto pages = pdf_page_texts(doc.bytes);
      if (!pages && error) *error = QStringLiteral("not a readable PDF");
      return pages;
    }
    // An empty list, unlike nullopt, is no failure: the document has no text to offer and is
    // indexed by its name alone.
    if (!DocumentRenderer::needs_conversion(doc.extension)) return QStringList{};
    return shared_renderer(renderer_options_for(tmp)).text_of(doc, error);
  };
}

QString full_text_dir(const Globals& g) {
  return join_path(trim_right(g.dir_tmp), QStringLiteral("SEARCH"));
}

xbase::Result<FullTextUpdateResult> update_full_text(
    DataEnv& env, const TextOf& text_of, bool rebuild,
    const std::function<bool(int, int, const QString&)>& progress) {
  const QString dir = full_text_dir(env.g);
  // Done before the index is opened: with the directory gone, every stamp and signature is missing
  // and all tables are read again.
  if (rebuild) QDir(dir).removeRecursively();
  auto index = FullTextIndex::open_writable(dir);
  if (!index) return index.error();
  FullTextUpdateResult result;

  const std::vector<Source> all = sources(env);
  QSet<QString> kept_tables;  // unchanged: their units stay as they are
  QSet<QString> seen;         // units found in the changed tables
  QSet<QString> changed_tables;
  std::vector<Pending> pending;
  for (size_t s = 0; s < all.size(); ++s) {
    const Source& src = all[s];
    const QString stamp_name = QStringLiteral("tab:") + sha1(src.path.toUtf8());
    // An equal stamp spares opening the table at all. A new index returns an empty value, which no
    // stamp equals, so every table is read the first time.
    if (index->value(stamp_name) == src.stamp) {
      kept_tables.insert(src.path);
      continue;
    }
    changed_tables.insert(src.path);
    ++result.tables_read;
    auto t = open_read(src.path);
    if (!t) {
      result.problems << src.path + QStringLiteral(": cannot be read");
      continue;
    }
    const int field = general_field(*t, src.field);
    if (field < 0) continue;
    for (auto st = t->top(); st.ok() && !t->eof(); st = t->skip(1)) {
      FullTextPlace place;
      QString id;
      if (!src.place(*t, place, id)) continue;
      auto bytes = t->get_bytes(field);
      if (!bytes || bytes->empty()) continue;
      // Noted before the signature check, so that unchanged records are kept from the removal
      // below as well.
      seen.insert(id);
      const QString signature =
          sha1(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
      if (index->signature(id) == signature) continue;
      pending.push_back({id, signature, place, s, t->recno()});
    }
  }

  // Units of tables that changed and no longer hold them, or of tables that are gone.
  for (const QString& unit : index->units()) {
    const QString table = unit.section(u'#', 0, 0);
    if (kept_tables.contains(table) || seen.contains(unit)) continue;
    XBASE_TRY(index->remove(unit));
    ++result.removed;
  }

  // Tables reopened for the second pass, one for each source and only once a pending record needs
  // it.
  std::map<size_t, std::unique_ptr<xbase::Table>> open;
  int done = 0;
  for (const Pending& p : pending) {
    ++done;
    auto& t = open[p.source];
    if (!t) t = open_read(all[p.source].path);
    if (!t || !t->go(p.recno).ok()) continue;
    auto bytes = t->get_bytes(general_field(*t, all[p.source].field));
    if (!bytes) continue;
    const DecodedField decoded =
        decode_general_field(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
    QStringList texts;
    if (decoded.document) {
      QString why;
      auto pages = text_of(*decoded.document, &why);
      if (pages)
        texts = *pages;
      else
        result.problems << p.place.name + QStringLiteral(": ") + why;
    }
    // A template record is one page already, so its texts become a single one and put() keeps the
    // number from num_page.
    if (p.place.kind == QLatin1String("template")) texts = QStringList{texts.join(u'\n')};
    // Given no texts, put() would store the signature but no page. One empty text lets the
    // document be found by its name, also when its text could not be had.
    if (texts.isEmpty()) texts << QString();
    XBASE_TRY(index->put(p.id, p.signature, p.place, texts));
    ++result.indexed;
    // Committing in steps keeps finished work: with 450 pending records this commits after 200 and
    // 400, and the rest follows at the end.
    if (done % kCommitEvery == 0) XBASE_TRY(index->commit());
    // A stop before the last record leaves the stamps unwritten, so the next run reads the changed
    // tables again; records already indexed then match their signatures and are skipped. After a
    // stop at 300 of 500, about 200 remain.
    if (progress && !progress(done, static_cast<int>(pending.size()), p.place.name)) break;
  }
  // The stamps are kept only when every changed table was read through.
  if (done == static_cast<int>(pending.size()))
    for (const Source& src : all)
      if (changed_tables.contains(src.path))
        XBASE_TRY(index->set_value(QStringLiteral("tab:") + sha1(src.path.toUtf8()), src.stamp));
  // Makes the pages since the last step and any new stamps visible to readers.
  XBASE_TRY(index->commit());
  result.units = static_cast<int>(index->units().size());
  return result;
}

}  // namespace ism
