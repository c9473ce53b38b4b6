/*
 * Tests drawing counter codes with new_name and preparing a year with NEW_YEAR, both on a
 * temporary installation with scripted answers. The counter tests start from an empty counters
 * table, store codes directly where a starting point is needed, and then look at the codes drawn,
 * the records left and the tables still open. The year tests lay out files, queue one answer and
 * compare the result, the dialog shown and the files present afterwards.
 */
#include <QFile>

#include "DataFixture.h"
#include "data/Counters.h"
#include "data/Years.h"
#include "platform/ProgramExit.h"

namespace ism {
namespace {

QByteArray bytes(std::initializer_list<int> codes) {
  QByteArray b;
  for (int c : codes) b.append(static_cast<char>(c));
  return b;
}

class CountersTest : public test::DataFixture {
 protected:
  void SetUp() override {
    // Each test gets its own empty table, as the fixture's folder is new every time.
    ASSERT_TRUE(create_table(acc_inf_path(env), catalogue::acc_inf_structure()).ok());
  }
  // Stores a code for a kind directly.
  void set_code(const char* kind, const QByteArray& code) {
    auto t = xbase::Table::open(acc_inf_path(env).toStdString());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->append_blank().ok());
    ASSERT_TRUE((*t)->replace(0, xbase::Value(std::string(kind))).ok());
    ASSERT_TRUE(
        (*t)->replace_bytes(1, std::string_view(code.constData(), size_t(code.size()))).ok());
  }
};

TEST_F(CountersTest, ANewKindStartsItsRecordAndCountsUp) {
  ws.select(2);
  EXPECT_EQ(new_name(env, QStringLiteral("NCON")), bytes({15, 15, 15, 16}));
  EXPECT_EQ(new_name(env, QStringLiteral("NCON")), bytes({15, 15, 15, 17}));
  EXPECT_EQ(new_name(env, QStringLiteral("PERS")), bytes({15, 15, 15, 16}));
  // Drawing a code must leave the workspace as it was: no table still open and slot 2 still
  // selected.
  EXPECT_EQ(ws.open_count(), 0);
  EXPECT_EQ(ws.current_slot(), 2);
  auto t = xbase::Table::open(acc_inf_path(env).toStdString());
  ASSERT_TRUE(t.ok());
  // Three codes were drawn for two kinds, so a repeated kind reuses its record.
  EXPECT_EQ(*(*t)->record_count(), 2u);
}

// A workstation killed between appending a kind's record and writing the kind left it blank:
// the next new kind takes that record instead of adding another.
TEST_F(CountersTest, ARecordLeftBlankIsTakenByTheNextNewKind) {
  set_code("NCON", bytes({15, 15, 15, 20}));
  {
    auto t = xbase::Table::open(acc_inf_path(env).toStdString());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->append_blank().ok());
  }
  // PERS takes blank record 2 and starts at the first code. NCON then goes from 20 to 21, which
  // shows that its own record was not touched, and the count stays at 2.
  EXPECT_EQ(new_name(env, QStringLiteral("PERS")), bytes({15, 15, 15, 16}));
  EXPECT_EQ(new_name(env, QStringLiteral("NCON")), bytes({15, 15, 15, 21}));
  auto t = xbase::Table::open(acc_inf_path(env).toStdString());
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*(*t)->record_count(), 2u);
}

TEST_F(CountersTest, ContinuesFromTheStoredCodeAcrossTheWrap) {
  set_code("USER", bytes({15, 15, 15, 255}));
  EXPECT_EQ(new_name(env, QStringLiteral("USER")), bytes({15, 15, 16, 15}));
}

TEST_F(CountersTest, OverflowStopsTheProgram) {
  set_code("FIND", bytes({255, 255, 255, 255}));
  EXPECT_THROW(new_name(env, QStringLiteral("FIND")), ProgramExit);
  EXPECT_EQ(prompter.dialogs(), QStringList{QStringLiteral(" Counter <FIND> Overflow !!!! ")});
  // The table has to be closed even though the exception cuts new_name short.
  EXPECT_EQ(ws.open_count(), 0);
}

TEST_F(CountersTest, MissingCountersTableAsksUntilTheUserQuits) {
  QFile::remove(acc_inf_path(env));
  // Each No brings the question back and Yes ends the program, hence three dialogs.
  prompter.answer(Button::No);
  prompter.answer(Button::No);
  prompter.answer(Button::Yes);
  EXPECT_THROW(new_name(env, QStringLiteral("USER")), ProgramExit);
  EXPECT_EQ(prompter.dialogs().size(), 3);
}

struct YearCase {
  const char* name;
  QStringList files_in_year;  // files present in SPR_soft/VES_DATA/2005 beforehand
  // Queued even for a case that shows no dialog, where it stays unused.
  Button answer;
  bool result;
  QString dialog;  // the one message or question shown, empty for none
  bool created;    // userdocs.dbf present afterwards
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

// DataFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NewYear : public test::DataFixture, public ::testing::WithParamInterface<YearCase> {};

TEST_P(NewYear, ChecksRefusesOrCreatesTheYear) {
  const YearCase& c = GetParam();
  // Opening for writing is enough to create the file. The templates are empty, as only their
  // presence is checked later.
  QFile(path(QStringLiteral("new_year/userdocs.dbf"))).open(QIODevice::WriteOnly);
  QFile(path(QStringLiteral("new_year/userbmp.dbf"))).open(QIODevice::WriteOnly);
  const QString year_dir = path(QStringLiteral("VES_DATA/2005"));
  // With no files listed the year's directory does not exist at all; the fixture makes one under
  // USER, not here.
  if (!c.files_in_year.isEmpty()) QDir().mkpath(year_dir);
  for (const QString& f : c.files_in_year) QFile(year_dir + u'/' + f).open(QIODevice::WriteOnly);
  prompter.answer(c.answer);

  // The third argument is the name of a global, not its value: the fixture sets cur_year_fixt to
  // 2005, the year seen in the directory and the dialogs.
  EXPECT_EQ(NEW_YEAR(env, false, QStringLiteral("cur_year_fixt"), QStringLiteral("\\VES_DATA")),
            c.result);
  EXPECT_EQ(prompter.dialogs(), c.dialog.isEmpty() ? QStringList() : QStringList{c.dialog});
  // In the "present" case the file was written as USERDOCS.DBF, so the lookup must succeed
  // whatever the case of the name.
  EXPECT_EQ(file_exists(year_dir + QStringLiteral("/userdocs.dbf")), c.created);
  if (c.created && c.files_in_year.isEmpty()) {  // copied from new_year
    EXPECT_TRUE(file_exists(year_dir + QStringLiteral("/userbmp.dbf")));
  }
  EXPECT_EQ(g.cur_year_fixt, QStringLiteral("2005"));
}

// The archive file outweighs the answer: "archived" queues Yes and still creates nothing.
// "created" and "declined" differ only in the answer to the same question. The names serve as test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewYear,
    ::testing::Values(
        YearCase{"present", {QStringLiteral("USERDOCS.DBF")}, Button::No, true, {}, true},
        YearCase{"archived",
                 {QStringLiteral("VES_2005.SUB")},
                 Button::Yes,
                 false,
                 QStringLiteral("Документы 2005 заархивированы. Необходимо провести извлечение из "
                                "архива..."),
                 false},
        YearCase{"created",
                 {},
                 Button::Yes,
                 true,
                 QStringLiteral("There Is No Structure For 2005. Do You Want To Create It? "),
                 true},
        YearCase{"declined",
                 {},
                 Button::No,
                 false,
                 QStringLiteral("There Is No Structure For 2005. Do You Want To Create It? "),
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ism
