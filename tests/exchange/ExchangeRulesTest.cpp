// Rules of the exchange on a vessel installation made in the test: an archiver that does not
// finish in time is reported and leaves the outgoing mail as it was; the initialisation file
// asks before it replaces VES_DATA, merges the user list and never lowers a code counter.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archive/Archiver.h"
#include "data/Opener.h"
#include "exchange/ExchangeSite.h"
#include "exchange/OperativeCopy.h"
#include "exchange/OperativeExport.h"
#include "exchange/PackageImport.h"
#include "installation/Installation.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// Members are destroyed in reverse order, so site_ goes before the globals, clock and prompter it
// was built with, and dir_ removes the tree last. Keep dir_ first and site_ last when adding
// members.
class ShipRules : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallationOptions o;
    o.root = dir_.filePath("ship");
    o.ship = QStringLiteral("НОРД");
    o.admin_password = QStringLiteral("secret");
    Installation inst(prompter_, clock_);
    ASSERT_TRUE(inst.create(o).ok());
    g_ = inst.globals();
    // The fixed clock stands at 10 January 2026, so 2026 is the current year and 2025 is the last
    // year that the New Year test needs.
    for (int year : {2025, 2026})
      ASSERT_TRUE(Installation::make_year_dir(g_, "VES_DATA", year).ok());
    site_ = std::make_unique<ExchangeSite>(g_, prompter_, clock_, QStringLiteral("НОРД"),
                                           QStringLiteral("VES_DATA"));
  }

  // A document in the outgoing folder of a year.
  void outgoing_document(const QString& year = QStringLiteral("2026")) {
    // Assertions in this void helper end the helper but not the test that called it; the count
    // checks in the tests then show that no document was added.
    DataEnv& env = site_->env();
    ASSERT_FALSE(
        opn_basa(env, "USERDOCS", OpenArgs().set_year_path(site_->year_path(year)).set_alias("T"))
            .isEmpty());
    // The same key source serves both appends, first the folder and then the document placed under
    // it.
    NextDocKey next;
    const auto folder = append_system_folder(env, "T", next, g_.name_outgoing);
    ASSERT_TRUE(folder);
    RecordValues v;
    // The folder's key ties the document to the outgoing folder. Without it the export would have
    // nothing to count there.
    v.set("doc_parent", folder->trimmed().toStdString());
    v.set("typ_doc", std::string("D"));
    v.set("doc_note", std::string("report"));
    ASSERT_TRUE(append_document(env, "T", next, v));
    env.ws.close("T");
  }

  // The setting is trimmed first, since padding blanks would otherwise become part of the path.
  QString klas(const char* name) const {
    return resolve_path(QDir(g_.SPR_klas.trimmed()).filePath(QString::fromLatin1(name)));
  }

  QTemporaryDir dir_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2026, 1, 10), QTime(9, 0))};
  Globals g_;
  std::unique_ptr<ExchangeSite> site_;
};

// The export is counted before and after the failed run, so the test shows both that there was
// something to send and that the failure took nothing away.
TEST_F(ShipRules, AnArchiverThatDoesNotFinishInTimeIsReportedAndNothingIsSent) {
  outgoing_document();
  const QString script = dir_.filePath("slow-rar");
  {
    // The inner block closes the script before it is run: this writes the buffered text to disk,
    // and Linux refuses to execute a file that is still open for writing.
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // With exec the sleep takes over the shell's process, so ending that process leaves no child
    // sleeping on. The 30 seconds have to outlast the shortened wait set below.
    f.write("#!/bin/sh\nexec sleep 30\n");
  }
  // The owner's execute bit is what lets the script be started as a program in place of the
  // archiver.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  g_.SPR_rar = script;
  site_->set_wait_override(WaitPlan::polling(100, 5));
  OperativeExport exp(*site_);
  ASSERT_TRUE(exp.open().isEmpty());
  EXPECT_EQ(exp.count(), 1);
  ExportRequest req;
  req.addressee = QStringLiteral("Office");
  req.comment = QStringLiteral("weekly");
  const ExchangeResult r = exp.start(req);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.contains(QStringLiteral("did not finish in time")))
      << r.message.toStdString();
  // The reason may stand anywhere in the message, but the outcome for the user has to close it.
  EXPECT_TRUE(r.message.endsWith(QStringLiteral("No package has been made.")))
      << r.message.toStdString();
  EXPECT_TRUE(QDir(g_.dir_export).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(exp.count(), 1) << "the outgoing mail keeps its documents";
}

// The document exists in the 2025 folder alone, so the current year counts 0 and last year counts
// 1. The export still succeeds with one document after the question is answered with Yes.
TEST_F(ShipRules, MailLeftInLastYearsOutgoingFolderIsOfferedAfterNewYear) {
  outgoing_document(QStringLiteral("2025"));
  OperativeExport exp(*site_);
  ASSERT_TRUE(exp.open().isEmpty());
  EXPECT_EQ(exp.count(), 0);
  EXPECT_EQ(exp.count_last_year(), 1);
  ExportRequest req;
  req.addressee = QStringLiteral("Office");
  req.comment = QStringLiteral("left over");
  // The answer is queued before start() because the question is asked inside that call.
  prompter_.answer(Button::Yes);
  const ExchangeResult r = exp.start(req);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.count, 1);
  // value(0) gives an empty string if no dialog was shown, so a missing question fails the check
  // instead of reading past the end.
  EXPECT_TRUE(prompter_.dialogs().value(0).contains(QStringLiteral("2025")))
      << prompter_.dialogs().value(0).toStdString();
  EXPECT_EQ(exp.count_last_year(), 0) << "sent, so last year's folder is empty now";
  EXPECT_TRUE(QFileInfo(r.path).isFile());
}

TEST_F(ShipRules, TheInitialisationFileAsksMergesUsersAndNeverLowersACounter) {
  // The vessel's own state: its administrator and counters, one of them ahead of the office's.
  const auto set_counter = [](const QString& path, const std::string& kind,
                              const std::string& code) {
    auto t = xbase::Table::open(path.toStdString());
    ASSERT_TRUE(t);
    bool found = false;
    // Leaving the loop by break keeps the table on the matching row, and the replacement below
    // writes to that current row. If nothing matches, the appended blank row becomes the current
    // one.
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip())
      if (field_text(**t, "typ_inf") == QString::fromStdString(kind)) {
        found = true;
        break;
      }
    if (!found) {
      ASSERT_TRUE((*t)->append_blank().ok());
      ASSERT_TRUE((*t)->replace((*t)->field_index("typ_inf"), xbase::Value(kind)).ok());
    }
    // The code is written as raw bytes, because it is a binary value and not text to be converted.
    ASSERT_TRUE((*t)->replace_bytes((*t)->field_index("cur_key"), code).ok());
    ASSERT_TRUE((*t)->flush().ok());
  };
  const QString acc = klas("ACC_INF.DBF");
  const QString users = klas("USERLIST.DBF");
  // The two counters are set to differ in opposite directions. For NCON the vessel has 0f 0f 21 50
  // against the office's 0f 0f 10 10, and the third byte puts the vessel ahead; for PERS it has 0f
  // 0f 0f 20 against 0f 0f 40 40, so the office is ahead.
  set_counter(acc, "NCON", std::string("\x0f\x0f\x21\x50", 4));
  set_counter(acc, "PERS", std::string("\x0f\x0f\x0f\x20", 4));

  // The office's initialisation file: its counters and users.
  const QString office = dir_.filePath("init/CLASS");
  QDir().mkpath(office);
  {
    auto a = xbase::Table::open(acc.toStdString());
    // Copying the structure from the vessel's tables gives the office files the same fields, so
    // the import compares like with like.
    ASSERT_TRUE(xbase::copy_structure(**a, (office + "/ACC_INF.DBF").toStdString()).ok());
    auto u = xbase::Table::open(users.toStdString());
    ASSERT_TRUE(xbase::copy_structure(**u, (office + "/USERLIST.DBF").toStdString()).ok());
  }
  set_counter(office + "/ACC_INF.DBF", "NCON", std::string("\x0f\x0f\x10\x10", 4));
  set_counter(office + "/ACC_INF.DBF", "PERS", std::string("\x0f\x0f\x40\x40", 4));
  {
    auto u = xbase::Table::open((office + "/USERLIST.DBF").toStdString());
    // ADMIN is in both lists, with 1234 as the office's value, so the merge has to choose between
    // two rows for one name.
    for (const char* name : {"USER1", "ADMIN"}) {
      ASSERT_TRUE((*u)->append_blank().ok());
      ASSERT_TRUE(
          (*u)->replace((*u)->field_index("us_name"), xbase::Value(std::string(name))).ok());
      ASSERT_TRUE((*u)->replace((*u)->field_index("user1"), xbase::Value(1234.0)).ok());
      ASSERT_TRUE((*u)->flush().ok());
    }
  }
  // Read before the import, as the value to compare with afterwards.
  double admin_before = 0;
  {
    auto u = xbase::Table::open(users.toStdString());
    for (auto st = (*u)->top(); st.ok() && !(*u)->eof(); st = (*u)->skip())
      if (field_text(**u, "us_name") == "ADMIN")
        admin_before = *(*u)->get_number((*u)->field_index("user1"));
  }
  const QString file = dir_.filePath("НОРД_INIT_10_01_2026.rar");
  // The blocks above have closed every table by now, so the archive takes in their finished
  // contents.
  ASSERT_TRUE(
      make_archiver({})
          ->add({file, {dir_.filePath("init/*.*")}, true, StoredPaths::Relative, {}, {}}, {})
          .ok());

  // A refusal comes first. The same file is then imported with Ok, which shows that cancelling
  // leaves it usable.
  prompter_.answer(Button::Cancel);
  EXPECT_FALSE(import_init(*site_, file).result.ok);
  EXPECT_EQ(prompter_.dialogs().value(0), QStringLiteral("WARNING! Data Will Be Replaced ..."));

  prompter_.answer(Button::Ok);
  const ImportResult r = import_init(*site_, file);
  ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
  // The tables are opened afresh after the import, so the checks see what was written to disk.
  std::map<QString, std::string> counters;
  {
    auto a = xbase::Table::open(acc.toStdString());
    for (auto st = (*a)->top(); st.ok() && !(*a)->eof(); st = (*a)->skip())
      counters[field_text(**a, "typ_inf")] =
          std::string((*a)->field_bytes((*a)->field_index("cur_key")));
  }
  EXPECT_EQ(counters["NCON"], std::string("\x0f\x0f\x21\x50", 4)) << "the vessel's own is ahead";
  EXPECT_EQ(counters["PERS"], std::string("\x0f\x0f\x40\x40", 4)) << "the office's is ahead";
  QStringList names;
  double admin_after = 0;
  {
    auto u = xbase::Table::open(users.toStdString());
    for (auto st = (*u)->top(); st.ok() && !(*u)->eof(); st = (*u)->skip()) {
      names << field_text(**u, "us_name");
      if (field_text(**u, "us_name") == "ADMIN")
        admin_after = *(*u)->get_number((*u)->field_index("user1"));
    }
  }
  // Exactly one row for each name means that the merge neither drops a user nor adds a second row
  // for one already there.
  EXPECT_EQ(names.count("ADMIN"), 1);
  EXPECT_EQ(names.count("USER1"), 1);
  EXPECT_EQ(admin_after, admin_before) << "the vessel's administrator keeps his password";
}

}  // namespace
}  // namespace ism
