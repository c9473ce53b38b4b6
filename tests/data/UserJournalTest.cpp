// The journal's recording: the setting, where a row goes, what it holds, and that it never
// stands in the way of the action it records.
#include <QFile>
#include <QProcess>

#include "DataFixture.h"
#include "data/IndexFiles.h"
#include "data/UserJournal.h"
#include "xbase/CdxIndex.h"

namespace ism {
namespace {

class UserJournalTest : public test::DataFixture {
 protected:
  UserJournalTest() {
    g.SPR_jour = QStringLiteral("YES");
    g.user_code = QStringLiteral("0007");
    g.is_ship = true;
    g.cur_year = QStringLiteral("VES_DATA");
    // The year template: an empty journal and USERDOCS.
    make_table(QStringLiteral("new_year/userjour.dbf"), {"J_DT:T", "J_USER:C:4", "J_COMM:C:100"});
    make_table(QStringLiteral("new_year/userdocs.dbf"), {"DOC_KEY:C:10"});
  }

  // The rows of a journal file in record order.
  std::vector<JournalRow> rows(const QString& rel) {
    std::vector<JournalRow> out;
    auto t = xbase::Table::open(path(rel).toStdString(), {});
    EXPECT_TRUE(t.ok()) << rel.toStdString();
    if (!t) return out;
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip()) {
      const auto dt = *(*t)->get_datetime(0);
      JournalRow r;
      r.when = QDateTime(QDate::fromJulianDay(dt.jdn), QTime::fromMSecsSinceStartOfDay(dt.ms));
      r.user_code = QString::fromStdString(*(*t)->get_string(1));
      r.text = QString::fromStdString(*(*t)->get_string(2)).trimmed();
      out.push_back(r);
    }
    return out;
  }
};

TEST_F(UserJournalTest, WritesOneRowWithTheMomentTheUserAndTheText) {
  clock.set(QDateTime(QDate(2005, 3, 14), QTime(10, 15, 30)));
  TO_JOUR(env, QStringLiteral("Delete Document Акт проверки  №3"));
  TO_JOUR(env, QStringLiteral("Login"));
  const auto r = rows(QStringLiteral("USER/VES_DATA/2005/userjour.dbf"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].when, QDateTime(QDate(2005, 3, 14), QTime(10, 15, 30)));
  EXPECT_EQ(r[0].user_code, QStringLiteral("0007"));
  EXPECT_EQ(r[0].text, QStringLiteral("Delete Document Акт проверки №3"));
  EXPECT_EQ(r[1].text, QStringLiteral("Login"));
  EXPECT_TRUE(prompter.dialogs().isEmpty());
  // Written through the index: the j_dt tag holds both rows.
  auto t =
      xbase::Table::open(path(QStringLiteral("USER/VES_DATA/2005/userjour.dbf")).toStdString(), {});
  ASSERT_TRUE(t.ok());
  auto index = index_files::open(**t);
  ASSERT_TRUE(index.ok());
  ASSERT_TRUE(index_files::set_order(**index, QStringLiteral("j_dt")).ok());
  int n = 0;
  for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip()) ++n;
  EXPECT_EQ(n, 2);
}

TEST_F(UserJournalTest, TheSettingDecides) {
  // Off (an older settings file's default) and anything but YES write nothing at all.
  for (const char* value : {"NO", "", "Y"}) {
    g.SPR_jour = QString::fromLatin1(value);
    TO_JOUR(env, QStringLiteral("Login"));
    EXPECT_FALSE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userjour.dbf")))) << value;
  }
  EXPECT_EQ(Globals().SPR_jour, QStringLiteral("NO"));
  g.SPR_jour = QStringLiteral(" yes ");
  TO_JOUR(env, QStringLiteral("Login"));
  EXPECT_EQ(rows(QStringLiteral("USER/VES_DATA/2005/userjour.dbf")).size(), 1u);
}

TEST_F(UserJournalTest, ALongTextIsCutToTheField) {
  TO_JOUR(env, QString(150, QChar(u'Ж')));
  const auto r = rows(QStringLiteral("USER/VES_DATA/2005/userjour.dbf"));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, QString(100, QChar(u'Ж')));
}

TEST_F(UserJournalTest, TheYearIsTheMomentsAndAMissingYearIsMadeFromTheTemplate) {
  // A working year of 2005 chosen in January 2006: the row belongs to 2006, whose directory
  // does not exist yet; nothing appears at the root of SPR_user.
  g.cur_year_fixt = QStringLiteral("2005");
  clock.set(QDateTime(QDate(2006, 1, 2), QTime(8, 0)));
  TO_JOUR(env, QStringLiteral("Login"));
  EXPECT_EQ(rows(QStringLiteral("USER/VES_DATA/2006/userjour.dbf")).size(), 1u);
  EXPECT_TRUE(file_exists(path(QStringLiteral("USER/VES_DATA/2006/userdocs.dbf"))));
  EXPECT_FALSE(dir_exists(path(QStringLiteral("USER/2006"))));
  EXPECT_FALSE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userjour.dbf"))));
}

TEST_F(UserJournalTest, AYearWithUserdocsButNoJournalGetsOneAndKeepsItsFiles) {
  make_table(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"), {"DOC_KEY:C:10", "NOTE:C:20"});
  TO_JOUR(env, QStringLiteral("Login"));
  EXPECT_EQ(rows(QStringLiteral("USER/VES_DATA/2005/userjour.dbf")).size(), 1u);
  auto docs =
      xbase::Table::open(path(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf")).toStdString(), {});
  ASSERT_TRUE(docs.ok());
  EXPECT_EQ((*docs)->fields().size(), 2u);  // not replaced by the template's
}

TEST_F(UserJournalTest, AFaultIsReportedOncePerSessionAndTheCallerGoesOn) {
  // An archived year is never touched.
  QFile sub(path(QStringLiteral("USER/VES_DATA/2005/2005.sub")));
  ASSERT_TRUE(sub.open(QIODevice::WriteOnly));
  sub.close();
  TO_JOUR(env, QStringLiteral("Login"));
  TO_JOUR(env, QStringLiteral("Edit Document X"));
  ASSERT_EQ(prompter.dialogs().size(), 1);
  EXPECT_TRUE(prompter.dialogs()[0].startsWith(QStringLiteral("User's Journal Can't Be Written")));
  EXPECT_TRUE(g.jour_fault_shown);
  EXPECT_FALSE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userjour.dbf"))));
}

TEST_F(UserJournalTest, TheBranchOfTheSession) {
  g.is_ship = false;
  make_table(QStringLiteral("CLASS/shipfile.dbf"), {"SHIPNAME:C:20", "DIR_BR:C:8", "SH_HIDE:L"});
  {
    auto t = xbase::Table::open(path(QStringLiteral("CLASS/shipfile.dbf")).toStdString(),
                                test::exclusive_open());
    ASSERT_TRUE(t.ok());
    for (auto [name, dir, hidden] :
         {std::tuple{"СТАРЫЙ", "BR_00001", true}, std::tuple{"КАПИТАН", "BR_00002", false}}) {
      ASSERT_TRUE((*t)->append_blank().ok());
      ASSERT_TRUE((*t)->replace(0, xbase::Value{std::string(name)}).ok());
      ASSERT_TRUE((*t)->replace(1, xbase::Value{std::string(dir)}).ok());
      ASSERT_TRUE((*t)->replace(2, xbase::Value{hidden}).ok());
    }
  }
  struct Case {
    bool ship;
    const char* cur_year;
    const char* branch;
  } cases[] = {
      {true, "2005", "VES_DATA"},
      {false, "BR_00005", "BR_00005"},        // chosen in the documents window
      {false, "BR_00005\\2005", "BR_00005"},  // handed on with its year
      {false, "2005", "BR_00002"},            // none chosen yet: the first shown branch
      {false, "", "BR_00002"},
  };
  for (const Case& c : cases) {
    g.is_ship = c.ship;
    g.cur_year = QString::fromUtf8(c.cur_year);
    EXPECT_EQ(journal_branch(env), QString::fromLatin1(c.branch)) << c.cur_year;
  }
  // An explicit branch wins; an office without a branch records nothing and says nothing.
  QDir(root).mkpath(QStringLiteral("USER/BR_00009"));
  TO_JOUR(env, QStringLiteral("Login"), QStringLiteral("BR_00009"));
  EXPECT_EQ(rows(QStringLiteral("USER/BR_00009/2005/userjour.dbf")).size(), 1u);
  QFile::remove(path(QStringLiteral("CLASS/shipfile.dbf")));
  g.cur_year = QStringLiteral("2005");
  TO_JOUR(env, QStringLiteral("Login"));
  EXPECT_TRUE(prompter.dialogs().isEmpty());
}

TEST_F(UserJournalTest, WorkstationsWritingAtOnceLoseNoRow) {
  constexpr int kWorkers = 4, kEach = 40;
  std::vector<std::unique_ptr<QProcess>> procs;
  for (int i = 0; i < kWorkers; ++i) {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(ISM_DATA_WORKER),
             {QStringLiteral("journal"), path(QStringLiteral("USER")), QStringLiteral("W%1").arg(i),
              QString::number(kEach)});
    procs.push_back(std::move(p));
  }
  for (auto& p : procs) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }
  const int year = QDate::currentDate().year();
  const auto r = rows(QStringLiteral("USER/VES_DATA/%1/userjour.dbf").arg(year));
  ASSERT_EQ(r.size(), size_t(kWorkers * kEach));
  std::map<QString, int> next;
  for (const JournalRow& row : r) {
    // Each workstation's rows arrive in its own order, whole.
    const QString user = row.user_code.trimmed();
    EXPECT_EQ(row.text, QStringLiteral("Edit Document %1 %2").arg(user).arg(next[user]));
    ++next[user];
  }
}

}  // namespace
}  // namespace ism
