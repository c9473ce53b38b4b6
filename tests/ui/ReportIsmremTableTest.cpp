/*
 * Follows the factors of ISM_REM from the table file to the text of the printed ISMREM report.
 * make_ism_rem writes the table, ismrem_rows reads it into rows in print order, and the report
 * writer makes a PDF whose extracted text is then searched. The last test covers the same ground
 * through the separate ism-admin program, which has only an installation directory to work from.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ReportPdfText.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "platform/ReportIsmremRows.h"
#include "platform/ui/ReportPreview.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Both codes are written with their padding blank, as they fill fields two characters wide.
struct Factor {
  const char* kod_typ;
  const char* name_ism;
  const char* note;
  bool deleted = false;
};

// ISM_REM as the opener creates it, with its records in the given physical order.
void make_ism_rem(const QString& path, const std::vector<Factor>& factors) {
  using xbase::FieldType;
  // The order of the fields matters, because the records below are filled by field number. A
  // failed ASSERT leaves only this function, not the calling test.
  ASSERT_TRUE(xbase::Table::create(path.toStdString(), {{"kod_ism", FieldType::Character, 4},
                                                        {"kod_typ", FieldType::Character, 2},
                                                        {"name_typ", FieldType::Character, 60},
                                                        {"NAME_ism", FieldType::Character, 2},
                                                        {"NOTE_ISM", FieldType::Memo}}));
  auto table = xbase::Table::open(path.toStdString(), {xbase::OpenMode::Exclusive});
  ASSERT_TRUE(table);
  for (const Factor& f : factors) {
    ASSERT_TRUE((*table)->append_blank());
    std::string code = std::string(f.kod_typ) + f.name_ism;
    // Blanks inside the code become underscores: "1 " and "2 " give "1_2_", while "10" and "1 "
    // give "101_".
    std::replace(code.begin(), code.end(), ' ', '_');
    ASSERT_TRUE((*table)->replace(0, std::string(code)));
    ASSERT_TRUE((*table)->replace(1, std::string(f.kod_typ)));
    ASSERT_TRUE((*table)->replace(2, std::string("Область ") + f.kod_typ));
    ASSERT_TRUE((*table)->replace(3, std::string(f.name_ism)));
    ASSERT_TRUE((*table)->replace(4, std::string(f.note)));
    // A deleted record is only marked and stays in the file, so the reader has to skip it.
    if (f.deleted) {
      ASSERT_TRUE((*table)->set_deleted(true));
    }
  }
  // Ends the exclusive use of the table before a test reads it.
  ASSERT_TRUE((*table)->close());
}

// Deliberately out of order. Codes sort as text, so "10" comes after "1 " but before "2 "; sorted
// as numbers, Фактор-Г would come last.
const std::vector<Factor> kFactors = {{"2 ", "1 ", "Фактор-В"},
                                      {"1 ", "2 ", "Фактор-Б"},
                                      {"1 ", "1 ", "Фактор-А"},
                                      {"1 ", "3 ", "Фактор-удалённый", true},
                                      {"10", "1 ", "Фактор-Г"}};

void expect_in_order(const QString& text, const QStringList& pieces) {
  qsizetype at = 0;
  for (const QString& piece : pieces) {
    const qsizetype found = text.indexOf(piece, at);
    ASSERT_GE(found, 0) << qPrintable(piece) << " missing or out of order in\n" << qPrintable(text);
    // The next search starts behind this piece, so one that occurs only earlier in the text counts
    // as missing.
    at = found + piece.size();
  }
}

TEST(IsmremTableTest, FactorsPrintInTheOrderOfTagKodTyp) {
  QTemporaryDir dir;
  const QString table = dir.filePath(QStringLiteral("ISM_REM.dbf"));
  make_ism_rem(table, kFactors);
  auto rows = ismrem_rows(table);
  ASSERT_TRUE(rows) << rows.error().message;
  // Five records less the deleted one.
  ASSERT_EQ(rows->size(), 4);

  const QString pdf = dir.filePath(QStringLiteral("ismrem.pdf"));
  ASSERT_TRUE(program_report_writer().write_pdf(QStringLiteral("ISMREM"), *rows, {}, pdf));
  const QString text = test::pdf_text(pdf);
  expect_in_order(text, {QStringLiteral("Фактор-А"), QStringLiteral("Фактор-Б"),
                         QStringLiteral("Фактор-Г"), QStringLiteral("Фактор-В")});
  EXPECT_FALSE(text.contains(QStringLiteral("удалённый")));
}

TEST(IsmremTableTest, MissingTableOrFieldIsAnError) {
  QTemporaryDir dir;
  EXPECT_FALSE(ismrem_rows(dir.filePath(QStringLiteral("ISM_REM.dbf"))));
  const QString other = dir.filePath(QStringLiteral("other.dbf"));
  // A valid table with only kod_typ, so the error comes from the absent fields and not from the
  // file.
  ASSERT_TRUE(
      xbase::Table::create(other.toStdString(), {{"kod_typ", xbase::FieldType::Character, 2}}));
  auto rows = ismrem_rows(other);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().kind, xbase::ErrorKind::NotFound);
}

TEST(IsmremTableTest, AdminCommandRendersTheInstallationsFactors) {
  QTemporaryDir dir;
  const QString root = dir.filePath(QStringLiteral("inst"));
  Globals g;
  settings_new_installation(g, root);
  g.SPR_comp = QStringLiteral("ООО «Пароходство»");
  // Creates the installation root along with the class directory, and so must come before the
  // settings are written there. SPR_klas is padded with blanks, which would otherwise become part
  // of the path.
  ASSERT_TRUE(QDir().mkpath(g.SPR_klas.trimmed()));
  ASSERT_TRUE(write_settings_file(settings_file_path(g, root), g));
  make_ism_rem(QDir(g.SPR_klas.trimmed()).filePath(QStringLiteral("ISM_REM.dbf")), kFactors);

  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  QProcess admin;
  admin.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"),
              {QStringLiteral("--installation"), root, QStringLiteral("report"),
               QStringLiteral("ISMREM"), QStringLiteral("--pdf"), pdf});
  // Also false if the program does not start or runs longer than 60 seconds, so a hanging process
  // fails the test.
  ASSERT_TRUE(admin.waitForFinished(60000));
  ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
  const QString text = test::pdf_text(pdf);
  // The company name is found only if the program has read the settings file written above.
  expect_in_order(text,
                  {QStringLiteral("ООО «Пароходство»"), QStringLiteral("Факторы Ключевых Областей"),
                   QStringLiteral("Фактор-А"), QStringLiteral("Фактор-В")});
}

}  // namespace
}  // namespace ism
