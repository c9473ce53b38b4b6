// CDX files written by Visual FoxPro, FoxPro 2 and X#: their tags, and their key order compared
// with the records of their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TableTestUtil.h"
#include "xbase/CdxIndex.h"

namespace xbase {
namespace {

using testing::testdata;

struct Fixture {
  const char* dbf;
  const char* cdx;
  const char* tags;  // names in the order the tags were made, comma separated
  // Tags whose entries are known to differ from what the records give (the file says so itself,
  // see the test data's READMEs), comma separated.
  const char* known_differences = "";
};

class CdxFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(CdxFixture, TagsMatchTheRecords) {
  OpenOptions o;
  o.read_only = true;
  auto table = Table::open(testdata(GetParam().dbf), o);
  ASSERT_TRUE(table.ok()) << table.error().message;
  auto index = CdxIndex::open(**table, testdata(GetParam().cdx));
  ASSERT_TRUE(index.ok()) << index.error().message;
  std::string names;
  for (const TagInfo& t : (*index)->tags()) names += (names.empty() ? "" : ",") + t.name;
  EXPECT_EQ(names, GetParam().tags);
  auto report = (*index)->check();
  ASSERT_TRUE(report.ok()) << report.error().message;
  std::string known = std::string(",") + GetParam().known_differences + ",";
  for (const std::string& p : report->problems) {
    std::string tag = p.substr(4, p.find(':') - 4);  // "tag NAME: ..."
    if (known.find("," + tag + ",") == std::string::npos) ADD_FAILURE() << p;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CdxFixture,
    ::testing::Values(
        Fixture{"infused-dbf/foxprodb/calls.dbf", "infused-dbf/foxprodb/calls.CDX",
                "CALL_ID,CONTACT_ID"},
        Fixture{"infused-dbf/foxprodb/contacts.dbf", "infused-dbf/foxprodb/contacts.CDX",
                "CONTACT_ID,TYPE_ID"},
        Fixture{"infused-dbf/foxprodb/setup.dbf", "infused-dbf/foxprodb/setup.CDX", "KEY_NAME"},
        Fixture{"infused-dbf/foxprodb/types.dbf", "infused-dbf/foxprodb/types.CDX", "TYPE_ID"},
        Fixture{"dbd-xbase/rooms.dbf", "dbd-xbase/rooms.cdx", "ROOMNAME,FACILITY,AUDIO,MAIN,FILM"},
        // Records were added after the index was written.
        Fixture{"php-xbase/foxpro/issue115.dbf", "php-xbase/foxpro/issue115.cdx", "DENUMIRE,COD",
                "COD,DENUMIRE"},
        // Made with a case-insensitive collation, not MACHINE: its character tags differ.
        Fixture{"xsharp/test10k/TEST10K.DBF", "xsharp/test10k/TEST10K.CDX",
                "AGE,CITY,FIRST,HIREDATE,LAST,SALARY,STATE", "CITY,FIRST,LAST,STATE"},
        // Nullable keys, among them 21 NULL shipping dates.
        Fixture{"xsharp/northwind/orders.dbf", "xsharp/northwind/orders.cdx",
                "CUSTOMERID,ORDERDATE,SHIPPEDDAT,EMPLOYEEID,SHIPPERID,ORDERID"},
        Fixture{"xsharp/northwind/products.dbf", "xsharp/northwind/products.cdx",
                "CATEGORYID,SUPPLIERID,PRODUCTNAM,PRODUCTID"},
        Fixture{"xsharp/northwind/employees.dbf", "xsharp/northwind/employees.cdx",
                "REPORTSTO,LASTNAME,POSTALCODE,EMPLOYEEID"}));

// Our build of Visual FoxPro's own tag definitions gives the same entries, byte for byte,
// NULL keys of nullable columns included.
TEST(CdxFixture, RebuildingNorthwindOrdersGivesVisualFoxProsKeys) {
  testing::TempDir dir;
  std::filesystem::copy_file(testdata("xsharp/northwind/orders.dbf"), dir / "orders.dbf");
  OpenOptions ro;
  ro.read_only = true;
  auto vfp_table = Table::open(testdata("xsharp/northwind/orders.dbf"), ro);
  ASSERT_TRUE(vfp_table.ok()) << vfp_table.error().message;
  auto vfp = CdxIndex::open(**vfp_table, testdata("xsharp/northwind/orders.cdx"));
  ASSERT_TRUE(vfp.ok()) << vfp.error().message;
  std::vector<TagSpec> specs;
  for (const TagInfo& t : (*vfp)->tags())
    specs.push_back({t.name, t.key, t.filter, t.unique, t.descending});

  OpenOptions ex;
  ex.mode = OpenMode::Exclusive;
  auto table = Table::open(dir / "orders.dbf", ex);
  ASSERT_TRUE(table.ok()) << table.error().message;
  auto ours = CdxIndex::create(**table, specs);
  ASSERT_TRUE(ours.ok()) << ours.error().message;
  for (size_t i = 0; i < specs.size(); ++i) {
    SCOPED_TRACE(specs[i].name);
    const TagInfo& theirs = (*vfp)->tags()[i];
    const TagInfo& mine = (*ours)->tags()[i];
    EXPECT_EQ(mine.nullable, theirs.nullable);
    EXPECT_EQ(mine.key_length, theirs.key_length);
    auto a = (*vfp)->entries(static_cast<int>(i));
    auto b = (*ours)->entries(static_cast<int>(i));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->size(), b->size());
    for (size_t e = 0; e < a->size(); ++e) {
      EXPECT_EQ((*a)[e].key, (*b)[e].key) << "entry " << e;
      EXPECT_EQ((*a)[e].recno, (*b)[e].recno) << "entry " << e;
    }
  }
  int shipped = (*ours)->find_tag("shippeddat");
  ASSERT_GE(shipped, 0);
  auto entries = (*ours)->entries(shipped);
  ASSERT_TRUE(entries.ok());
  size_t nulls = 0;
  while (nulls < entries->size() && (*entries)[nulls].key == std::string(9, '\0')) ++nulls;
  EXPECT_EQ(nulls, 21u);
}

// Keys in stored order, as an independent reader (Perl's XBase::Index) lists them too.
TEST(CdxFixture, KeysInIndexOrder) {
  OpenOptions o;
  o.read_only = true;
  auto table = Table::open(testdata("infused-dbf/foxprodb/calls.dbf"), o);
  ASSERT_TRUE(table.ok()) << table.error().message;
  auto index = CdxIndex::open(**table, testdata("infused-dbf/foxprodb/calls.CDX"));
  ASSERT_TRUE(index.ok()) << index.error().message;
  int tag = (*index)->find_tag("call_id");
  ASSERT_GE(tag, 0);
  EXPECT_EQ((*index)->tags()[static_cast<size_t>(tag)].kind, KeyKind::Integer);
  auto entries = (*index)->entries(tag);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 16u);
  for (size_t i = 0; i < entries->size(); ++i) {
    EXPECT_EQ(decode_int_key(reinterpret_cast<const uint8_t*>((*entries)[i].key.data())),
              int(i + 1));
  }
}

}  // namespace
}  // namespace xbase
