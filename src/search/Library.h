// A PDF library: one table "ISMLIBR.DBF" (with its memo and index files) in a folder of its
// own, holding a tree of folders and documents; each document keeps its whole file in the
// object field, so a library opens from its folder alone and can be carried to another
// installation by copying the folder.
//
//   Field       Kind  Meaning
//   LIB_KEY     C 10  element key, "N_"; the root is "1_"; a new element gets the highest
//                     number plus one
//   LIB_PARENT  C 10  key of the folder holding the element; "0_" for a root
//   TYP_DOC     C 1   "F" folder, "D" document
//   NM          C 100 name shown in the tree
//   EXT         C 3   last three characters of the document's file name, as chosen
//   GGG         G     the document's file in the embedded form (platform/EmbeddedDocument.h)
//
// Index tag LIB_PARENT: the parent key as a ten-digit number followed by the name (built when
// the index file is missing). A table without a character LIB_KEY or without the object field
// GGG is a library of an earlier layout and is refused.
//
// The library is opened shared under the alias "ISMLIBR"; every row is locked only while it is
// written. Removing deleted rows needs the table alone: when another workstation has the
// library open, packing is left for a later deletion (the deleted row is hidden meanwhile).
//
// Every operation returns a value with the message the user is shown when it fails; nothing
// is shown from here, so the window and the command line show the same texts.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "platform/EmbeddedDocument.h"
#include "xbase/Result.h"

namespace ism {

inline constexpr char kLibraryFile[] = "ISMLIBR.DBF";
inline constexpr char kLibraryAlias[] = "ISMLIBR";
inline constexpr char kLibraryRootKey[] = "1_";
inline constexpr char kLibraryRootName[] = "ISM LIBRARY";

// Messages of the library, as the window shows them.
inline constexpr char kLibraryMissing[] = ": Библиотека отсутствует ...";  // after the folder
inline constexpr char kLibraryOldLayout[] = "Библиотека Предыдущей версии...";
inline constexpr char kLibraryNoData[] = "Недостаточно данных ...";
inline constexpr char kLibraryNotPdf[] = "Файл не является документом PDF: ";  // + the file
inline constexpr char kLibraryFolderNotEmpty[] =
    "Папка содержит документы или папки. Удалите сначала их ...";
inline constexpr char kLibraryRootKept[] = "Корневая папка библиотеки не удаляется ...";
inline constexpr char kLibraryPackLater[] =
    "Библиотека открыта на другой рабочей станции: место удалённого документа освободится при "
    "следующем удалении.";
inline constexpr char kLibraryNoElement[] = "Элемент библиотеки не найден: ";  // + the key
inline constexpr char kLibraryNotFolder[] = "Элемент не является папкой: ";    // + the key

struct LibraryRow {
  QString key;     // trimmed LIB_KEY
  QString parent;  // trimmed LIB_PARENT
  bool folder = false;
  QString name;  // trimmed NM
  QString ext;   // trimmed EXT, as stored
  qint64 recno = 0;
};

// The tree's picture key of a row: "folder", or for a document "vessel" (EXT "PDF"),
// "vessel2" ("BMP"), "vessel1" otherwise.
QString library_picture(const LibraryRow& row);

// The folder with a trailing separator, as the window shows it.
QString library_folder_text(const QString& dir);

class Library {
 public:
  // Uses env's workspace for the open table; the library is closed when this object goes.
  explicit Library(DataEnv& env);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Opens the library of a folder shared. Fails with ": Библиотека отсутствует ..." after the
  // folder when it holds none, "Библиотека Предыдущей версии..." for the earlier layout, or
  // the engine's message for a damaged table (which is left as it is).
  xbase::Status open(const QString& dir);
  // Makes a library with its root folder in dir and opens it; a folder that already holds one
  // keeps it and has it opened.
  xbase::Status create(const QString& dir);
  void close();
  bool is_open() const;
  const QString& dir() const { return dir_; }
  QString table_path() const;

  // The live rows in the order of the tag LIB_PARENT (parent number, then name).
  xbase::Result<std::vector<LibraryRow>> rows();
  std::optional<LibraryRow> row(const QString& key);
  // The key the next element gets ("1_" for an empty table).
  QString next_key();

  // Adds a folder / a document under the folder parent (trimmed key); returns the new key.
  // The name is cut to 100 characters; a document's file must exist and be a PDF.
  xbase::Result<QString> add_folder(const QString& name, const QString& parent);
  xbase::Result<QString> add_document(const QString& name, const QString& file,
                                      const QString& parent);
  xbase::Status rename(const QString& key, const QString& name);
  // Deletes an element. A folder that still holds elements and the root are refused. When
  // the deleted rows could not be removed for good because another workstation has the
  // library open, *pack_skipped is set (the deletion itself holds).
  xbase::Status remove(const QString& key, bool* pack_skipped = nullptr);
  // The document of an element as stored.
  xbase::Result<EmbeddedDocument> document(const QString& key);

 private:
  bool seek(const QString& key);
  xbase::Result<QString> append(const QString& name, const QString& parent, bool folder,
                                const QString& ext, const QByteArray& stored);
  xbase::Status open_table(bool exclusive);

  DataEnv& env_;
  QString dir_;
  int slot_ = 0;
};

}  // namespace ism
