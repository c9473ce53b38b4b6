// Xapian's headers use the name "slots", which Qt's keywords redefine: they come first.
#include <xapian.h>
// clang-format off
#include "search/FullTextIndex.h"
// clang-format on

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace ism {
namespace {

// Metadata keys of units start with this and those of free values with "val:", so units() can list
// the first without meeting the second.
constexpr char kSignaturePrefix[] = "sig:";
constexpr unsigned kPageSlot = 0;

// Russian nouns whose plural stem differs from the singular's ("судно" - "суда", "судов"):
// a page holding one stem is indexed under the other too (and the pair is a synonym in both
// directions), so that either form finds the other.
constexpr const char* kStemPairs[][2] = {
    {"судн", "суд"},
};

std::string utf8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

xbase::Error error(const std::string& what) {
  return xbase::make_error(xbase::ErrorKind::Io, what);
}

// Boolean term carried by every page of a unit; deleting by it removes all the unit's pages at
// once.
std::string unit_term(const QString& unit) { return utf8(QLatin1Char('U') + unit); }
// The unit name is hashed, which gives a key of fixed length (40 hex digits after the prefix)
// however long the name is. The name cannot be read back from the hash, so put() stores it in the
// value.
std::string meta_key(const QString& unit) {
  return utf8(QLatin1String(kSignaturePrefix) +
              QString::fromLatin1(
                  QCryptographicHash::hash(unit.toUtf8(), QCryptographicHash::Sha1).toHex()));
}
// Xapian marks stemmed terms with a leading Z; the terms built here must look like those of the
// term generator and the query parser, or the pairs would never match.
std::string stem_term(const char* stem) { return utf8(QLatin1Char('Z') + QString::fromUtf8(stem)); }

// The page's stored data: its place and its full text, from which search() cuts the snippet
// without opening the source document. The key names must agree with place_of, where a key that is
// not found reads as empty or 0.
QJsonObject to_json(const FullTextPlace& p, const QString& text) {
  return {{"kind", p.kind},       {"key", p.key},       {"name", p.name},     {"base", p.base},
          {"section", p.section}, {"branch", p.branch}, {"vessel", p.vessel}, {"year", p.year},
          {"library", p.library}, {"page", p.page},     {"text", text}};
}

FullTextPlace place_of(const QJsonObject& o) {
  FullTextPlace p;
  p.kind = o.value("kind").toString();
  p.key = o.value("key").toString();
  p.name = o.value("name").toString();
  p.base = o.value("base").toString();
  p.section = o.value("section").toInt();
  p.branch = o.value("branch").toString();
  p.vessel = o.value("vessel").toString();
  p.year = o.value("year").toInt();
  p.library = o.value("library").toString();
  p.page = o.value("page").toInt();
  return p;
}

}  // namespace

struct FullTextIndex::Impl {
  std::unique_ptr<Xapian::Database> db;
  Xapian::WritableDatabase* writable = nullptr;  // db when opened for writing
};

FullTextIndex::FullTextIndex(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
// Defaulted here, where Impl is complete; the header only declares it, and unique_ptr cannot
// destroy an incomplete type.
FullTextIndex::~FullTextIndex() = default;
FullTextIndex::FullTextIndex(FullTextIndex&&) noexcept = default;
FullTextIndex& FullTextIndex::operator=(FullTextIndex&&) noexcept = default;

xbase::Result<FullTextIndex> FullTextIndex::open_writable(const QString& dir) {
  if (!QDir().mkpath(dir)) return error(utf8(dir + QStringLiteral(": cannot be made")));
  try {
    auto impl = std::make_unique<Impl>();
    auto* w = new Xapian::WritableDatabase(utf8(dir), Xapian::DB_CREATE_OR_OPEN);
    // db owns the database. writable is a second pointer to the same object and stays null in an
    // index opened for reading, which is how the changing methods tell the two apart.
    impl->db.reset(w);
    impl->writable = w;
    for (const auto& pair : kStemPairs) {
      w->add_synonym(stem_term(pair[0]), stem_term(pair[1]));
      w->add_synonym(stem_term(pair[1]), stem_term(pair[0]));
    }
    return FullTextIndex(std::move(impl));
  } catch (const Xapian::DatabaseLockError&) {
    // This handler must stand before the one for Xapian::Error, the base class, which would
    // otherwise take the lock error too.
    return xbase::make_error(
        xbase::ErrorKind::InUse,
        utf8(dir + QStringLiteral(": the index is being updated by another workstation")));
  } catch (const Xapian::Error& e) {
    return error(utf8(dir + QStringLiteral(": ") + qs(e.get_description())));
  }
}

xbase::Result<FullTextIndex> FullTextIndex::open_readonly(const QString& dir) {
  if (!QDir(dir).exists())
    return xbase::make_error(xbase::ErrorKind::NotFound, utf8(dir + QStringLiteral(": no index")));
  try {
    auto impl = std::make_unique<Impl>();
    impl->db = std::make_unique<Xapian::Database>(utf8(dir));
    return FullTextIndex(std::move(impl));
  } catch (const Xapian::DatabaseNotFoundError&) {
    return xbase::make_error(xbase::ErrorKind::NotFound, utf8(dir + QStringLiteral(": no index")));
  } catch (const Xapian::Error& e) {
    return error(utf8(dir + QStringLiteral(": ") + qs(e.get_description())));
  }
}

QString FullTextIndex::signature(const QString& unit) const {
  const QString v = qs(d_->db->get_metadata(meta_key(unit)));
  // The value is the signature, a line feed, then the unit; a missing key gives an empty value
  // without a line feed. From "ab12", line feed, "X.DBF#7" this returns ab12, and units() takes
  // X.DBF#7. A signature must therefore hold no line feed.
  const int cut = v.indexOf(u'\n');
  return cut < 0 ? QString() : v.left(cut);
}

QStringList FullTextIndex::units() const {
  QStringList out;
  for (auto it = d_->db->metadata_keys_begin(kSignaturePrefix);
       it != d_->db->metadata_keys_end(kSignaturePrefix); ++it) {
    const QString v = qs(d_->db->get_metadata(*it));
    const int cut = v.indexOf(u'\n');
    if (cut >= 0) out << v.mid(cut + 1);
  }
  return out;
}

xbase::Status FullTextIndex::put(const QString& unit, const QString& signature,
                                 const FullTextPlace& place, const QStringList& texts) {
  if (!d_->writable) return error("the index is open for reading only");
  try {
    Xapian::WritableDatabase& w = *d_->writable;
    // The old pages go first, so a unit that shrank from five pages to three keeps none of the old
    // five. For a new unit nothing matches and nothing is deleted.
    w.delete_document(unit_term(unit));
    Xapian::TermGenerator russian, english;
    russian.set_stemmer(Xapian::Stem("russian"));
    english.set_stemmer(Xapian::Stem("english"));
    for (int i = 0; i < texts.size(); ++i) {
      // Blank pages are left out, but a unit with a single text is always stored, so that it can
      // still be found by its name.
      if (texts[i].trimmed().isEmpty() && !(texts.size() == 1)) continue;
      FullTextPlace p = place;
      // With several texts the position gives the page, so the third text is page 3 even if the
      // second was blank. A single text keeps the caller's number, such as page 7 of a template.
      if (texts.size() > 1 || p.page == 0) p.page = texts.size() > 1 ? i + 1 : p.page;
      Xapian::Document doc;
      const std::string text = utf8(texts[i]);
      russian.set_document(doc);
      russian.index_text(text);
      english.set_document(doc);
      // Both generators write into the same document. The English copy starts 100 positions after
      // the Russian one ended, so a phrase does not match across the seam between them.
      english.set_termpos(russian.get_termpos() + 100);
      english.index_text(text);
      // The name counts as part of every page, so that a search for it finds its pages.
      russian.index_text(utf8(place.name));
      for (const auto& pair : kStemPairs)
        for (int side = 0; side < 2; ++side) {
          const std::string have = stem_term(pair[side]);
          // skip_to stops at the first term not below the wanted one, hence the check for
          // equality. The other stem is added without a position, so it serves word searches but
          // not phrases.
          auto t = doc.termlist_begin();
          t.skip_to(have);
          if (t != doc.termlist_end() && *t == have) doc.add_term(stem_term(pair[1 - side]));
        }
      doc.add_boolean_term(unit_term(unit));
      doc.add_value(kPageSlot, Xapian::sortable_serialise(p.page));
      doc.set_data(
          QJsonDocument(to_json(p, texts[i])).toJson(QJsonDocument::Compact).toStdString());
      w.add_document(doc);
    }
    // Written last: if adding a page fails, the unit keeps its former signature or has none, and
    // the next comparison still sees it as changed.
    w.set_metadata(meta_key(unit), utf8(signature + u'\n' + unit));
    return {};
  } catch (const Xapian::Error& e) {
    return error(e.get_description());
  }
}

xbase::Status FullTextIndex::remove(const QString& unit) {
  if (!d_->writable) return error("the index is open for reading only");
  try {
    d_->writable->delete_document(unit_term(unit));
    // An empty value deletes the metadata key, so the unit also drops out of units().
    d_->writable->set_metadata(meta_key(unit), std::string());
    return {};
  } catch (const Xapian::Error& e) {
    return error(e.get_description());
  }
}

QString FullTextIndex::value(const QString& name) const {
  return qs(d_->db->get_metadata(utf8(QStringLiteral("val:") + name)));
}

xbase::Status FullTextIndex::set_value(const QString& name, const QString& value) {
  if (!d_->writable) return error("the index is open for reading only");
  try {
    d_->writable->set_metadata(utf8(QStringLiteral("val:") + name), utf8(value));
    return {};
  } catch (const Xapian::Error& e) {
    return error(e.get_description());
  }
}

xbase::Status FullTextIndex::commit() {
  if (!d_->writable) return {};
  try {
    d_->writable->commit();
    return {};
  } catch (const Xapian::Error& e) {
    return error(e.get_description());
  }
}

int FullTextIndex::page_count() const { return static_cast<int>(d_->db->get_doccount()); }

xbase::Result<std::vector<FullTextHit>> FullTextIndex::search(const QString& text,
                                                              int limit) const {
  std::vector<FullTextHit> out;
  // A negative limit must not get further: cast to the unsigned doccount, it would ask for
  // billions of pages.
  if (text.trimmed().isEmpty() || limit <= 0) return out;
  try {
    const unsigned flags =
        Xapian::QueryParser::FLAG_DEFAULT | Xapian::QueryParser::FLAG_AUTO_SYNONYMS;
    auto parse = [&](const char* language) {
      Xapian::QueryParser qp;
      qp.set_database(*d_->db);
      qp.set_stemmer(Xapian::Stem(language));
      qp.set_stemming_strategy(Xapian::QueryParser::STEM_ALL_Z);  // capitals too
      // Every word must be on the page unless the typed text itself uses an operator such as OR.
      qp.set_default_op(Xapian::Query::OP_AND);
      return qp.parse_query(utf8(text), flags);
    };
    // Each alphabet with its own stemmer: a word in Cyrillic is stemmed as Russian, one in
    // Latin letters as English.
    bool cyrillic = false, latin = false;
    for (const QChar c : text) {
      if (c.script() == QChar::Script_Cyrillic)
        cyrillic = true;
      else if (c.script() == QChar::Script_Latin)
        latin = true;
    }
    Xapian::Query query;
    // Text without letters of either alphabet, such as "12.5", is parsed as Russian. Text with
    // both is parsed whole by each stemmer, and a page that matches either reading is enough.
    if (cyrillic || !latin) query = parse("russian");
    if (latin)
      query = query.empty() ? parse("english")
                            : Xapian::Query(Xapian::Query::OP_OR, query, parse("english"));
    Xapian::Enquire enquire(*d_->db);
    enquire.set_query(query);
    const Xapian::MSet matches = enquire.get_mset(0, static_cast<Xapian::doccount>(limit));
    const Xapian::Stem highlight(latin && !cyrillic ? "english" : "russian");
    for (auto it = matches.begin(); it != matches.end(); ++it) {
      const QJsonObject o =
          QJsonDocument::fromJson(QByteArray::fromStdString(it.get_document().get_data())).object();
      FullTextHit hit;
      hit.place = place_of(o);
      hit.weight = it.get_weight();
      const std::string page_text = utf8(o.value("text").toString());
      hit.snippet = qs(matches.snippet(page_text, 160, highlight, 0, "[", "]", "..."));
      if (hit.snippet.trimmed().isEmpty()) hit.snippet = qs(page_text.substr(0, 160));
      hit.snippet = hit.snippet.simplified();
      out.push_back(std::move(hit));
    }
    return out;
  } catch (const Xapian::Error& e) {
    return error(e.get_description());
  }
}

}  // namespace ism
