/*
 * Checks the table catalogue by name lookup, by group lookup and by the consistency of its
 * entries. The name cases are rows of given name and expected entry, run one by one through a
 * parameterised test. The other tests walk ranges of group numbers or the whole entry list, then
 * pin details of single entries that table creation and indexing depend on. They read catalogue
 * data only and set up no table files.
 */
#include <gtest/gtest.h>

#include "data/Catalogue.h"

namespace ism {
namespace {

// When entry is nullptr the test stops after checking that nothing was found, so file, alias and
// group are not compared in such a row.
struct MatchCase {
  const char* given;
  const char* entry;  // nullptr: no entry
  const char* file;
  const char* alias;
  int group;
};

// GoogleTest picks this up by argument-dependent lookup, so it has to stay in the namespace of
// MatchCase; failures then show the given name instead of raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.given; }

class CatalogueMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CatalogueMatch, FindsTheFirstEntryTheNameBeginsWith) {
  const MatchCase& c = GetParam();
  const CatalogueEntry* e = catalogue::find(QString::fromLatin1(c.given));
  if (!c.entry) {
    EXPECT_EQ(e, nullptr);
    return;
  }
  // A fatal check, because the lines below dereference e.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, QString::fromLatin1(c.entry));
  EXPECT_EQ(e->file, QString::fromLatin1(c.file));
  EXPECT_EQ(e->default_alias(), QString::fromLatin1(c.alias));
  EXPECT_EQ(e->group, c.group);
}

// The order of entries matters: were DOCUM ahead of DOCUM12, the name DOCUM12 would end at
// docum.dbf, group 22, instead of docum12.dbf, group 11. DELETED resolves to DEL because only the
// beginning has to match, and docum shows that case is ignored. VESSEL has the alias SHIPFILE, yet
// SHIPFILE itself finds nothing: lookup goes by entry name, not by file or alias.
INSTANTIATE_TEST_SUITE_P(
    Names, CatalogueMatch,
    ::testing::Values(MatchCase{"DOCUM12", "DOCUM12", "docum12.dbf", "DOCUM12", 11},
                      MatchCase{"DOCUM2", "DOCUM2", "docum2.dbf", "DOCUM2", 21},
                      MatchCase{"DOCUM", "DOCUM", "docum.dbf", "DOCUM", 22},
                      MatchCase{"docum", "DOCUM", "docum.dbf", "DOCUM", 22},
                      MatchCase{"TEMPLAT11", "TEMPLAT11", "templat11.dbf", "TEMPLAT11", 24},
                      MatchCase{"TEMPLAT5", "TEMPLAT5", "templat5.dbf", "TEMPLAT5", 30},
                      MatchCase{"TEMPLAT", "TEMPLAT", "templat.dbf", "TEMPLAT", 34},
                      MatchCase{"VESSEL", "VESSEL", "shipfile.dbf", "SHIPFILE", 3},
                      MatchCase{"HEAD", "HEAD", "head.dbf", "HEAD", 10},
                      MatchCase{"userdocs", "USERDOCS", "userdocs.dbf", "USERDOCS", 40},
                      MatchCase{"NONCONF", "NONCONF", "NONCONF.dbf", "NONCONF", 43},
                      MatchCase{"DELETED", "DEL", "del.dbf", "DEL", 0},
                      MatchCase{"ACC_INF", nullptr, "", "", 0},
                      MatchCase{"SHIPFILE", nullptr, "", "", 0}));

TEST(Catalogue, EveryGroupOfTheReindexModesHasOneEntry) {
  for (auto [first, last] : {std::pair{1, 4}, std::pair{10, 34}, std::pair{40, 42}})
    for (int g = first; g <= last; ++g) EXPECT_NE(catalogue::find_group(g), nullptr) << g;
  // 35 lies just past the second range. DEL carries group 0, but asking for group 0 must still
  // find nothing, so 0 acts as "in no group".
  EXPECT_EQ(catalogue::find_group(35), nullptr);
  EXPECT_EQ(catalogue::find_group(0), nullptr);
}

TEST(Catalogue, CreatedTablesHaveWhatTheOpenerNeeds) {
  for (const CatalogueEntry& e : catalogue::entries()) {
    // What an entry must provide depends on how its table comes into being: Inline needs its own
    // field list and an index, NewFile needs a structure known for its kind, None needs neither.
    switch (e.creation) {
      case Creation::Inline:
        EXPECT_FALSE(e.structure.isEmpty()) << e.name.toStdString();
        EXPECT_TRUE(e.has_index()) << e.name.toStdString();
        break;
      case Creation::NewFile:
        EXPECT_TRUE(catalogue::new_file_structure(e.new_file_kind).has_value())
            << e.name.toStdString();
        break;
      case Creation::None:
        break;
    }
  }
  EXPECT_FALSE(catalogue::new_file_structure(QStringLiteral("HEAD")).has_value());
}

TEST(Catalogue, NonconfIsCreatedWithItsTwoTags) {
  const CatalogueEntry* e = catalogue::find(QStringLiteral("NONCONF"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->creation, Creation::Inline);
  EXPECT_EQ(e->dir, DirKind::Year);
  // Fatal size checks come before the indexing of tags and structure, so a shortened list fails
  // here and is not read past its end.
  ASSERT_EQ(e->tags.size(), 2);
  EXPECT_EQ(e->tags[0].name, QStringLiteral("c_kod"));
  EXPECT_EQ(e->tags[1].key, QStringLiteral("c_date"));
  ASSERT_EQ(e->structure.size(), 12);
  EXPECT_EQ(e->structure[2].type, 'N');
  EXPECT_EQ(e->structure[2].width, 2);
}

// The filter belongs to the second tag alone: records with an empty val_engnam stay out of it but
// remain reachable through the first.
TEST(Catalogue, KlasvalFiltersItsSecondTag) {
  const CatalogueEntry* e = catalogue::find(QStringLiteral("KLASVAL"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->dir, DirKind::User);
  EXPECT_EQ(e->tags[1].filter, QStringLiteral("!EMPTY(val_engnam)"));
  EXPECT_TRUE(e->tags[0].filter.isEmpty());
}

// An entry may lack an index only if it is not created Inline, since the test over all entries
// demands one there.
TEST(Catalogue, OiltypeHasNoIndex) {
  const CatalogueEntry* e = catalogue::find(QStringLiteral("OILTYPE"));
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->has_index());
}

}  // namespace
}  // namespace ism
