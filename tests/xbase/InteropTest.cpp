// Interoperability with other xBase software available as Debian packages: tables we write
// must read the same in python3-dbfread, python3-dbf and Perl's DBD-XBase, and tables they
// write must read the same in ours. The scripts in interop/ speak the record format of
// `ismdb dump`; interop/compare.py compares two such files and lists the differences.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TableTestUtil.h"

namespace xbase {
namespace {

using testing::run_program;
using testing::TempDir;

const std::string kPython = "/usr/bin/python3";  // the interpreter that sees Debian's modules
const std::string kPerl = "/usr/bin/perl";

std::string interop(const std::string& name) {
  return (std::filesystem::path(ISM_SOURCE_DIR) / "tests/xbase/interop" / name).string();
}

struct Oracle {
  const char* name;
  const char* package;
  std::vector<std::string> probe;  // exits 0 when the package is usable
};
const Oracle kDbfread{"dbfread", "python3-dbfread", {kPython, "-c", "import dbfread"}};
const Oracle kPyDbf{"dbf", "python3-dbf", {kPython, "-c", "import dbf"}};
const Oracle kPerlXBase{"XBase", "libdbd-xbase-perl", {kPerl, "-MXBase", "-e", "1"}};

bool installed(const Oracle& o) { return run_program(o.probe).status == 0; }

#define SKIP_UNLESS_INSTALLED(oracle)                                                           \
  if (!installed(oracle))                                                                       \
  GTEST_SKIP() << (oracle).package << " is not installed (apt-get install " << (oracle).package \
               << "); scripts/install-deps installs it"

// The two table layouts we exchange: Visual FoxPro in 1251 with every common field kind, and
// dBASE III in 866 as old installations have them.
struct Layout {
  const char* name;
  const char* records;  // fixture in interop/
  int codepage;
  std::vector<std::string> ismdb_create;  // options and fields of `ismdb create`
  const char* dbf_kind;                   // python3-dbf's dbf_type
  const char* dbf_fields;                 // python3-dbf's field list
};
const Layout kVfp{"vfp",
                  "vfp_records.jsonl",
                  1251,
                  {"--codepage", "1251", "KOD:C:10", "NAME:C:40", "SUM:N:12:2", "DAT:D", "STAMP:T",
                   "FLAG:L", "CNT:I", "PRICE:Y", "RATE:B", "NOTE:M"},
                  "vfp",
                  "kod C(10); name C(40); sum N(12,2); dat D; stamp T; flag L; cnt I; price Y; "
                  "rate B; note M"};
const Layout kDbase3{"dbase3",
                     "dbase3_records.jsonl",
                     866,
                     {"--dbase3", "--codepage", "866", "KOD:C:10", "NAME:C:40", "SUM:N:12:2",
                      "DAT:D", "FLAG:L", "NOTE:M"},
                     "db3",
                     "kod C(10); name C(40); sum N(12,2); dat D; flag L; note M"};

class Interop : public ::testing::Test {
 protected:
  // Creates a table with ismdb and appends the records of `records`.
  void write_ours(const Layout& l, const std::filesystem::path& table, const std::string& records) {
    std::vector<std::string> create{ISMDB_EXE, "create", table.string()};
    create.insert(create.end(), l.ismdb_create.begin(), l.ismdb_create.end());
    auto r = run_program(create);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_program({ISMDB_EXE, "append", table.string()}, records);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Runs a program whose standard output is a record file and compares it with `expected`.
  void expect_same_records(const std::vector<std::string>& dump, const std::string& expected) {
    auto r = run_program(dump);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto actual = dir_ / "actual.jsonl";
    std::ofstream(actual, std::ios::binary) << r.out;
    auto cmp = run_program({kPython, interop("compare.py"), expected, actual.string()});
    EXPECT_EQ(cmp.status, 0) << cmp.out << cmp.err;
  }

  std::vector<std::string> reader(const Oracle& o, const Layout& l,
                                  const std::filesystem::path& t) {
    if (&o == &kDbfread) return {kPython, interop("dbfread_dump.py"), t.string()};
    if (&o == &kPyDbf) return {kPython, interop("dbf_dump.py"), t.string()};
    return {kPerl, interop("xbase_dump.pl"), t.string(), std::to_string(l.codepage)};
  }

  // The fixture's records split in two files: all but the last, and the last.
  std::pair<std::string, std::string> split_last(const std::string& records) {
    std::ifstream in(records);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    const auto head = dir_ / "head.jsonl", tail = dir_ / "tail.jsonl";
    std::ofstream h(head), t(tail);
    for (size_t i = 0; i + 1 < lines.size(); ++i) h << lines[i] << "\n";
    t << lines.back() << "\n";
    return {head.string(), tail.string()};
  }

  TempDir dir_;
};

struct ReadCase {
  const Oracle* oracle;
  const Layout* layout;
};

class OursReadByThem : public Interop, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(OursReadByThem, SameRecords) {
  const auto& [oracle, layout] = GetParam();
  SKIP_UNLESS_INSTALLED(*oracle);
  const auto table = dir_ / "ours.dbf";
  ASSERT_NO_FATAL_FAILURE(write_ours(*layout, table, interop(layout->records)));
  expect_same_records(reader(*oracle, *layout, table), interop(layout->records));
}

INSTANTIATE_TEST_SUITE_P(
    Readers, OursReadByThem,
    ::testing::Values(ReadCase{&kDbfread, &kVfp}, ReadCase{&kDbfread, &kDbase3},
                      ReadCase{&kPyDbf, &kVfp}, ReadCase{&kPyDbf, &kDbase3},
                      ReadCase{&kPerlXBase, &kVfp}, ReadCase{&kPerlXBase, &kDbase3}),
    [](const auto& info) {
      return std::string(info.param.oracle->name) + "_" + info.param.layout->name;
    });

class TheirsReadByUs : public Interop, public ::testing::WithParamInterface<const Layout*> {};

TEST_P(TheirsReadByUs, PythonDbfTables) {
  const Layout& l = *GetParam();
  SKIP_UNLESS_INSTALLED(kPyDbf);
  const auto table = dir_ / "theirs.dbf";
  auto r = run_program({kPython, interop("dbf_write.py"), interop(l.records), table.string(),
                        l.dbf_kind, "cp" + std::to_string(l.codepage), l.dbf_fields});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_same_records({ISMDB_EXE, "dump", table.string()}, interop(l.records));
  r = run_program({ISMDB_EXE, "check", table.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// python3-dbf leaves out the end-of-file byte and the memo flag of byte 28; records we add to
// such a table must still read in python3-dbf and in dbfread.
TEST_P(TheirsReadByUs, OurAppendsToPythonDbfTablesReadInBoth) {
  const Layout& l = *GetParam();
  SKIP_UNLESS_INSTALLED(kPyDbf);
  SKIP_UNLESS_INSTALLED(kDbfread);
  const auto table = dir_ / "theirs.dbf";
  const auto [head, tail] = split_last(interop(l.records));
  auto r = run_program({kPython, interop("dbf_write.py"), head, table.string(), l.dbf_kind,
                        "cp" + std::to_string(l.codepage), l.dbf_fields});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_program({ISMDB_EXE, "append", table.string()}, tail);
  ASSERT_EQ(r.status, 0) << r.err;
  expect_same_records(reader(kPyDbf, l, table), interop(l.records));
  expect_same_records(reader(kDbfread, l, table), interop(l.records));
}

INSTANTIATE_TEST_SUITE_P(Layouts, TheirsReadByUs, ::testing::Values(&kVfp, &kDbase3),
                         [](const auto& info) { return std::string(info.param->name); });

// DBD-XBase writes dBASE III with a DBT and leaves the code page mark at 0: the reader is told
// the page. A table we then add to must still read in DBD-XBase.
TEST_F(Interop, PerlXBaseTables) {
  SKIP_UNLESS_INSTALLED(kPerlXBase);
  const auto table = dir_ / "perl.dbf";
  const auto [head, tail] = split_last(interop(kDbase3.records));
  auto r = run_program({kPerl, interop("xbase_write.pl"), head, table.string(), "866", "KOD:C:10",
                        "NAME:C:40", "SUM:N:12:2", "DAT:D:8", "FLAG:L:1", "NOTE:M:10"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_same_records({ISMDB_EXE, "dump", "--codepage", "866", table.string()}, head);
  r = run_program({ISMDB_EXE, "check", table.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  // Appending goes through the engine with the same page.
  OpenOptions o;
  o.mode = OpenMode::Exclusive;
  o.codepage = 866;
  {
    auto t = testing::open_or_die(table, o);
    ASSERT_TRUE(t);
    ASSERT_OK(t->append_blank());
    ASSERT_OK(t->replace(t->field_index("KOD"), std::string("B2")));
    ASSERT_OK(t->replace(t->field_index("NAME"), std::string("Checklist")));
    ASSERT_OK(t->replace(t->field_index("SUM"), -0.75));
    ASSERT_OK(t->replace(t->field_index("DAT"), Date::from_ymd(1999, 12, 31)));
    ASSERT_OK(t->replace(t->field_index("FLAG"), false));
    ASSERT_OK(t->replace(t->field_index("NOTE"), std::string("короткая")));
    ASSERT_OK(t->close());
  }
  expect_same_records(reader(kPerlXBase, kDbase3, table), interop(kDbase3.records));
}

}  // namespace
}  // namespace xbase
