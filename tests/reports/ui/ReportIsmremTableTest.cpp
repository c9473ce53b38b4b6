// The report "ISMREM" from a real ISM_REM table: the rows the menu command and ism-admin read,
// the PDF they make, and the admin command itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "ReportPdfText.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "platform/ScriptedPrompter.h"
#include "reports/ReportIsmremRows.h"
#include "reports/ui/ReportPreview.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Both codes are two characters wide, and the side of the blank matters: a factor written as blank
// and 2 sorts before 12, while 2 and blank would sort after it.
struct Factor {
  const char* kod_typ;
  const char* name_ism;
  const char* note;
  bool deleted = false;
};

// ISM_REM as the opener creates it, with its records in the given physical order.
void make_ism_rem(const QString& path, const std::vector<Factor>& factors) {
  using xbase::FieldType;
  // The order of the fields is fixed by the writes below, which address them by index from 0 to 4.
  // The mixed case of two names is deliberate input: the rows are later read by small-letter
  // names.
  ASSERT_TRUE(xbase::Table::create(path.toStdString(), {{"kod_ism", FieldType::Character, 4},
                                                        {"kod_typ", FieldType::Character, 2},
                                                        {"name_typ", FieldType::Character, 60},
                                                        {"NAME_ism", FieldType::Character, 2},
                                                        {"NOTE_ISM", FieldType::Memo}}));
  auto table = xbase::Table::open(path.toStdString(), {xbase::OpenMode::Exclusive});
  ASSERT_TRUE(table);
  for (const Factor& f : factors) {
    ASSERT_TRUE((*table)->append_blank());
    // The key joins both codes and turns blanks into underscores: 1 and blank, then blank and 2,
    // give 1__2.
    std::string code = std::string(f.kod_typ) + f.name_ism;
    std::replace(code.begin(), code.end(), ' ', '_');
    ASSERT_TRUE((*table)->replace(0, std::string(code)));
    ASSERT_TRUE((*table)->replace(1, std::string(f.kod_typ)));
    ASSERT_TRUE((*table)->replace(2, std::string("Область ") + f.kod_typ));
    ASSERT_TRUE((*table)->replace(3, std::string(f.name_ism)));
    ASSERT_TRUE((*table)->replace(4, std::string(f.note)));
    // The mark falls on the record just appended. It stays in the file, so it is the reader's task
    // to leave it out.
    if (f.deleted) {
      ASSERT_TRUE((*table)->set_deleted(true));
    }
  }
  // Closed here because the table was opened exclusively and the tests open it again.
  ASSERT_TRUE((*table)->close());
}

// Stored bytes decide: "1 " < "10" < "2 ", and a factor " 2" comes before "12".
const std::vector<Factor> kFactors = {{"2 ", "1 ", "Фактор-В"},
                                      {"1 ", "12", "Фактор-Д"},
                                      {"1 ", " 2", "Фактор-Б"},
                                      {"1 ", " 1", "Фактор-А"},
                                      {"1 ", " 3", "Фактор-удалённый", true},
                                      {"10", "1 ", "Фактор-Г"}};
// Five codes for six factors, since the deleted one is missing. This is not the order of the codes
// themselves: 101_ would come first there, because a digit sorts before an underscore. The two
// source fields decide, with their blanks.
const QStringList kCodesInTagOrder = {"1__1", "1__2", "1_12", "101_", "2_1_"};

// The rows as the program reads them: ISM_REM of a references directory through the opener.
struct Rows {
  explicit Rows(const QString& references_dir) { g.SPR_klas = references_dir; }
  xbase::Result<MemoryReportSource> read() { return ismrem_rows(env); }
  Globals g;
  Workspace ws;
  ScriptedPrompter prompter;
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  Pause pause;
  // Declared last because it is built from the members above, which must exist first.
  DataEnv env{g, ws, prompter, clock, pause, nullptr};
};

// Looks for each piece after the end of the one before, so a missing piece and one that comes too
// early fail alike. A failure ends this helper, not the test that called it.
void expect_in_order(const QString& text, const QStringList& pieces) {
  qsizetype at = 0;
  for (const QString& piece : pieces) {
    const qsizetype found = text.indexOf(piece, at);
    ASSERT_GE(found, 0) << qPrintable(piece) << " missing or out of order in\n" << qPrintable(text);
    at = found + piece.size();
  }
}

TEST(IsmremTableTest, RowsFollowTagKodTypAndLeaveDeletedFactorsOut) {
  QTemporaryDir dir;
  // Data copied from Windows: the file's name in another case.
  make_ism_rem(dir.filePath(QStringLiteral("ism_rem.DBF")), kFactors);
  // The directory is passed with blanks at its end, as a padded setting holds it, so the reader
  // has to trim it.
  Rows reader(dir.path() + QStringLiteral("   "));
  auto rows = reader.read();
  ASSERT_TRUE(rows) << rows.error().message;
  QStringList codes;
  for (qsizetype i = 0; i < rows->size(); ++i) codes << rows->row(i).value("kod_ism");
  EXPECT_EQ(codes, kCodesInTagOrder);
  EXPECT_EQ(rows->row(0).value("note_ism"), QStringLiteral("Фактор-А"));
  // This field has a fixed width of 60 and comes back padded, unlike the memo text checked above.
  EXPECT_EQ(rows->row(0).value("name_typ").trimmed(), QStringLiteral("Область 1"));
}

TEST(IsmremTableTest, MissingTableIsEmptyAndMissingKeyFieldIsAnError) {
  QTemporaryDir dir;
  Rows reader(dir.path());
  auto none = reader.read();
  ASSERT_TRUE(none) << none.error().message;
  // A reference table that does not exist is a normal state: the result is good and has no rows.
  EXPECT_EQ(none->size(), 0);
  reader.ws.close_all();

  const std::string broken = dir.filePath(QStringLiteral("other.dbf")).toStdString();
  // This table has one key field but not the other, so the order of the rows cannot be worked out.
  ASSERT_TRUE(xbase::Table::create(broken, {{"kod_typ", xbase::FieldType::Character, 2}}));
  auto table = xbase::Table::open(broken, {});
  ASSERT_TRUE(table);
  // This overload takes a table that is already open and so bypasses the opener.
  auto rows = ismrem_rows(**table);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().kind, xbase::ErrorKind::NotFound);
  EXPECT_EQ(rows.error().message, "ISM_REM has no field name_ism");
}

// Another workstation holds ISM_REM: the report goes through the opener, which waits for the
// lock and tells the user, instead of reading the table behind the other workstation's back.
TEST(IsmremTableTest, ATableHeldElsewhereGoesThroughTheOpenersWait) {
  QTemporaryDir dir;
  make_ism_rem(dir.filePath(QStringLiteral("ISM_REM.dbf")), kFactors);
  {
    Rows first(dir.path());  // builds the index files as the program would
    // The reader ends with this block and gives up its table, so that the child process can lock
    // it.
    ASSERT_TRUE(first.read());
  }
  QProcess other;
  other.start(QStringLiteral(ISM_BINARY_DIR "/tests/xbase/xbase_lock_child"),
              {dir.filePath(QStringLiteral("ISM_REM.dbf")), QStringLiteral("exclusive")});
  // The child reports OK before the report is read. Without this wait the report could run first
  // and find the table free.
  ASSERT_TRUE(other.waitForReadyRead(10000));
  ASSERT_EQ(other.readLine().trimmed(), "OK");

  Rows reader(dir.path());
  // The answer is queued beforehand, because the question comes up inside read. Cancel ends the
  // wait, and the caller gets InUse.
  reader.prompter.answer(Button::Cancel);
  auto rows = reader.read();
  // The child is told to stop and is waited for before the checks, so a failing check does not
  // leave it holding the table.
  other.closeWriteChannel();
  other.waitForFinished(10000);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().kind, xbase::ErrorKind::InUse);
  EXPECT_TRUE(reader.prompter.dialogs().join("|").contains(QStringLiteral("Can't Be Locked")))
      << reader.prompter.dialogs().join("|").toStdString();
}

TEST(IsmremTableTest, PdfListsTheFactorsInTagOrder) {
  QTemporaryDir dir;
  make_ism_rem(dir.filePath(QStringLiteral("ISM_REM.dbf")), kFactors);
  Rows reader(dir.path());
  auto rows = reader.read();
  ASSERT_TRUE(rows) << rows.error().message;

  const QString pdf = dir.filePath(QStringLiteral("ismrem.pdf"));
  ReportProperties props;
  props.company = QStringLiteral("ООО «Пароходство»");
  ASSERT_TRUE(program_report_writer().write_pdf(QStringLiteral("ISMREM"), *rows, props, pdf));
  const QString text = test::pdf_text(pdf);
  // The letters appear as А, Б, Д, Г, В, which is the order of the table's tag and neither the
  // alphabet nor the order of writing.
  expect_in_order(text, {QStringLiteral("ООО «Пароходство»"), QStringLiteral("Фактор-А"),
                         QStringLiteral("Фактор-Б"), QStringLiteral("Фактор-Д"),
                         QStringLiteral("Фактор-Г"), QStringLiteral("Фактор-В")});
  EXPECT_FALSE(text.contains(QStringLiteral("удалённый")));
}

class AdminReportTest : public ::testing::Test {
 protected:
  // Runs ism-admin; returns its exit code, its standard output and error in out.
  int admin(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    // All standard output comes first and the errors follow, so the text does not show in which
    // order they were printed.
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
  }
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
};

TEST_F(AdminReportTest, RendersTheInstallationsFactors) {
  const QString root = path("inst");
  Globals g;
  settings_new_installation(g, root);
  g.SPR_comp = QStringLiteral("ООО «Пароходство»");
  ASSERT_TRUE(QDir().mkpath(g.SPR_klas.trimmed()));
  // The command runs as a separate process and cannot see g, so the settings must be on disk
  // before it starts.
  ASSERT_TRUE(write_settings_file(settings_file_path(g, root), g));
  make_ism_rem(QDir(g.SPR_klas.trimmed()).filePath(QStringLiteral("ISM_REM.dbf")), kFactors);

  QString out;
  // The report's name is given in small letters here and must still be found.
  ASSERT_EQ(admin({"--installation", root, "report", "ismrem", "--pdf", path("out.pdf")}, &out), 0)
      << qPrintable(out);
  // Six records were written and one is marked deleted.
  EXPECT_TRUE(out.contains(QStringLiteral("(5 factors)"))) << qPrintable(out);
  expect_in_order(
      test::pdf_text(path("out.pdf")),
      {QStringLiteral("ООО «Пароходство»"), QStringLiteral("Факторы Ключевых Областей"),
       QStringLiteral("Фактор-А"), QStringLiteral("Фактор-Д"), QStringLiteral("Фактор-В")});
}

TEST_F(AdminReportTest, RefusesWhatItCannotMake) {
  struct Case {
    QStringList args;
    const char* message;
  };
  const QString root = path("nothing");
  // The directory named nothing is not created, so the first case stops at the settings. The other
  // two use the same directory yet report another fault, so the report's name and the --pdf option
  // are checked before the settings are read.
  const std::vector<Case> cases = {
      {{"--installation", root, "report", "ISMREM", "--pdf", path("x.pdf")}, "no settings file"},
      {{"--installation", root, "report", "NOSUCH", "--pdf", path("x.pdf")},
       "NOSUCH cannot be made from the command line"},
      {{"--installation", root, "report", "ISMREM"}, "--pdf FILE is required"},
  };
  for (const Case& c : cases) {
    QString out;
    EXPECT_EQ(admin(c.args, &out), 1) << c.message;
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.message))) << qPrintable(out);
  }
  // A refused command must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(QFile::exists(path("x.pdf")));
}

}  // namespace
}  // namespace ism
