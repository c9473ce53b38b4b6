// The user journal as the record of the exchange and administration commands: an office and a
// vessel made from its initialisation file run the week's exchange and the administrator's
// commands through ism-admin under --user; after each command its installation's journal holds
// exactly one row more, naming that user and the action. With recording off the same commands
// leave no row.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "exchange/ToolRun.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"

namespace ism {
namespace {

// The demo office's vessel, whose year folders lie under BR_00001. Commands run in the office name
// it with --vessel, and it also forms part of the .SUB file names.
const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

// The build passes in the path of ism-admin alone; ismdb is expected in the same directory.
QString ismdb_exe() {
  return QFileInfo(QStringLiteral(ISM_ADMIN_EXE)).dir().filePath(QStringLiteral("ismdb"));
}

// Where a command runs and whose journal it records in.
enum class Side { Office, Vessel };

// The parameter says whether recording is on. With false, SetUp switches the journal off in both
// installations before any command of the test runs.
class JournalledCommands : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    office_ = dir_.filePath(QStringLiteral("office"));
    vessel_ = dir_.filePath(QStringLiteral("vessel"));
    // The commands run as separate processes and are given no clock by the test, so years and
    // dates are taken from the real current date.
    year_ = QDate::currentDate().year();
    ToolRun r = tool(QStringLiteral(ISM_ADMIN_EXE),
                     {QStringLiteral("create-installation"), office_, QStringLiteral("--demo")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The vessel starts under another name than kVessel; the export-init and import-init cases
    // then bring it the office's initialisation file.
    r = tool(QStringLiteral(ISM_ADMIN_EXE),
             {QStringLiteral("create-installation"), vessel_, QStringLiteral("--ship"),
              QStringLiteral("НОВОЕ СУДНО")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    if (!GetParam()) {
      // The two installations keep their settings in differently named files, and both have to be
      // changed, since the cases run on both sides.
      for (const QString& file :
           {office_ + QStringLiteral("/rada.mem"), vessel_ + QStringLiteral("/rud_ized.mem")}) {
        Globals g;
        // Reading first keeps the other settings. If the file were not found, writing back would
        // replace it with defaults, so the test stops there.
        ASSERT_TRUE(read_settings_file(file, g).file_found) << file.toStdString();
        g.SPR_jour = QStringLiteral("NO");
        ASSERT_TRUE(write_settings_file(file, g).ok());
      }
    }
  }

  QString root(Side side) const { return side == Side::Office ? office_ : vessel_; }

  // The installation and user options go before the command's own arguments. An empty user leaves
  // out --user, and the cases that do so expect ADMIN in their row.
  ToolRun admin(Side side, const QString& user, const QStringList& args) {
    QStringList all{QStringLiteral("--installation"), root(side)};
    if (!user.isEmpty()) all << QStringLiteral("--user") << user;
    return tool(QStringLiteral(ISM_ADMIN_EXE), all + args);
  }

  // The journal of the session's branch (in the office the vessel's) as "USER\ttext" lines; an
  // installation without a journal of the year has none.
  QStringList journal(Side side) {
    QStringList args{QStringLiteral("journal")};
    if (side == Side::Office) args << QStringLiteral("--vessel") << kVessel;
    const ToolRun r = admin(side, {}, args);
    // A failed command is accepted as an empty journal only if its error says "no journal".
    // Another error is recorded as a test failure, though the run goes on with an empty list.
    if (r.status != 0) {
      EXPECT_TRUE(r.err.contains(QStringLiteral("no journal"))) << r.err.toStdString();
      return {};
    }
    QStringList rows;
    // Drops the first tab-separated field and keeps the rest: a line of the form "x\tDPA\tReindex
    // Manuals" becomes "DPA\tReindex Manuals".
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
      rows << line.section(u'\t', 1);
    return rows;
  }

  // Two documents of today in the vessel's current year, for the outgoing copy.
  void add_vessel_documents() {
    const QString table = QStringLiteral("%1/VES_DATA/%2/userdocs.dbf").arg(vessel_).arg(year_);
    QByteArray lines;
    for (int i = 0; i < 2; ++i) {
      // Each document is one line of compact JSON, and the lines go to ismdb on its standard
      // input. The keys become "90001_" and "90002_", and today's date puts both inside the period
      // that the copy asks for.
      const QJsonObject o{{"doc_key", QStringLiteral("%1_").arg(90001 + i)},
                          {"doc_parent", QStringLiteral("1_")},
                          {"doc_date", QDate::currentDate().toString(Qt::ISODate)},
                          {"doc_note", QStringLiteral("Рапорт %1").arg(i)},
                          {"typ_doc", QStringLiteral("D")},
                          {"fil_ext", QStringLiteral(".docx")}};
      lines += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    }
    const ToolRun r = tool(ismdb_exe(), {QStringLiteral("append"), table}, lines);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
  }

  // Last year of the office's vessel as a copy of this year, for archiving a past year.
  void make_last_year() {
    const QString from = QStringLiteral("%1/BR_00001/%2").arg(office_).arg(year_);
    const QString to = QStringLiteral("%1/BR_00001/%2").arg(office_).arg(year_ - 1);
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString& f : QDir(from).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from + u'/' + f, to + u'/' + f)) << f.toStdString();
  }

  QTemporaryDir dir_;
  QString office_, vessel_;
  int year_ = 0;
};

// The cases form one chain and their order matters: the file made by one command is the input of a
// later one, and the year archived near the end is restored and backed up after that.
TEST_P(JournalledCommands, EachCommandRecordsOneRowOfItsUser) {
  const bool on = GetParam();
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const QString last = QString::number(year_ - 1);
  const QString manuals = dir_.filePath(QStringLiteral("DOCUMS.rar"));
  // Filled while the cases run and captured by reference: export-init sets init, export-mail sets
  // package and received, and mail-archive sets archived. Each must be set before the case that
  // reads it.
  QString init, package, received, archived;
  const auto name = [](const QString& path) { return QFileInfo(path).fileName(); };

  // Arguments and expected row are functions, not values, because they depend on paths that do not
  // exist yet when the table is built.
  struct Case {
    const char* what;
    Side side;
    QString user;  // empty: the installation's administrator
    std::function<QStringList()> args;
    // The row expected after the command ran (its output at hand).
    std::function<QString(const ToolRun&)> row;
  };
  const std::vector<Case> cases = {
      {"export-init", Side::Office, QStringLiteral("EDITOR"),
       [&] {
         return QStringList{QStringLiteral("export-init"), QStringLiteral("--vessel"), kVessel};
       },
       [&](const ToolRun& r) {
         // The command's output is used as the path of the file it made, so it must print that
         // path and nothing else.
         init = r.out;
         return QStringLiteral("EDITOR\tExport ") + name(init);
       }},
      {"import-init",
       Side::Vessel,
       {},
       [&] {
         return QStringList{QStringLiteral("import-init"), init, QStringLiteral("--yes")};
       },
       [&](const ToolRun&) { return QStringLiteral("ADMIN\tImport Init ") + name(init); }},
      {"copy-outgoing", Side::Vessel, QStringLiteral("USER1"),
       [&] {
         add_vessel_documents();
         return QStringList{QStringLiteral("copy-outgoing"),
                            QStringLiteral("--from"),
                            today,
                            QStringLiteral("--to"),
                            today,
                            QStringLiteral("--yes")};
       },
       [&](const ToolRun& r) {
         // The two added documents are the least to expect. The number for the row is taken from
         // the output, so documents already in the year do not upset the check.
         EXPECT_GE(r.out.toInt(), 2);
         return QStringLiteral("USER1\tCopy %1 Documents -> ИСХОДЯЩАЯ ПОЧТА").arg(r.out.toInt());
       }},
      {"export-mail", Side::Vessel, QStringLiteral("USER1"),
       [&] {
         return QStringList{QStringLiteral("export-mail"), QStringLiteral("--to"),
                            QStringLiteral("Office"), QStringLiteral("--comment"),
                            QStringLiteral("Рапорты")};
       },
       [&](const ToolRun& r) {
         package = r.out;
         // Plays the part of the mail: the package leaves the vessel's installation and is put
         // into the office's import folder under the same name, where mail-import finds it next.
         received = QStringLiteral("%1/MAIL/IMPORT/%2").arg(office_, name(package));
         EXPECT_TRUE(QFile::copy(package, received));
         return QStringLiteral("USER1\tExport ") + name(package);
       }},
      {"mail-import", Side::Office, QStringLiteral("DPA"),
       [&] {
         return QStringList{QStringLiteral("mail-import"), received, QStringLiteral("--yes")};
       },
       [&](const ToolRun&) { return QStringLiteral("DPA\tImport ") + name(received); }},
      {"mail-archive", Side::Office, QStringLiteral("DPA"),
       [&] {
         return QStringList{QStringLiteral("mail-archive"), received, QStringLiteral("--yes")};
       },
       [&](const ToolRun& r) {
         // The package may get a new name in the archive, so the printed path is kept for
         // mail-delete. The Move row names the package as received, the Delete row as archived.
         archived = r.out;
         return QStringLiteral("DPA\tMove ") + name(received) +
                QStringLiteral(" -> Архив Почты СУБ");
       }},
      {"mail-delete", Side::Office, QStringLiteral("DPA"),
       [&] {
         return QStringList{QStringLiteral("mail-delete"), archived, QStringLiteral("--yes")};
       },
       [&](const ToolRun&) { return QStringLiteral("DPA\tDelete Package ") + name(archived); }},
      {"manuals-export", Side::Office, QStringLiteral("EDITOR"),
       [&] {
         // The file written here in the office is the one that manuals-import reads on the vessel.
         return QStringList{QStringLiteral("manuals-export"), QStringLiteral("--bases"),
                            QStringLiteral("1,5"), manuals};
       },
       [&](const ToolRun&) { return QStringLiteral("EDITOR\tExport DOCUMS.rar"); }},
      {"manuals-import",
       Side::Vessel,
       {},
       [&] {
         // Here --yes stands before the command name, while the mail cases put it after; both
         // places have to be accepted.
         return QStringList{QStringLiteral("--yes"), QStringLiteral("manuals-import"), manuals};
       },
       [&](const ToolRun&) { return QStringLiteral("ADMIN\tImport DOCUMS.rar"); }},
      {"reindex", Side::Office, QStringLiteral("DPA"),
       [&] { return QStringList{QStringLiteral("reindex")}; },
       [&](const ToolRun&) { return QStringLiteral("DPA\tReindex Manuals"); }},
      {"reindex --repair", Side::Office, QStringLiteral("DPA"),
       [&] {
         return QStringList{QStringLiteral("reindex"), QStringLiteral("--vessel"), kVessel,
                            QStringLiteral("--repair")};
       },
       [&](const ToolRun&) { return QStringLiteral("DPA\tRepair Documents"); }},
      {"tree-repair --base",
       Side::Office,
       {},
       [&] {
         // The row names the base by its title, so number 1 has to lead to COMPANY.
         return QStringList{QStringLiteral("tree-repair"), QStringLiteral("--base"), "1"};
       },
       [&](const ToolRun&) { return QStringLiteral("ADMIN\tRepair Template Tree COMPANY"); }},
      {"tree-repair --vessel",
       Side::Office,
       {},
       [&] {
         return QStringList{QStringLiteral("tree-repair"), QStringLiteral("--vessel"), kVessel,
                            QStringLiteral("--year"), QString::number(year_)};
       },
       [&](const ToolRun&) { return QStringLiteral("ADMIN\tRepair Document Tree %1").arg(year_); }},
      {"archive-year", Side::Office, QStringLiteral("DPA"),
       [&] {
         // Last year has to exist before it can be archived, and it is made only now so that the
         // earlier cases run with the current year alone.
         make_last_year();
         return QStringList{QStringLiteral("archive-year"), QStringLiteral("--vessel"), kVessel,
                            QStringLiteral("--year"), last};
       },
       [&](const ToolRun&) { return QStringLiteral("DPA\tArchive Year ") + last; }},
      {"restore-year (archive)", Side::Office, QStringLiteral("DPA"),
       [&] {
         return QStringList{QStringLiteral("restore-year"),
                            QStringLiteral("%1/BR_00001/%2/%3_%2.SUB").arg(office_, last, kVessel)};
       },
       [&](const ToolRun&) {
         return QStringLiteral("DPA\tRestore Year ") + last + QStringLiteral(" From Archive");
       }},
      {"backup-year", Side::Office, QStringLiteral("DPA"),
       [&] {
         return QStringList{QStringLiteral("backup-year"), QStringLiteral("--vessel"), kVessel,
                            QStringLiteral("--year"), last};
       },
       [&](const ToolRun&) { return QStringLiteral("DPA\tBackup Year ") + last; }},
      {"restore-year (backup)", Side::Office, QStringLiteral("DPA"),
       [&] {
         // The backup lies in RECOVERY instead of the year's folder. The same command serves both
         // kinds of file, and the journal row has to tell them apart as "From Archive" and "From
         // Backup".
         return QStringList{QStringLiteral("--yes"), QStringLiteral("restore-year"),
                            QStringLiteral("%1/RECOVERY/%2_%3.SUB").arg(office_, kVessel, last)};
       },
       [&](const ToolRun&) {
         return QStringLiteral("DPA\tRestore Year ") + last + QStringLiteral(" From Backup");
       }},
  };

  // A failed command ends the whole test, because the cases after it would lack the files it was
  // to make.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList before = journal(c.side);
    // The arguments are built after the journal was read, so any preparation done in them falls
    // within the counted step.
    const ToolRun r = admin(c.side, c.user, c.args());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Called even when recording is off, since these functions also store the paths and copy the
    // package that later cases need.
    const QString expected = c.row(r);
    const QStringList after = journal(c.side);
    if (on) {
      // The size is checked first, so that last() below has a row to read. The older rows must be
      // unchanged and the new one must stand at the end.
      ASSERT_EQ(after.size(), before.size() + 1) << after.join(u'\n').toStdString();
      EXPECT_EQ(after.mid(0, before.size()), before);
      EXPECT_EQ(after.last(), expected);
    } else {
      // Holds for a missing journal as well as for one without rows, as journal() returns an empty
      // list for both.
      EXPECT_TRUE(after.isEmpty()) << after.join(u'\n').toStdString();
    }
  }
}

// Names the two runs On and Off in the test report instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Recording, JournalledCommands, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace ism
