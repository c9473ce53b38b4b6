// The nonconformities register on a vessel's year: the lists in both languages, newest first,
// adding, editing and deleting through the editors' saving steps, the refill after another
// workstation changed the table, and the print list of the reports.
#include "QualityFixture.h"
#include "documents/OperativeStore.h"
#include "quality/NonconfRegister.h"

namespace ism::test {
namespace {

class NonconfRegisterTest : public ::testing::Test {
 protected:
  // The register calls receive nothing but the environment, so the vessel and year they work on
  // are set here: cur_year takes the branch folder and cur_year_fixt the year. The table of
  // entries has to exist before the first save.
  NonconfRegisterTest() {
    QualityFixture::create(
        join_path(trim_right(f.g.SPR_klas), QLatin1String(catalogue::kAccInfFile)),
        catalogue::acc_inf_structure());
    f.g.cur_year = QLatin1String(QualityFixture::kBranch);
    f.g.cur_year_fixt = QLatin1String(QualityFixture::kYear);
  }
  // Saves with an empty key, which means a new entry, and returns the key it was given. A failed
  // save is recorded by EXPECT and yields an empty key, as ASSERT cannot be used in a function
  // that returns a value.
  QByteArray add(const QDate& date, int typ, const char* master, const char* master_lat) {
    NonconfEntry e;
    e.c_date = date;
    e.c_typ = typ;
    e.c_captain = QString::fromUtf8(master);
    e.l_captain = QString::fromUtf8(master_lat);
    e.c_namezam = QStringLiteral("Описание");
    e.l_namezam = QStringLiteral("Description");
    e.c_action = QStringLiteral("Действия");
    e.l_action = QStringLiteral("Actions");
    auto key = save_nonconf(f.env, {}, e);
    EXPECT_TRUE(key.has_value());
    return key.value_or(QByteArray());
  }
  static QStringList column(const std::vector<RegisterRow>& rows, int c) {
    QStringList out;
    for (const RegisterRow& r : rows) out << r.columns.value(c);
    return out;
  }
  // Reads the table anew on each call, so a list taken before a change can be compared with one
  // taken after it. An error is recorded and gives an empty list.
  std::vector<RegisterRow> rows(RegisterMode mode, bool english = false) {
    auto r = register_rows(f.env, mode, english);
    EXPECT_TRUE(r.has_value());
    return r.value_or(std::vector<RegisterRow>());
  }

  QualityFixture f;
};

TEST_F(NonconfRegisterTest, ListsNewestFirstInBothLanguages) {
  add(QDate(2005, 2, 1), 5, "Иванов", "Ivanov");
  add(QDate(2005, 4, 1), 0, "Петров", "Petrov");
  // Same date as the first entry. Between equal dates the one added later comes first, hence
  // Petrov, Sidorov, Ivanov in the English list.
  add(QDate(2005, 2, 1), 4, "Сидоров", "Sidorov");
  const auto ru = rows(RegisterMode::Nonconf);
  EXPECT_EQ(column(ru, 1), (QStringList{"01.04.2005", "01.02.2005", "01.02.2005"}));
  EXPECT_EQ(column(ru, 2).at(0), QString());  // c_typ 0: no type in either language
  // After the undated type come 4 and then 5, in the order of the rows: supervision by the flag
  // state's administration, then by port control.
  EXPECT_EQ(column(ru, 2).at(1) + u'|' + column(ru, 2).at(2),
            QStringLiteral("Надзор Администрацией Страны Флага Судна|Надзор Портнадзором"));
  const auto en = rows(RegisterMode::Nonconf, true);
  EXPECT_EQ(column(en, 3), (QStringList{"Petrov", "Sidorov", "Ivanov"}));
  EXPECT_EQ(column(en, 2).at(0), QString());
  EXPECT_EQ(column(en, 7).at(0), QStringLiteral("Actions"));
  // The vessel's name is passed with blanks on both sides, which the caption must drop.
  EXPECT_EQ(register_caption(QStringLiteral(" СУДНО  "), RegisterMode::Nonconf, true),
            QStringLiteral("СУДНО Register of Non-conformities"));

  // The print list cuts the 40-character type to the 30 of its field.
  PrintBuffer buffer;
  fill_register_print_list(ru, buffer);
  ASSERT_EQ(buffer.size(), 3);
  EXPECT_EQ(buffer.row(1).value(QStringLiteral("text2")),
            QStringLiteral("Надзор Администрацией Страны Ф"));
  EXPECT_EQ(buffer.row(1).value(QStringLiteral("textM2")), QStringLiteral("Действия"));
}

TEST_F(NonconfRegisterTest, EditDeleteAndTheRulesOfSaving) {
  // An entry without a date is refused, and no key is handed out for it.
  EXPECT_FALSE(save_nonconf(f.env, {}, NonconfEntry{}).has_value());  // no date
  const QByteArray first = add(QDate(2005, 3, 1), 1, "Иванов", "Ivanov");
  const QByteArray second = add(QDate(2005, 3, 2), 2, "Петров", "Petrov");
  EXPECT_NE(first, second);

  auto loaded = load_nonconf(f.env, first);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->l_namezam, QStringLiteral("Description"));
  loaded->c_kodzam = QStringLiteral("07106");
  // Saving under an existing key changes that entry and returns the same key. The next line proves
  // that no row was added: there are still two, with the new code in the older one.
  EXPECT_EQ(save_nonconf(f.env, first, *loaded), first);
  EXPECT_EQ(column(rows(RegisterMode::Nonconf), 5), (QStringList{"", "07106"}));

  const auto before = rows(RegisterMode::Nonconf);
  // Row 1 is the entry of 1 March, since the newer one stands above it. The question names an
  // entry by its date.
  EXPECT_EQ(delete_question(RegisterMode::Nonconf, before.at(1)),
            QStringLiteral("Do You Want To Delete 01.03.2005 ?"));
  EXPECT_TRUE(delete_entry(f.env, RegisterMode::Nonconf, first));
  EXPECT_FALSE(delete_entry(f.env, RegisterMode::Nonconf, first));  // gone: nothing happens
  EXPECT_FALSE(load_nonconf(f.env, first).has_value());
  EXPECT_EQ(column(rows(RegisterMode::Nonconf), 1), QStringList{"02.03.2005"});
}

TEST_F(NonconfRegisterTest, TheCrewWithKnownAndUnknownPositions) {
  // The fields in order: start date, end date, name, Latin name, position code, note and Latin
  // note. An empty end date means that the list shows a blank there.
  PersonEntry captain{QDate(2005, 1, 10),
                      {},
                      QStringLiteral("Соколов И.П."),
                      QStringLiteral("Sokolov I."),
                      QStringLiteral("0001"),
                      QStringLiteral("Примечание"),
                      QStringLiteral("Note")};
  // Position code 0042 is not among the known ones; the person must still be listed, with an empty
  // position.
  PersonEntry unknown{QDate(2005, 2, 1),
                      QDate(2005, 5, 1),
                      QStringLiteral("Кравец Н.Н."),
                      QStringLiteral("Kravets N."),
                      QStringLiteral("0042"),
                      {},
                      {}};
  EXPECT_FALSE(save_person(f.env, {}, PersonEntry{}).has_value());  // no name
  ASSERT_TRUE(save_person(f.env, {}, captain));
  ASSERT_TRUE(save_person(f.env, {}, unknown));
  const auto en = rows(RegisterMode::Crew, true);
  // The crew is sorted by start date, latest first: 1 February before 10 January.
  EXPECT_EQ(column(en, 3), (QStringList{"Kravets N.", "Sokolov I."}));
  EXPECT_EQ(column(en, 4), (QStringList{"", "Captain"}));
  EXPECT_EQ(column(en, 2), (QStringList{"01.05.2005", ""}));
  EXPECT_EQ(column(rows(RegisterMode::Crew), 7), (QStringList{"", "Примечание"}));
  // For the crew the question names the person, in the language of the row, and not a date.
  EXPECT_EQ(delete_question(RegisterMode::Crew, en.at(0)),
            QStringLiteral("Do You Want To Delete Kravets N. ?"));
}

TEST(NonconfRefillTest, RebuildsWhenAnotherWorkstationChangedTheRows) {
  // Builds rows that have keys and no column texts, so the plans below can differ by keys alone.
  auto list = [](std::initializer_list<const char*> keys) {
    std::vector<RegisterRow> rows;
    for (const char* k : keys) rows.push_back({QByteArray(k), {}});
    return rows;
  };
  // selected and expected are row indexes, with -1 for no row. in_place says that the rows shown
  // can stay and need no rebuilding.
  struct Case {
    const char* name;
    std::vector<RegisterRow> before;
    int selected;
    std::vector<RegisterRow> now;
    bool in_place;
    int expected;
  };
  // The selection follows the key, not the index: b at row 1 moves to row 2 when n is added on
  // top. If the selected key is gone, row 0 is taken, or -1 when the list is empty. An equal
  // number of rows is not enough for in_place; a, b against n, b has to be rebuilt.
  const Case cases[] = {
      {"same rows: in place, same row", list({"a", "b", "c"}), 1, list({"a", "b", "c"}), true, 1},
      {"an entry added on top elsewhere", list({"a", "b"}), 1, list({"n", "a", "b"}), false, 2},
      {"the selected entry deleted elsewhere", list({"a", "b", "c"}), 1, list({"a", "c"}), false,
       0},
      {"one deleted and one added: same count", list({"a", "b"}), 0, list({"n", "b"}), false, 0},
      {"all gone", list({"a"}), 0, list({}), false, -1},
      {"nothing selected before", list({}), -1, list({"a"}), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Refill r = plan_refill(c.before, c.selected, c.now);
    EXPECT_EQ(r.in_place, c.in_place);
    EXPECT_EQ(r.selected, c.expected);
  }
}

}  // namespace
}  // namespace ism::test
