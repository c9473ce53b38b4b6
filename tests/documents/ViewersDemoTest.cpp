// The viewers' logic and the headless render command on the demo installation: real tables,
// real documents, the real renderer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "documents/EmbeddedRecords.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeVessels.h"
#include "documents/TechrepView.h"
#include "installation/InitPublic.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Runs the command-line program to its end and returns its exit status. Both output channels are
// merged, so tests can look for error messages in the same text as ordinary ones. A program that
// does not start or takes over five minutes gives -1, which matches neither the 0 nor the 1 that
// tests expect, and leaves output untouched.
int run_admin(const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(ISM_ADMIN_EXE), args);
  if (!p.waitForFinished(300000)) return -1;
  if (output) *output = QString::fromUtf8(p.readAll());
  return p.exitCode();
}

const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

// One demo installation is built for the whole suite and shared, so what a test writes is still
// there for the next one. The tests therefore keep to separate records: doc_a_ is put back after
// being damaged, doc_b_ is edited, doc_c_ is deleted. Globals, workspace and prompter are new for
// each test, and SetUp looks for the documents afresh.
class ViewersDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    // The status is only stored here; SetUp checks it, so a failed creation fails each test at
    // once.
    status_ = run_admin({QStringLiteral("create-installation"), root_, QStringLiteral("--demo")});
  }
  // Deleting the QTemporaryDir also removes the directory with the installation in it.
  static void TearDownTestSuite() { delete dir_; }

  void SetUp() override {
    ASSERT_EQ(status_, 0);
    settings_new_installation(g_, root_);
    read_settings_file(join_path(root_, QStringLiteral("rada.mem")), g_);
    init_public(g_, prompter_, clock_);
    env_ = std::make_unique<DataEnv>(DataEnv{g_, ws_, prompter_, clock_, pause_, nullptr});
    // Despite its name, cur_year holds the vessel's branch, and cur_year_fixt the year itself.
    // Both must be set before userdocs() is called, as it builds the table's path from them.
    g_.cur_year = vessel_branch(*env_, kVessel);
    g_.cur_year_fixt = QString::number(QDate::currentDate().year());
    ASSERT_FALSE(g_.cur_year.isEmpty());
    // The demo's documents depend on the day it was made: find one of each kind.
    auto t = xbase::Table::open(userdocs().toStdString(), {});
    ASSERT_TRUE(t);
    xbase::Table& table = **t;
    auto text = [&](const char* f) {
      return QString::fromStdString(*table.get_string(table.field_index(f))).trimmed();
    };
    // Takes the first three documents of type D as a, b and c: with D records 5_, 6_ and 7_ these
    // are 5_, 6_ and 7_ in turn. The branch for c comes first and requires b to be known already,
    // so the record that has just become b is not taken again.
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      const QString key = text("doc_key"), typ = text("typ_doc");
      if (typ == "D" && doc_c_.isEmpty() && !doc_b_.isEmpty() && key != doc_b_ && key != doc_a_) {
        doc_c_ = key;
        doc_c_recno_ = table.recno();
      }
      if (typ == "D" && doc_a_.isEmpty()) {
        doc_a_ = key;
        doc_a_recno_ = table.recno();
      } else if (typ == "D" && doc_b_.isEmpty()) {
        doc_b_ = key;
      }
      if (typ == "I" && picture_.isEmpty()) picture_ = key;
      if (text("condition") == "R" && received_.isEmpty()) received_ = key;
    }
    // Only the three documents are required of every test. A picture or a received document may be
    // absent, and the tests that need one check for it themselves.
    ASSERT_FALSE(doc_a_.isEmpty() || doc_b_.isEmpty() || doc_c_.isEmpty());
  }
  QString userdocs() const { return userdocs_path(g_, g_.cur_year, g_.cur_year_fixt); }
  QStringList render_args(const QStringList& where) const {
    return QStringList{"--installation", root_, "render"} + where;
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline QString root_;
  static inline int status_ = -1;
  Globals g_;
  Workspace ws_;
  ScriptedPrompter prompter_;
  SystemClock clock_;
  Pause pause_;
  // Built from the members above and declared after them, so it is destroyed before they are.
  std::unique_ptr<DataEnv> env_;
  // Keys are for calls that look a document up; the record numbers below are for tests that go
  // straight to the record in the table.
  QString doc_a_, doc_b_, doc_c_, picture_, received_;
  uint32_t doc_a_recno_ = 0, doc_c_recno_ = 0;
};

TEST_F(ViewersDemoTest, RenderCommandDrawsTemplatePagesAndOperativeDocuments) {
  ASSERT_FALSE(picture_.isEmpty());
  const QString year = QString::number(QDate::currentDate().year());
  const QString png = dir_->filePath("page.png");
  struct Case {
    const char* what;
    QStringList where;
    int status;
    const char* says;
  };
  // The order matters: the second case repeats the first and expects the answer from the cache,
  // which the first must have filled. The failing cases each name one thing that does not exist,
  // such as page 7 of a document with 2 pages.
  const std::vector<Case> cases = {
      {"page document", {"--base", "1", "--section", "1", "--key", "3_", "--page", "2"}, 0, "kit"},
      {"the same again",
       {"--base", "1", "--section", "1", "--key", "3_", "--page", "2"},
       0,
       "from the cache"},
      {"picture page", {"--base", "1", "--section", "1", "--key", "5_"}, 0, "page 1 of element 5_"},
      {"operative document",
       {"--vessel", kVessel, "--year", year, "--key", doc_a_},
       0,
       "document "},
      {"operative picture",
       {"--vessel", kVessel, "--year", year, "--key", picture_},
       0,
       "document "},
      {"missing element",
       {"--base", "1", "--section", "1", "--key", "999_"},
       1,
       "is not in section 1"},
      {"page past the end",
       {"--base", "1", "--section", "1", "--key", "3_", "--page", "7"},
       1,
       "has 2 pages"},
      {"folder without picture",
       {"--vessel", kVessel, "--year", year, "--key", "2_"},
       1,
       "holds no picture"},
      {"missing document",
       {"--vessel", kVessel, "--year", year, "--key", "99999_"},
       1,
       "is not in the year"},
      {"unknown vessel",
       {"--vessel", "НЕТ ТАКОГО", "--year", year, "--key", doc_a_},
       1,
       "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a picture left by the case before would hide a render that wrote nothing, and
    // would make the failing cases find a file.
    QFile::remove(png);
    QString out;
    EXPECT_EQ(run_admin(render_args(c.where + QStringList{"--png", png}), &out), c.status)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
    if (c.status != 0) {
      EXPECT_FALSE(QFile::exists(png));
      continue;
    }
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The label decides whether the page's shape is checked, so a renamed case may gain or lose
    // this check. A4 upright gives 297 / 210, about 1.414; pictures have their own proportions and
    // are left out.
    if (QString::fromUtf8(c.what).contains("document")) {
      EXPECT_NEAR(double(image.height()) / image.width(), 297.0 / 210.0, 0.02);  // A4
    }
  }
}

TEST_F(ViewersDemoTest, DamagedFieldsGiveAClearErrorAndStayAsTheyWere) {
  const QString year = QString::number(QDate::currentDate().year());
  QByteArray original;
  {
    auto t = xbase::Table::open(userdocs().toStdString(), {});
    ASSERT_TRUE(t);
    xbase::Table& table = **t;
    ASSERT_TRUE(table.go(doc_a_recno_).ok());
    // Kept whole, both to compare with what is read later and to put the record back at the end.
    original = QByteArray::fromStdString(*table.get_bytes(table.field_index("doc_g")));
    ASSERT_TRUE(table.lock_record().ok());
    // The header says the file is longer than what follows.
    ASSERT_TRUE(table
                    .replace_bytes(table.field_index("doc_g"),
                                   original.left(original.size() - 100).toStdString())
                    .ok());
    // The lock and the open table are given up with this block, before the separate program below
    // reads the same record.
    ASSERT_TRUE(table.unlock_all().ok());
  }
  QString out;
  // From here to the restoring of the field only EXPECT is used: a failed ASSERT would leave the
  // test early and the shared installation with a damaged document.
  EXPECT_EQ(run_admin(render_args({"--vessel", kVessel, "--year", year, "--key", doc_a_, "--png",
                                   dir_->filePath("x.png")}),
                      &out),
            1);
  EXPECT_TRUE(out.contains("cannot be shown: The stored document is damaged")) << out.toStdString();
  const ShownDocument shown = read_shown_document(*env_, doc_a_);
  EXPECT_EQ(shown.doc_g, original.left(original.size() - 100));  // nothing rewritten
  EXPECT_FALSE(shown_content(shown).document);
  // Put back for the other tests.
  auto t = xbase::Table::open(userdocs().toStdString(), {});
  ASSERT_TRUE(t && (*t)->go(doc_a_recno_).ok() && (*t)->lock_record().ok());
  ASSERT_TRUE((*t)->replace_bytes((*t)->field_index("doc_g"), original.toStdString()).ok());
}

TEST_F(ViewersDemoTest, EditedDocumentIsStoredBackIntoItsRecord) {
  // The "editor" saves a different, real document over the file, as LibreOffice does.
  const ShownDocument before = read_shown_document(*env_, doc_b_);
  ASSERT_TRUE(before.found);
  // The stored field wraps the file in a header, so the document must be decoded to get the bytes
  // an editor would save.
  const QByteArray replacement =
      decode_general_field(read_shown_document(*env_, doc_a_).doc_g).document->bytes;
  const QString saved = dir_->filePath("saved.docx");
  {
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(replacement);
  }
  const QString script = dir_->filePath("editor.sh");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes a second file and renames it over the first, so the session has to notice a file that
    // was replaced and not merely written to. The pauses put the save well inside the editor's
    // run.
    f.write(
        ("sleep 0.3; cp '" + saved + "' \"$1.new\"; mv \"$1.new\" \"$1\"; sleep 0.5\n").toUtf8());
  }
  EditSessionOptions options;
  options.temp_dir = g_.dir_tmp;
  options.user = QStringLiteral("MASTER");
  options.settle_ms = 100;
  // The shell is the program and the script its argument; the session adds the document's path,
  // which the script sees as $1.
  options.editor_override = EditorCommand{QStringLiteral("/bin/sh"), {script}};
  auto session = EditSession::start(operative_document_ref(*env_, doc_b_), options, prompter_);
  ASSERT_TRUE(session) << prompter_.dialogs().join('|').toStdString();
  EXPECT_TRUE(session->file_path().endsWith(".docx"));
  QElapsedTimer clock;
  clock.start();
  // The session needs the event loop to make progress, so events are processed by hand. The limit
  // of 15 seconds turns a session that never ends into a failed check below.
  while (session->state() == EditSession::State::Editing && clock.elapsed() < 15000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  ASSERT_EQ(session->state(), EditSession::State::Finished);
  EXPECT_TRUE(prompter_.dialogs().isEmpty()) << prompter_.dialogs().join('|').toStdString();
  const ShownDocument after = read_shown_document(*env_, doc_b_);
  const DecodedField stored = decode_general_field(after.doc_g);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.document->bytes, replacement);
  EXPECT_EQ(stored.document->extension, QStringLiteral("DOCX"));
  EXPECT_EQ(after.doc_note, before.doc_note);  // only the document changed

  // A separate tool checks the whole table, since a right field value alone would not show damage
  // elsewhere in the file.
  QProcess check;
  check.start(QStringLiteral(ISM_BINARY_DIR "/tools/ismdb"), {"check", userdocs()});
  ASSERT_TRUE(check.waitForFinished(60000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

TEST_F(ViewersDemoTest, ShowingAReceivedDocumentClearsItsMarkOnce) {
  ASSERT_FALSE(received_.isEmpty());
  ShownDocument received = read_shown_document(*env_, received_);
  ASSERT_EQ(received.condition, QStringLiteral("R"));
  ASSERT_TRUE(clear_received_mark(*env_, received_));
  EXPECT_TRUE(read_shown_document(*env_, received_).condition.isEmpty());
  // True means that the document carries no mark afterwards, not that something was changed; only
  // an unknown key gives false.
  EXPECT_TRUE(clear_received_mark(*env_, received_));  // nothing to do the second time
  EXPECT_FALSE(clear_received_mark(*env_, "99999_"));
}

TEST_F(ViewersDemoTest, ClosingPacksOnlyDeletedRecordsAndSkipsWhileAnotherWorkstationHasTheYear) {
  EXPECT_EQ(pack_userdocs_on_close(*env_), PackOutcome::NothingDeleted);
  qint64 count = 0;
  {
    auto t = xbase::Table::open(userdocs().toStdString(), {});
    ASSERT_TRUE(t);
    // The count includes records marked as deleted, so it stays the same until the table is packed
    // and then falls by one.
    count = *(*t)->record_count();
    ASSERT_TRUE((*t)->go(doc_c_recno_).ok() && (*t)->lock_record().ok());
    ASSERT_TRUE((*t)->set_deleted(true).ok());
    // This test's own lock and open table must be gone before packing is tried; otherwise it would
    // be the one keeping the table in use.
    ASSERT_TRUE((*t)->unlock_all().ok());
  }
  QProcess other;
  other.start(QStringLiteral(ISM_DATA_WORKER), {"hold", userdocs(), "1", "8000"});
  // Waits until the other process reports its lock; packing earlier could succeed before the table
  // is held.
  ASSERT_TRUE(other.waitForReadyRead(10000));
  ASSERT_TRUE(other.readLine().startsWith("locked"));
  // Empties the list, so that the check below speaks only of this attempt to pack.
  prompter_.clear();
  EXPECT_EQ(pack_userdocs_on_close(*env_), PackOutcome::InUseElsewhere);
  EXPECT_TRUE(prompter_.dialogs().isEmpty());  // no question about it
  {
    auto t = xbase::Table::open(userdocs().toStdString(), {});
    EXPECT_EQ(*(*t)->record_count(), count);
  }
  other.kill();
  // The table is free only when the killed process has really ended, so this wait must come before
  // the next attempt.
  other.waitForFinished(5000);
  EXPECT_EQ(pack_userdocs_on_close(*env_), PackOutcome::Packed);
  auto t = xbase::Table::open(userdocs().toStdString(), {});
  EXPECT_EQ(*(*t)->record_count(), count - 1);
  EXPECT_TRUE(read_shown_document(*env_, doc_a_).found);  // the index still finds the rest
}

TEST_F(ViewersDemoTest, WhileOneWorkstationEditsADocumentAnotherCanNeitherEditNorDeleteIt) {
  const QString year = QString::number(QDate::currentDate().year());
  const QString script = dir_->filePath("slow-editor.sh");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The backslash is escaped twice, for C++ and for printf: the script contains \\rtf1 and
    // printf writes \rtf1. With a single one, printf would turn \r into a carriage return. The
    // first pause keeps the document in editing while the other commands are tried.
    f.write("#!/bin/sh\nsleep 2; printf '{\\\\rtf1 edited}' > \"$1\"; sleep 1\n");
    // Here the script itself is given as the editor, so it needs the right to be executed and a
    // first line that names the shell.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QStringList edit{"--installation", root_,  "doc-edit", "--vessel", kVessel, "--year", year,
                         "--key",          doc_b_, "--editor", script};
  QProcess first;
  first.start(QStringLiteral(ISM_ADMIN_EXE), edit);
  ASSERT_TRUE(first.waitForReadyRead(30000));
  // The first program must have reported that it is editing before the second starts, or the
  // second could get the document first.
  ASSERT_TRUE(first.readLine().startsWith("doc-edit: editing"));

  QString out;
  EXPECT_EQ(run_admin(edit, &out), 1);
  EXPECT_TRUE(out.contains("Document is Being Edited Now...")) << out.toStdString();
  // Deleting is refused as well, even with --yes given.
  EXPECT_EQ(run_admin({"--installation", root_, "--yes", "doc-delete", "--vessel", kVessel,
                       "--year", year, "--keys", doc_b_},
                      &out),
            1);
  EXPECT_TRUE(out.contains("Document is Being Edited Now...")) << out.toStdString();

  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_TRUE(first.readAll().contains("1 changes stored"));
  EXPECT_EQ(decode_general_field(read_shown_document(*env_, doc_b_).doc_g).document->bytes,
            QByteArray("{\\rtf1 edited}"));
}

TEST_F(ViewersDemoTest, AfterACrashEditsAlreadyStoredAreTidiedAndTheOthersKept) {
  const QByteArray stored =
      decode_general_field(read_shown_document(*env_, doc_a_).doc_g).document->bytes;
  // Left by programs that have ended (process numbers no program has here).
  auto leave = [&](const QString& name, const QByteArray& bytes) {
    const QString dir = g_.dir_tmp + QStringLiteral("/E%1-%2").arg(name).arg(3999990 + name.size());
    QDir().mkpath(dir);
    QFile note(dir + "/record.txt");
    EXPECT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(("table: " + userdocs() + "\nrecord: " + doc_a_ + "\n").toUtf8());
    QFile file(dir + "/doc.docx");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return dir + "/doc.docx";
  };
  const QString same = leave("20260101000000001", stored);
  const QString changed = leave("20260101000000002x", stored + "more");
  // Each leftover is compared with what its record holds now. Equal bytes mean the edit was
  // already stored, so the copy is removed; differing bytes may be the only copy of someone's
  // work, so the file stays and its path is returned.
  const QStringList kept = tidy_leftover_edits(g_.dir_tmp);
  EXPECT_EQ(kept, QStringList{changed});
  EXPECT_FALSE(QFile::exists(same));
  EXPECT_TRUE(QFile::exists(changed));
}

}  // namespace
}  // namespace ism
