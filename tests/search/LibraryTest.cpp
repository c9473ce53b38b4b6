// The PDF library: its table, tree, documents and deletions, on real files in a temporary
// folder; another workstation is played by a second open of the table (its own open-file
// lock, as another process holds it).
#include <gtest/gtest.h>

#include <QFile>

#include "data/DataFixture.h"
#include "search/Library.h"
#include "search/LibraryTree.h"
#include "xbase/Table.h"

namespace ism::test {
namespace {

// A minimal PDF without pages. The word sits in a PDF comment, so files made with different words
// differ in their bytes and can be told apart when read back.
QByteArray tiny_pdf(const QByteArray& word) {
  return "%PDF-1.4\n% " + word +
         "\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

// Gives an empty array if the file cannot be opened, so a comparison with non-empty bytes fails
// instead of crashing.
QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The base fixture is constructed first and supplies env and the temporary root. The constructor
// makes only the empty LIB folder; each test calls create() itself, so that a missing library can
// be tested as well.
class LibraryTest : public DataFixture {
 protected:
  LibraryTest() : lib(env) {
    QDir(root).mkpath(QStringLiteral("LIB"));
    lib_dir = path(QStringLiteral("LIB"));
  }
  // Writes below the temporary root and returns the full path. An existing file is replaced, which
  // the damage test uses to put back a shortened table.
  QString write_file(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  std::vector<QString> names() {
    std::vector<QString> out;
    auto rows = lib.rows();
    EXPECT_TRUE(rows.ok());
    for (const auto& r : *rows) out.push_back(r.name);
    return out;
  }
  QString lib_dir;
  Library lib;
};

TEST_F(LibraryTest, NewLibraryHoldsItsRootAndCreatingAgainKeepsIt) {
  ASSERT_TRUE(lib.create(lib_dir).ok());
  auto rows = lib.rows();
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].key, "1_");
  EXPECT_EQ((*rows)[0].parent, "0_");
  EXPECT_TRUE((*rows)[0].folder);
  EXPECT_EQ((*rows)[0].name, "ISM LIBRARY");
  // The index file may carry either case of extension, which matters on a case-sensitive file
  // system.
  EXPECT_TRUE(QFile::exists(lib_dir + "/ISMLIBR.cdx") || QFile::exists(lib_dir + "/ISMLIBR.CDX"));

  ASSERT_TRUE(lib.add_folder(QStringLiteral("Кодекс"), QStringLiteral("1_")).ok());
  Library other(env);
  ASSERT_TRUE(other.create(lib_dir).ok());  // the library there is opened, not replaced
  // The root and the folder added through the first object, which is still open.
  EXPECT_EQ(other.rows()->size(), 2u);
}

TEST_F(LibraryTest, DocumentComesBackByteForByte) {
  ASSERT_TRUE(lib.create(lib_dir).ok());
  const QByteArray pdf = tiny_pdf("drill");
  const QString file = write_file(QStringLiteral("Code.pdf"), pdf);
  // Keys are a running number with an underscore: the root is 1_, so the first element added gets
  // 2_.
  auto key = lib.add_document(QStringLiteral("ISM Code"), file, QStringLiteral("1_"));
  ASSERT_TRUE(key.ok()) << key.error().message;
  EXPECT_EQ(*key, "2_");
  auto doc = lib.document(*key);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->bytes, pdf);
  EXPECT_EQ(doc->file_name, "Code.pdf");
  auto row = lib.row(*key);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->ext, "pdf");  // as the file was named: the picture of "other" documents
  EXPECT_EQ(library_picture(*row), "vessel1");
}

TEST_F(LibraryTest, RefusalsLeaveTheLibraryAsItWas) {
  ASSERT_TRUE(lib.create(lib_dir).ok());
  // The extension says PDF but the contents do not, so this file is refused for its contents.
  const QString text = write_file(QStringLiteral("notes.pdf"), "just some text, no PDF at all");
  const QString pdf = write_file(QStringLiteral("a.PDF"), tiny_pdf("a"));
  // Every case has one fault and its full message. The texts for a non-PDF and for an unknown
  // parent end with the offending path or key; a missing file and an empty name share one message.
  struct Case {
    QString name, file, parent, message;
  } cases[] = {
      {QStringLiteral("Notes"), text, QStringLiteral("1_"),
       QString::fromUtf8(kLibraryNotPdf) + text},
      {QStringLiteral("Missing"), path(QStringLiteral("none.pdf")), QStringLiteral("1_"),
       QString::fromUtf8(kLibraryNoData)},
      {QString(), pdf, QStringLiteral("1_"), QString::fromUtf8(kLibraryNoData)},
      {QStringLiteral("Nowhere"), pdf, QStringLiteral("9_"),
       QString::fromUtf8(kLibraryNoElement) + "9_"},
  };
  for (const Case& c : cases) {
    auto key = lib.add_document(c.name, c.file, c.parent);
    ASSERT_FALSE(key.ok()) << c.name.toStdString();
    EXPECT_EQ(QString::fromStdString(key.error().message), c.message);
  }
  EXPECT_EQ(lib.rows()->size(), 1u);
  // The same file is accepted once its name and parent are valid, so the refusals above were not
  // caused by the file.
  auto doc_key = lib.add_document(QStringLiteral("A"), pdf, QStringLiteral("1_"));
  ASSERT_TRUE(doc_key.ok());
  // The extension is kept as typed: "PDF" gives the picture "vessel", while the lower-case "pdf"
  // of Code.pdf gives "vessel1".
  EXPECT_EQ(library_picture(*lib.row(*doc_key)), "vessel");
  // A document cannot hold other elements.
  EXPECT_FALSE(lib.add_folder(QStringLiteral("Inner"), *doc_key).ok());
}

TEST_F(LibraryTest, MissingOlderAndDamagedLibrariesAreRefusedUntouched) {
  EXPECT_EQ(QString::fromStdString(lib.open(lib_dir).error().message),
            lib_dir + QStringLiteral("/: Библиотека отсутствует ..."));

  QDir(root).mkpath(QStringLiteral("OLD"));
  // A table with the library's file name but this field list is reported as an old layout, not
  // opened.
  make_table(QStringLiteral("OLD/ISMLIBR.DBF"),
             {"LIB_KEY:N:10", "LIB_PARENT:C:10", "TYP_DOC:C:1", "NM:C:100", "EXT:C:3", "GGG:G"});
  EXPECT_EQ(QString::fromStdString(lib.open(path(QStringLiteral("OLD"))).error().message),
            QString::fromUtf8(kLibraryOldLayout));

  ASSERT_TRUE(lib.create(lib_dir).ok());
  // Closed first, so that the table is no longer held by this object when its bytes are read and
  // replaced.
  lib.close();
  const QString table = lib_dir + QStringLiteral("/ISMLIBR.DBF");
  QByteArray bytes = read_all(table);
  // A DBF header takes at least 32 bytes, so 20 cannot hold even its fixed part.
  bytes.truncate(20);  // the header is cut short
  write_file(QStringLiteral("LIB/ISMLIBR.DBF"), bytes);
  const xbase::Status st = lib.open(lib_dir);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(QString::fromStdString(st.error().message).startsWith(table + ": "));
  // The refused open must not have repaired or rewritten anything; the same holds for create()
  // below.
  EXPECT_EQ(read_all(table), bytes);
  EXPECT_FALSE(lib.create(lib_dir).ok());  // nor is it replaced by a new one
  EXPECT_EQ(read_all(table), bytes);
}

TEST_F(LibraryTest, TreeFollowsFoldersAndNamesAndTheSearchTheOrderOfAddition) {
  ASSERT_TRUE(lib.create(lib_dir).ok());
  const QString pdf = write_file(QStringLiteral("x.pdf"), tiny_pdf("x"));
  const QString b = *lib.add_folder(QStringLiteral("Bравила"), QStringLiteral("1_"));  // 2_
  const QString a = *lib.add_folder(QStringLiteral("Aкты"), QStringLiteral("1_"));     // 3_
  ASSERT_TRUE(lib.add_document(QStringLiteral("Zeta"), pdf, a).ok());                  // 4_
  ASSERT_TRUE(lib.add_document(QStringLiteral("Alpha"), pdf, b).ok());                 // 5_
  ASSERT_TRUE(lib.add_document(QStringLiteral("Beta"), pdf, QStringLiteral("1_")).ok());

  auto rows = lib.rows();
  ASSERT_TRUE(rows.ok());
  const DocumentTree tree = library_tree(*rows);
  ASSERT_TRUE(tree.problems().empty());
  QStringList shown;
  // One dash for each level, with the root at depth 1. Siblings stand by name with folders and
  // documents mixed, so Beta comes between the two folders.
  for (const auto& n : tree.nodes()) shown << QString(n.depth, u'-') + n.text;
  EXPECT_EQ(shown,
            (QStringList{"-ISM LIBRARY", "--Aкты", "---Zeta", "--Beta", "--Bравила", "---Alpha"}));
  // Added in the order of the tag: the children of 1_ first, so "Beta" comes before "Alpha"
  // (a child of 2_) although it is shown after it.
  const auto order = library_addition_order(tree, *rows);
  // The prefix is matched without regard to case or trailing blanks. Beta has key 6_ and Alpha 5_,
  // yet Beta is earlier in this order because its parent 1_ comes before 2_. A prefix that fits
  // nothing gives -1.
  EXPECT_EQ(tree.node(library_prefix_node(tree, order, QStringLiteral("b  "))).text, "Beta");
  EXPECT_EQ(tree.node(library_prefix_node(tree, order, QStringLiteral("Al"))).text, "Alpha");
  EXPECT_EQ(library_prefix_node(tree, order, QStringLiteral("Q")), -1);
  EXPECT_EQ(lib.next_key(), "7_");
}

TEST_F(LibraryTest, DeletionRefusesFullFoldersAndPacksOnlyWhenAlone) {
  ASSERT_TRUE(lib.create(lib_dir).ok());
  const QString pdf = write_file(QStringLiteral("x.pdf"), tiny_pdf("x"));
  const QString folder = *lib.add_folder(QStringLiteral("Folder"), QStringLiteral("1_"));
  const QString d1 = *lib.add_document(QStringLiteral("One"), pdf, folder);
  const QString d2 = *lib.add_document(QStringLiteral("Two"), pdf, QStringLiteral("1_"));

  // The folder still holds One, so it is refused; the root is refused whatever it holds.
  EXPECT_EQ(QString::fromStdString(lib.remove(folder).error().message),
            QString::fromUtf8(kLibraryFolderNotEmpty));
  EXPECT_EQ(QString::fromStdString(lib.remove(QStringLiteral("1_")).error().message),
            QString::fromUtf8(kLibraryRootKept));

  const std::string table = (lib_dir + QStringLiteral("/ISMLIBR.DBF")).toStdString();
  bool skipped = false;
  {
    // The inner block decides how long the second open lasts: while it does, the table cannot be
    // packed, and skipped reports that. Four records remain: root, Folder, One and Two.
    auto other = xbase::Table::open(table, {});  // another workstation has it open
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(lib.remove(d1, &skipped).ok());
    EXPECT_TRUE(skipped);
    EXPECT_EQ(*(*other)->record_count(), 4u);  // marked, not removed
  }
  // The library no longer sees the document, although its marked record is still in the file.
  EXPECT_FALSE(lib.row(d1));
  // The marked record does not count as a child. With the other open gone, this removal packs the
  // table and also drops the record left from before: 4 - 2 = 2, the root and Two.
  ASSERT_TRUE(lib.remove(folder, &skipped).ok());  // empty now
  EXPECT_FALSE(skipped);
  {
    auto t = xbase::Table::open(table, {});
    EXPECT_EQ(*(*t)->record_count(), 2u);
  }
  // Rows are found by key, not by place: the document added after the deletions opens its
  // own file, and the older one its own.
  const QString other_pdf = write_file(QStringLiteral("y.pdf"), tiny_pdf("y"));
  const QString d3 = *lib.add_document(QStringLiteral("Three"), other_pdf, QStringLiteral("1_"));
  EXPECT_EQ(lib.document(d3)->bytes, tiny_pdf("y"));
  EXPECT_EQ(lib.document(d2)->bytes, tiny_pdf("x"));
  // The new name changes neither the key nor the parent.
  ASSERT_TRUE(lib.rename(d2, QStringLiteral("Two, renamed")).ok());
  // Three is listed before Two although it was added later, so rows() does not follow the order of
  // addition.
  EXPECT_EQ(names(), (std::vector<QString>{"ISM LIBRARY", "Three", "Two, renamed"}));
}

}  // namespace
}  // namespace ism::test
