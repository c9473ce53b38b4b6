// Opening an embedded document for editing and storing every saved change back ("open verb").
//
// A session writes the document to a private directory of its own under the temporary
// directory ("E" + a time-based name + "/" + the document's name with its own extension),
// starts the editor for it without a shell, holds the record's edit lock (EditLock.h) while the
// editor runs, watches the file and stores each saved change back through the caller's
// EmbeddedRecordRef, in our stored form. It ends when the editor has ended and no LibreOffice
// lock file is left in the directory; then the directory is removed, after a last store.
//
// Failure rules:
//   - another workstation holds the edit lock: "Document is Being Edited Now..." + "\r\n" +
//     the holder ("USER (host)"), question icon; the session does not start (the caller may
//     still show the document read-only);
//   - a change that does not fit the document's size limit is not stored: the size refusal
//     (DocumentSizes.h) is shown, the edited file stays for the user to shorten;
//   - the stored field changed meanwhile by someone else (other than through this session):
//     never overwritten silently: the user is asked (Yes replaces, No keeps the record and
//     leaves the edited file where the message says);
//   - a store that fails is shown and retried at the next save; the file is kept;
//   - when the program crashes the record keeps what was last stored and the directory with
//     the edited file stays under the temporary directory; leftover_edit_files() lists them.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/EmbeddedDocument.h"

class QFileSystemWatcher;
class QTimer;

namespace ism {

class Prompter;
class EditLock;

// The record whose general field a session edits. load and store are the caller's: they open
// the table as needed and take the record lock (rec_lock) for the write only.
struct EmbeddedRecordRef {
  QString table_path;  // the table file; the edit lock lives beside it
  QString record_key;  // identifies the record within the table ("5_", "   1SOP       003")
  QString caption;     // the document's name for messages
  // The field's current stored bytes; nullopt with *error when it cannot be read.
  std::function<std::optional<QByteArray>(QString* error)> load;
  // Writes new stored bytes into the field; false with *error when it failed.
  std::function<bool(const QByteArray& stored, QString* error)> store;
};

// The program that opens a document of extension (no dot, any case).
struct EditorCommand {
  QString program;
  QStringList arguments;  // the file's path is appended
};

struct EditorPrograms {
  QString office = QStringLiteral("soffice");  // word-processor and spreadsheet files
  QString pdf_viewer;                          // empty: the system's (xdg-open)
  QString other = QStringLiteral("xdg-open");
};

// LibreOffice for DOC, DOCX, RTF, ODT, XLS, XLSX, ODS, CSV, TXT; the PDF viewer for PDF;
// xdg-open for the rest.
EditorCommand editor_for(const QString& extension, const EditorPrograms& programs = {});

struct EditSessionOptions {
  QString temp_dir;  // dir_tmp
  QString user;      // user_name, written into the edit lock
  EditorPrograms programs;
  // For tests and scripts: start this instead of the editor (argv, the file's path appended).
  std::optional<EditorCommand> editor_override;
  int settle_ms = 700;  // a change is stored once the file has been quiet this long
};

class EditSession : public QObject {
  Q_OBJECT
 public:
  enum class State { Editing, Finished, Failed };

  // Starts a session, or refuses with a message through prompter (locked elsewhere, the field
  // cannot be read or shown, the file cannot be written, the editor cannot be started). A
  // field of a foreign kind (OLE, bare file) is opened as the document it holds; it is
  // rewritten, in our form, only when a changed file is saved.
  static std::unique_ptr<EditSession> start(EmbeddedRecordRef record,
                                            const EditSessionOptions& options, Prompter& prompter,
                                            QObject* parent = nullptr);

  // Ends the session: a last store, the lock released; an editor still running is left
  // running and its directory kept.
  ~EditSession() override;

  QString file_path() const { return file_path_; }
  State state() const { return state_; }
  int stores() const { return stores_; }  // changes stored so far

  // Checks the file now (also done on every change the watcher reports).
  void check_now();
  // Ends the session now, as when the editor ended.
  void finish();

 signals:
  void stored();    // a saved change is now in the record
  void finished();  // the session ended (the editor and its lock file are gone)

 private:
  EditSession(EmbeddedRecordRef record, const EditSessionOptions& options, Prompter& prompter,
              QObject* parent);
  bool begin(const DecodedField& field, const QByteArray& stored);
  void on_changed();
  void try_store();
  void maybe_finish();

  EmbeddedRecordRef record_;
  EditSessionOptions options_;
  Prompter& prompter_;
  std::unique_ptr<EditLock> lock_;
  qint64 editor_pid_ = 0;  // started detached: it may outlive the program
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* settle_ = nullptr;
  QTimer* poll_ = nullptr;
  QString dir_;
  QString file_path_;
  EmbeddedDocument document_;   // extension and name of what is edited
  QByteArray last_file_bytes_;  // the file as last written or stored
  QByteArray baseline_stored_;  // the field as it was when last read or stored by us
  State state_ = State::Editing;
  bool editor_running_ = false;
  int stores_ = 0;
  int polls_ = 0;
};

// Directories of edit sessions left under temp_dir by a program that ended without removing
// them (crash, power loss), with the edited file in each.
QStringList leftover_edit_files(const QString& temp_dir);

}  // namespace ism
