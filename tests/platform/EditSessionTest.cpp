/*
 * Runs edit sessions against a record held in memory, with small shell scripts standing in for the
 * editor program. Each session test starts EditSession on the record, pumps the Qt event loop
 * until the session reports Finished, then checks the stored bytes, the dialogs, the lock or the
 * file left on disk. Two tests start a separate worker process, because they need a second holder
 * of a lock or a program that can be killed. The fixture gives each test its own directory, record
 * and prompter.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/EditLock.h"
#include "platform/EditSession.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// Polls the condition while running the Qt event loop, since a session in this process advances
// through events; sleeping alone would leave it stuck. The condition is tested before the clock,
// so something already true succeeds even with a limit of 0.
bool wait_until(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return true;
}

// The script needs no execute permission because it is handed to /bin/sh as an argument. The QFile
// closes when the function returns, so the whole text is on disk before a caller starts the
// script.
QString write_script(const QString& dir, const QString& name, const QString& body) {
  const QString path = dir + QLatin1Char('/') + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
  return path;
}

// A record held in memory, as a general field would be, counting the writes.
struct MemoryRecord {
  QByteArray stored;
  int writes = 0;
  // The callbacks keep a pointer to this record, so it must outlive each session started from the
  // reference. In the fixture it does: the record is a member, the sessions are locals of the test
  // body.
  EmbeddedRecordRef ref(const QString& table) {
    EmbeddedRecordRef r;
    r.table_path = table;
    r.record_key = QStringLiteral("7_");
    r.caption = QStringLiteral("Акт проверки");
    // Reads the bytes at the time of the call, so a test that assigns stored during a session
    // changes what the next load sees.
    r.load = [this](QString*) -> std::optional<QByteArray> { return stored; };
    r.store = [this](const QByteArray& bytes, QString*) {
      stored = bytes;
      ++writes;
      return true;
    };
    return r;
  }
  // A field that does not decode gives empty bytes here, so a comparison fails in the ordinary way
  // instead of reading an absent document.
  QByteArray document_bytes() const {
    return decode_general_field(stored).document.value_or(EmbeddedDocument{}).bytes;
  }
};

class EditSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Only the path is made here, not a table: the record's bytes come from memory, and the path
    // together with the key names the lock.
    table_ = dir_.path() + QStringLiteral("/USERDOCS.DBF");
    temp_ = dir_.path() + QStringLiteral("/TMP");
    QDir().mkpath(temp_);
    record_.stored = embed_document({"RTF", "akt.rtf", "{\\rtf1 first}"});
  }
  EditSessionOptions options(const QString& script) {
    EditSessionOptions o;
    o.temp_dir = temp_;
    o.user = QStringLiteral("MASTER");
    // Kept short against the scripts, which wait 400 ms or more after a write before they write
    // again or exit.
    o.settle_ms = 100;
    o.editor_override = EditorCommand{QStringLiteral("/bin/sh"), {script}};
    return o;
  }
  // Declared first and so destroyed last; its destructor also removes files that a refused save
  // leaves behind.
  QTemporaryDir dir_;
  QString table_, temp_;
  MemoryRecord record_;
  ScriptedPrompter prompter_;
};

TEST_F(EditSessionTest, SavedChangesAreStoredBackAndTheFileGoesWhenTheEditorEnds) {
  // Saves twice the way editors do: a new file renamed over the old one, then in place.
  const QString script =
      write_script(dir_.path(), "editor.sh",
                   "sleep 0.3; printf '{\\\\rtf1 second}' > \"$1.tmp\"; mv \"$1.tmp\" \"$1\";"
                   "sleep 0.6; printf '{\\\\rtf1 third}' > \"$1\"; sleep 0.4");
  auto session = EditSession::start(record_.ref(table_), options(script), prompter_);
  ASSERT_TRUE(session) << prompter_.dialogs().join('|').toStdString();
  // The path is copied now because it is needed after the session has finished and the file is
  // gone.
  const QString file = session->file_path();
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("akt.rtf"));
  // The key must be the one MemoryRecord::ref puts in the reference, or this would ask about a
  // different record.
  EXPECT_TRUE(EditLock::holder_of(table_, "7_").has_value());
  ASSERT_TRUE(wait_until([&] { return session->state() == EditSession::State::Finished; }, 15000));
  EXPECT_EQ(record_.document_bytes(), QByteArray("{\\rtf1 third}"));
  // At least one write, not exactly two: the test fixes the final content and leaves open whether
  // both saves are stored separately.
  EXPECT_GE(record_.writes, 1);
  EXPECT_EQ(decode_general_field(record_.stored).document->file_name, QStringLiteral("akt.rtf"));
  // Looks at the parent directory, not just the file: the session has to remove the directory that
  // held the document too.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
  EXPECT_FALSE(EditLock::holder_of(table_, "7_").has_value());
  EXPECT_TRUE(prompter_.dialogs().isEmpty()) << prompter_.dialogs().join('|').toStdString();
}

TEST_F(EditSessionTest, AnEditorThatChangesNothingLeavesTheRecordUntouched) {
  const QString script = write_script(dir_.path(), "viewer.sh", "sleep 0.2");
  const QByteArray before = record_.stored;
  auto session = EditSession::start(record_.ref(table_), options(script), prompter_);
  ASSERT_TRUE(session);
  ASSERT_TRUE(wait_until([&] { return session->state() == EditSession::State::Finished; }, 10000));
  // The write count matters as well as the bytes, since storing identical bytes again would pass
  // the comparison below.
  EXPECT_EQ(record_.writes, 0);
  EXPECT_EQ(record_.stored, before);
}

TEST_F(EditSessionTest, ForeignFieldIsRewrittenOnlyWhenAChangeIsSaved) {
  record_.stored = QByteArray("{\\rtf1 bare}");  // a bare file, not our form
  const QString idle = write_script(dir_.path(), "idle.sh", "sleep 0.2");
  auto viewed = EditSession::start(record_.ref(table_), options(idle), prompter_);
  ASSERT_TRUE(viewed);
  ASSERT_TRUE(wait_until([&] { return viewed->state() == EditSession::State::Finished; }, 10000));
  // Viewing must not wrap the bare file into our stored form, even though the document inside
  // would be the same.
  EXPECT_EQ(record_.stored, QByteArray("{\\rtf1 bare}"));

  const QString edit = write_script(dir_.path(), "edit.sh",
                                    "sleep 0.2; printf '{\\\\rtf1 new}' > \"$1\"; sleep 0.4");
  auto edited = EditSession::start(record_.ref(table_), options(edit), prompter_);
  ASSERT_TRUE(edited);
  ASSERT_TRUE(wait_until([&] { return edited->state() == EditSession::State::Finished; }, 10000));
  ASSERT_TRUE(record_.stored.startsWith("ISMEMBED"));
  EXPECT_EQ(record_.document_bytes(), QByteArray("{\\rtf1 new}"));
}

TEST_F(EditSessionTest, ChangeMadeElsewhereMeanwhileIsNotOverwrittenSilently) {
  const QString script =
      write_script(dir_.path(), "editor.sh", "sleep 0.5; printf 'mine' > \"$1\"; sleep 0.5");
  auto session = EditSession::start(record_.ref(table_), options(script), prompter_);
  ASSERT_TRUE(session);
  // Replaced after start has read the first document, so the stored bytes no longer match what the
  // editor was given when its change is saved.
  const QByteArray theirs = embed_document({"RTF", "akt.rtf", "theirs"});
  record_.stored = theirs;  // another workstation replaced the document
  // Queued before the wait, because the question comes up while wait_until is processing events
  // and nothing could answer it then.
  prompter_.answer(Button::No);
  ASSERT_TRUE(wait_until([&] { return session->state() == EditSession::State::Finished; }, 10000));
  EXPECT_EQ(record_.stored, theirs);
  // Two dialogs are expected in this order: the question about the conflict, then a message naming
  // the file that keeps the user's version. The size is asserted first because both are indexed
  // below.
  ASSERT_GE(prompter_.dialogs().size(), 2);
  EXPECT_TRUE(prompter_.dialogs()[0].contains("was changed at another workstation"));
  EXPECT_TRUE(prompter_.dialogs()[1].contains(session->file_path()));
  EXPECT_TRUE(QFileInfo::exists(session->file_path()));  // the user's work stays
}

TEST_F(EditSessionTest, ChangeOverTheSizeLimitIsRefusedWithTheDocumentsMessage) {
  // These 14 bytes plus the 1100000 the script appends give the 1100014 in the message, above the
  // 1024000 allowed for a PDF.
  record_.stored = embed_document({"PDF", "a.pdf", "%PDF-1.4 small"});
  const QString script = write_script(dir_.path(), "grow.sh",
                                      "sleep 0.3; head -c 1100000 /dev/zero >> \"$1\"; sleep 0.5");
  auto session = EditSession::start(record_.ref(table_), options(script), prompter_);
  ASSERT_TRUE(session);
  ASSERT_TRUE(wait_until([&] { return session->state() == EditSession::State::Finished; }, 10000));
  EXPECT_EQ(record_.document_bytes(), QByteArray("%PDF-1.4 small"));
  ASSERT_FALSE(prompter_.dialogs().isEmpty());
  EXPECT_TRUE(prompter_.dialogs()[0].startsWith(
      "A Size of the Selected File is Very Big (1100014 Bytes)\n"
      "Maximum Size is 1MB"));
  EXPECT_TRUE(QFileInfo::exists(session->file_path()));
}

TEST_F(EditSessionTest, AnotherWorkstationHoldingTheRecordIsNamedAndTheEditRefused) {
  QProcess other;
  other.start(ISM_EDIT_WORKER, {"lock", table_, "7_", "DPA"});
  // Waiting for LOCKED makes sure the other process holds the lock before this one tries;
  // otherwise the result would depend on which starts faster.
  ASSERT_TRUE(other.waitForReadyRead(10000));
  ASSERT_EQ(other.readLine().trimmed(), QByteArray("LOCKED"));

  const QString script = write_script(dir_.path(), "editor.sh", "sleep 0.1");
  EXPECT_FALSE(EditSession::start(record_.ref(table_), options(script), prompter_));
  ASSERT_EQ(prompter_.shown().size(), 1);
  EXPECT_EQ(prompter_.shown()[0].text,
            "Document is Being Edited Now...\r\nDPA (" + QSysInfo::machineHostName() + ")");
  EXPECT_EQ(prompter_.shown()[0].icon, Icon::Question);
  EXPECT_EQ(EditLock::holder_of(table_, "7_")->user, QStringLiteral("DPA"));

  // Our own lock is seen the same way from the other side; another record is free.
  {
    auto mine = EditLock::try_acquire(table_, "8_", "MASTER", nullptr, nullptr);
    ASSERT_TRUE(mine);
    QProcess probe;
    probe.start(ISM_EDIT_WORKER, {"lock", table_, "8_", "DPA"});
    // The worker keeps a lock until its input closes. Closing it at once means the probe would
    // also end if it got the lock, so the test fails on the output rather than on a timeout.
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_TRUE(probe.readAll().startsWith("BUSY MASTER"));
  }

  // Ending the holder frees record 7_, so the same start that was refused above must now succeed.
  other.closeWriteChannel();
  ASSERT_TRUE(other.waitForFinished(10000));
  prompter_.clear();
  auto session = EditSession::start(record_.ref(table_), options(script), prompter_);
  EXPECT_TRUE(session) << prompter_.dialogs().join('|').toStdString();
}

TEST_F(EditSessionTest, KillingTheProgramDuringAnEditLosesNothingStoredAndLeavesTheFile) {
  const QString record_file = dir_.path() + QStringLiteral("/RECORD.BIN");
  {
    QFile f(record_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(record_.stored);
  }
  const QString script = write_script(dir_.path(), "editor.sh",
                                      "sleep 0.3; printf '{\\\\rtf1 saved}' > \"$1\"; sleep 2; "
                                      "printf '{\\\\rtf1 unsaved}' > \"$1\"; sleep 1");
  QProcess worker;
  worker.start(ISM_EDIT_WORKER, {"edit", record_file, temp_, script});
  QByteArray out;
  ASSERT_TRUE(wait_until(
      [&] {
        // Output may arrive in pieces, so it is collected in out and the whole is searched for the
        // marker each time.
        worker.waitForReadyRead(50);
        out += worker.readAll();
        return out.contains("STORED 1");
      },
      10000))
      << out.toStdString();
  ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
  // Waits for the process to be gone, since its lock is tested below. SIGKILL cannot be caught, so
  // none of the worker's own cleanup runs; the kill is meant to land in the two seconds between
  // the script's two writes.
  worker.waitForFinished(5000);

  QFile f(record_file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(decode_general_field(f.readAll()).document->bytes, QByteArray("{\\rtf1 saved}"));
  // The document must still be found under its own name in the temporary directory, so that work
  // not yet stored can be recovered.
  const QStringList left = leftover_edit_files(temp_);
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(QFileInfo(left[0]).fileName(), QStringLiteral("akt.rtf"));
  // The crash released the lock with the process.
  EXPECT_TRUE(EditLock::try_acquire(record_file, "1_", "MASTER", nullptr, nullptr));
}

}  // namespace
}  // namespace ism
