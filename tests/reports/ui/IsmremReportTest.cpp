// The report "ISMREM" as the menu command composes it: the page header carries the company and
// the moment of printing from the application's clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "data/Pause.h"
#include "data/Workspace.h"
#include "platform/ScriptedPrompter.h"
#include "reports/IsmremReport.h"
#include "settings/Settings.h"
#include "xbase/Table.h"

namespace ism {
namespace {

TEST(IsmremReport, HeaderShowsCompanyAndTheClocksDate) {
  QTemporaryDir dir;
  Globals g;
  settings_new_installation(g, dir.path());
  // The setting is filled with blanks to 45 characters, like a fixed-width field; the header must
  // still show the name.
  g.SPR_comp = QStringLiteral("ООО «Пароходство»").leftJustified(45);
  // The directory setting carries blanks at its end too, so it is trimmed before it is used as a
  // path.
  ASSERT_TRUE(QDir().mkpath(g.SPR_klas.trimmed()));
  // The table has its key fields but no records, so the check also shows that a report without
  // factors still gets a page with a header.
  ASSERT_TRUE(xbase::Table::create(
      QDir(g.SPR_klas.trimmed()).filePath(QStringLiteral("ISM_REM.dbf")).toStdString(),
      {{"kod_ism", xbase::FieldType::Character, 4},
       {"kod_typ", xbase::FieldType::Character, 2},
       {"name_ism", xbase::FieldType::Character, 2}}));

  const FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
  Workspace ws;
  ScriptedPrompter prompter;
  Pause pause;
  DataEnv env{g, ws, prompter, clock, pause, nullptr};
  auto doc = ismrem_report(ReportWriter(), env);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  // page_text(0) needs a first page, so an empty document stops the test here.
  ASSERT_FALSE(doc->pages.empty());
  const QString header = doc->page_text(0);
  // The day, month and hour are written with a leading zero: 7 March, 9:05 gives 07.03.2024 09:05.
  EXPECT_TRUE(header.contains(QStringLiteral("07.03.2024 09:05"))) << qPrintable(header);
  EXPECT_TRUE(header.contains(QStringLiteral("ООО «Пароходство»"))) << qPrintable(header);
}

}  // namespace
}  // namespace ism
