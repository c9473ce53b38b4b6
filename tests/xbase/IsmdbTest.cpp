// ismdb as administrators and scripts use it: dump and append round trip, check finding
// structural damage, and errors as a non-zero status with one line on standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TableTestUtil.h"

namespace xbase {
namespace {

using testing::run_program;
using testing::TempDir;

testing::ProgramResult ismdb(std::vector<std::string> args,
                             const std::filesystem::path& input = "/dev/null") {
  args.insert(args.begin(), ISMDB_EXE);
  return run_program(args, input);
}

void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Overwrites bytes of a file in place.
void patch(const std::filesystem::path& p, uint64_t offset, const std::string& bytes) {
  std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

void expect_one_line_error(const testing::ProgramResult& r) {
  EXPECT_NE(r.status, 0);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.rfind("ismdb: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

const std::vector<std::string> kFields{"KOD:C:4:binary", "NAME:C:30", "SUM:N:12:2",    "DAT:D",
                                       "STAMP:T",        "OK:L",      "CNT:I",         "PRICE:Y",
                                       "RATE:B",         "NOTE:M",    "DATA:M:binary", "OBJ:G",
                                       "OPT:N:5:null",   "VC:V:10"};

// Every kind of value the dump format has, nulls, a deleted record, generated codes with
// control bytes, and memos longer than a block.
const std::string kRecords =
    "{\"kod\":{\"base64\":\"DxAR/w==\"},\"name\":\"Судно «Ёж» №1\",\"sum\":-12.5,"
    "\"dat\":\"2024-02-29\",\"stamp\":\"2024-02-29T23:59:59\",\"ok\":true,\"cnt\":-2147483648,"
    "\"price\":922337203685.4775,\"rate\":1e-300,\"note\":\"строка 1\\r\\nstroka 2 \\\"quoted\\\" "
    "and a tab\\t, long enough to take more than one memo block of sixty-four bytes\","
    "\"data\":{\"base64\":\"AAEC/f7/\"},\"obj\":{\"base64\":\"0M8R4KGxGuE=\"},\"opt\":null,"
    "\"vc\":\"short\",\"_deleted\":false}\n"
    "{\"kod\":{\"base64\":\"QUJDRA==\"},\"name\":\"\",\"sum\":0,\"dat\":null,\"stamp\":null,"
    "\"ok\":false,\"cnt\":0,\"price\":0,\"rate\":0,\"note\":\"\",\"data\":{\"base64\":\"\"},"
    "\"obj\":{\"base64\":\"\"},\"opt\":12,\"vc\":\"exactly 10\",\"_deleted\":true}\n";

TEST(Ismdb, DumpAppendRoundTripKeepsEveryValue) {
  TempDir dir;
  std::vector<std::string> create{"create", (dir / "a.dbf").string()};
  create.insert(create.end(), kFields.begin(), kFields.end());
  ASSERT_EQ(ismdb(create).status, 0);
  write_text(dir / "in.jsonl", kRecords);
  auto r = ismdb({"append", (dir / "a.dbf").string()}, dir / "in.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;

  r = ismdb({"dump", (dir / "a.dbf").string(), "--deleted"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kRecords);
  // Without --deleted the deleted record is left out and there is no _deleted member.
  auto live = ismdb({"dump", (dir / "a.dbf").string()});
  EXPECT_EQ(live.out.find("\"_deleted\""), std::string::npos);
  EXPECT_EQ(std::count(live.out.begin(), live.out.end(), '\n'), 1);

  // The dump appended to a second table dumps the same again.
  create[1] = (dir / "b.dbf").string();
  ASSERT_EQ(ismdb(create).status, 0);
  write_text(dir / "dump.jsonl", r.out);
  ASSERT_EQ(ismdb({"append", (dir / "b.dbf").string()}, dir / "dump.jsonl").status, 0);
  EXPECT_EQ(ismdb({"dump", (dir / "b.dbf").string(), "--deleted"}).out, kRecords);
  EXPECT_EQ(ismdb({"check", (dir / "b.dbf").string()}).out, "ok\n");
}

TEST(Ismdb, AppendRefusingALineLeavesTheTableAsItWas) {
  TempDir dir;
  ASSERT_EQ(ismdb({"create", (dir / "a.dbf").string(), "KOD:C:4", "DAT:D"}).status, 0);
  write_text(dir / "in.jsonl", "{\"kod\":\"A\"}\n{\"kod\":\"B\",\"dat\":\"2024-13-01\"}\n");
  expect_one_line_error(ismdb({"append", (dir / "a.dbf").string()}, dir / "in.jsonl"));
  EXPECT_EQ(ismdb({"dump", (dir / "a.dbf").string(), "--deleted"}).out, "");
}

// append and pack keep the structural index current; a damaged index stops them before
// they write anything.
TEST(Ismdb, AppendAndPackKeepTheIndexCurrent) {
  TempDir dir;
  const std::string t = (dir / "a.dbf").string();
  ASSERT_EQ(ismdb({"create", t, "KOD:C:4", "N:N:5"}).status, 0);
  ASSERT_EQ(ismdb({"index", t, "kod", "kod"}).status, 0);
  ASSERT_EQ(ismdb({"index", t, "big", "n", "--for", "n>2"}).status, 0);
  write_text(dir / "in.jsonl",
             "{\"kod\":\"C\",\"n\":3}\n{\"kod\":\"A\",\"n\":1,\"_deleted\":true}\n"
             "{\"kod\":\"B\",\"n\":4}\n");
  auto r = ismdb({"append", t}, dir / "in.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  r = ismdb({"check", t});
  EXPECT_EQ(r.out, "ok\n") << r.err;
  EXPECT_EQ(ismdb({"keys", t, "kod"}).out, "[\"A   \",2]\n[\"B   \",3]\n[\"C   \",1]\n");

  ASSERT_EQ(ismdb({"pack", t}).status, 0);
  r = ismdb({"check", t});
  EXPECT_EQ(r.out, "ok\n") << r.err;
  EXPECT_EQ(ismdb({"keys", t, "kod"}).out, "[\"B   \",2]\n[\"C   \",1]\n");
  EXPECT_EQ(ismdb({"keys", t, "big"}).out, "[3,1]\n[4,2]\n");

  patch(dir / "a.cdx", 0, le32(7));  // the tag directory's root inside the header
  expect_one_line_error(ismdb({"append", t}, dir / "in.jsonl"));
  expect_one_line_error(ismdb({"pack", t}));
  const std::string rows = ismdb({"dump", t}).out;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2);
}

// Damaged index files: check and seek end with status 1 and a message, never a crash, also
// when the damage is in a page that a reload (another process's change) reads again.
TEST(Ismdb, DamagedIndexesAreErrorsNotCrashes) {
  struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path& cdx);
  };
  const Damage cases[] = {
      {"cut by 100 bytes",
       [](const std::filesystem::path& cdx) {
         std::filesystem::resize_file(cdx, std::filesystem::file_size(cdx) - 100);
       }},
      {"leaf linked to itself",
       [](const std::filesystem::path& cdx) {
         std::ifstream in(cdx, std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(in)), {});
         for (size_t at = 1024; at + 512 <= bytes.size(); at += 512) {
           if (bytes[at] == 2 && bytes[at + 1] == 0) {  // a leaf that is not the root
             patch(cdx, at + 8, le32(static_cast<uint32_t>(at)));
             return;
           }
         }
         ADD_FAILURE() << "no leaf page";
       }},
      {"root outside the file",
       [](const std::filesystem::path& cdx) { patch(cdx, 0, le32(1u << 30)); }},
  };
  for (const Damage& d : cases) {
    TempDir dir;
    const std::string t = (dir / "a.dbf").string();
    ASSERT_EQ(ismdb({"create", t, "KOD:C:8", "N:N:5"}).status, 0);
    std::string lines;
    for (int i = 0; i < 3000; ++i)
      lines += "{\"kod\":\"K" + std::to_string(i * 7919 % 3000) + "\",\"n\":1}\n";
    write_text(dir / "in.jsonl", lines);
    ASSERT_EQ(ismdb({"append", t}, dir / "in.jsonl").status, 0);
    ASSERT_EQ(ismdb({"index", t, "kod", "kod"}).status, 0);
    d.apply(dir / "a.cdx");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"check", t}, std::vector<std::string>{"seek", t, "kod", "K2999"},
          std::vector<std::string>{"keys", t, "kod"}}) {
      auto r = ismdb(args);
      // check finds the damage; the others may still read what is intact.
      if (args[0] == "check" || r.status != 0) {
        EXPECT_EQ(r.status, 1) << d.name << ": " << args[0] << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << d.name << ": " << args[0];
      }
    }
  }
}

class IsmdbCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(Table::create(path_, {{"KOD", FieldType::Character, 4}, {"NOTE", FieldType::Memo}}));
    OpenOptions o;
    o.mode = OpenMode::Exclusive;
    auto t = testing::open_or_die(path_, o);
    ASSERT_TRUE(t);
    for (const char* kod : {"A", "B", "C"}) {
      ASSERT_OK(t->append_blank());
      ASSERT_OK(t->replace(0, std::string(kod)));
      ASSERT_OK(t->replace(1, std::string(100, *kod)));
    }
    header_length_ = t->info().header_length;
    record_length_ = t->info().record_length;
    ASSERT_OK(t->close());
    EXPECT_EQ(ismdb({"check", path_.string()}).out, "ok\n");
  }

  // Runs check and expects it to fail with `problem` among the listed problems.
  void expect_problem(const std::string& problem, int count = 1) {
    auto r = ismdb({"check", path_.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(problem), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "ismdb: " + path_.string() + ": " + std::to_string(count) + " problem(s) found\n");
  }

  TempDir dir_;
  std::filesystem::path path_ = dir_ / "t.dbf";
  uint64_t header_length_ = 0, record_length_ = 0;
};

TEST_F(IsmdbCheck, FindsARecordCountBeyondTheFile) {
  patch(path_, 4, le32(5));
  expect_problem("header counts 5 records but the file holds 3");
}

TEST_F(IsmdbCheck, FindsAMemoPointerOutOfRange) {
  // NOTE of record 2 is the 4 bytes after the delete flag and KOD.
  patch(path_, header_length_ + record_length_ + 1 + 4, le32(99999));
  expect_problem("record 2 field NOTE: " + (dir_ / "t.fpt").string() +
                 ": memo block 99999 lies beyond the memo file");
}

// Damage that check used to miss, one case per row: a patch of the table or memo file and the
// problem check must list.
TEST_F(IsmdbCheck, FindsDamageInTheMemoFile) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* problem;
  };
  const std::vector<Case> cases{
      {"block of a garbage type",
       [this] {
         // Record 1's memo starts at the block its pointer names; its type is the first word.
         std::ifstream in(path_, std::ios::binary);
         std::string rec(record_length_, '\0');
         in.seekg(static_cast<std::streamoff>(header_length_));
         in.read(rec.data(), static_cast<std::streamsize>(rec.size()));
         const auto* p = reinterpret_cast<const uint8_t*>(rec.data() + 1 + 4);
         const uint32_t block = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
         patch(dir_ / "t.fpt", uint64_t{block} * 64, std::string("\0\0\0\x77", 4));
       },
       "has type 119"},
      {"next free block 0xFFFFFFFF", [this] { patch(dir_ / "t.fpt", 0, "\xFF\xFF\xFF\xFF"); },
       "next free block 4294967295"},
  };
  for (const Case& k : cases) {
    std::filesystem::remove(path_);
    std::filesystem::remove(dir_ / "t.fpt");
    SetUp();
    k.damage();
    expect_problem(k.problem);
  }
  // A memo file that cannot take another memo refuses the append before a record exists.
  write_text(dir_ / "in.jsonl", "{\"KOD\":\"D\",\"NOTE\":\"more\"}\n");
  auto r = ismdb({"append", path_.string()}, dir_ / "in.jsonl");
  expect_one_line_error(r);
  EXPECT_NE(r.err.find("nothing was appended"), std::string::npos) << r.err;
  auto t = testing::open_or_die(path_);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t->record_count(), 3u);
}

TEST(Ismdb, CheckFindsDecimalsWiderThanTheField) {
  TempDir dir;
  const std::string t = (dir / "n.dbf").string();
  ASSERT_EQ(ismdb({"create", t, "SUM:N:6:2"}).status, 0);
  patch(dir / "n.dbf", 32 + 17, std::string(1, '\x09'));  // decimals of the first field
  auto r = ismdb({"check", t});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("field SUM: 9 decimals do not fit its width 6"), std::string::npos)
      << r.out << r.err;
}

TEST_F(IsmdbCheck, FindsAMissingMemoFile) {
  std::filesystem::remove(dir_ / "t.fpt");
  expect_problem("memo file is missing");
}

// `ismdb --help` and the listing of `ismdb` alone name the same commands, and each command
// answers --help; arguments that look like options or like command names stay arguments.
TEST(Ismdb, HelpListsEveryCommandAndArgumentsStayArguments) {
  const auto listing = ismdb({});
  EXPECT_EQ(listing.status, 2);
  const auto help = ismdb({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  std::istringstream lines(listing.err);
  int listed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ismdb ", 0) != 0) continue;
    const std::string name = line.substr(8, line.find(' ', 8) - 8);
    ++listed;
    EXPECT_NE(help.out.find("  " + name + " "), std::string::npos) << name << "\n" << help.out;
    EXPECT_EQ(ismdb({name, "--help"}).status, 0) << name;
  }
  EXPECT_GE(listed, 11) << listing.err;

  TempDir dir;
  const std::string t = (dir / "a.dbf").string();
  ASSERT_EQ(ismdb({"create", t, "KOD:C:5", "N:N:6:1"}).status, 0);
  ASSERT_EQ(ismdb({"index", t, "info", "kod"}).status, 0);  // a tag named like a command
  ASSERT_EQ(ismdb({"index", t, "n", "n"}).status, 0);
  write_text(dir / "in.jsonl", "{\"kod\":\"dump\",\"n\":-2.5}\n");
  ASSERT_EQ(ismdb({"append", t}, dir / "in.jsonl").status, 0);
  EXPECT_EQ(ismdb({"seek", t, "info", "dump"}).out, "1\n");
  EXPECT_EQ(ismdb({"seek", t, "n", "-2.5"}).out, "1\n");
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // "$D" is replaced by the test directory
  const char* input;              // standard input, nullptr = none
  const char* message;            // part of the one-line message
};

class IsmdbErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(IsmdbErrors, OneLineAndNonZeroStatus) {
  TempDir dir;
  ASSERT_EQ(ismdb({"create", (dir / "t.dbf").string(), "KOD:C:4", "N:N:3"}).status, 0);
  write_text(dir / "short.dbf", std::string("\x30\x01\x02", 3));
  std::vector<std::string> args;
  for (auto a : GetParam().args) {
    if (auto at = a.find("$D"); at != std::string::npos) a.replace(at, 2, dir.path().string());
    args.push_back(a);
  }
  std::filesystem::path input = "/dev/null";
  if (GetParam().input) write_text(input = dir / "in.jsonl", GetParam().input);
  auto r = ismdb(args, input);
  expect_one_line_error(r);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsmdbErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", {"frobnicate"}, nullptr, "unknown command frobnicate"},
        ErrorCase{"MissingFile", {"dump", "$D/none.dbf"}, nullptr, "not found"},
        ErrorCase{
            "TruncatedTable", {"info", "$D/short.dbf"}, nullptr, "shorter than a table header"},
        ErrorCase{"CheckOfTruncatedTable", {"check", "$D/short.dbf"}, nullptr, "shorter"},
        ErrorCase{"BadFieldSpec", {"create", "$D/n.dbf", "KOD:X:4"}, nullptr, "KOD"},
        ErrorCase{"ExistingTarget", {"create", "$D/t.dbf", "KOD:C:4"}, nullptr, "t.dbf"},
        ErrorCase{"BadJson", {"append", "$D/t.dbf"}, "{\"kod\":\"A\"}\n{\"kod\":\n", "line 2"},
        ErrorCase{"UnknownField", {"append", "$D/t.dbf"}, "{\"nope\":1}\n", "no field nope"},
        ErrorCase{"ValueTooWide", {"append", "$D/t.dbf"}, "{\"n\":12345}\n", "line 1"},
        ErrorCase{"DumpUsage", {"dump"}, nullptr, "usage"},
        ErrorCase{"UnknownCodePage",
                  {"dump", "$D/t.dbf", "--codepage", "12"},
                  nullptr,
                  "unknown code page 12"},
        ErrorCase{"ExtraArgument", {"info", "$D/t.dbf", "x"}, nullptr, "usage: ismdb info FILE"},
        ErrorCase{"UnknownOption", {"pack", "$D/t.dbf", "--fast"}, nullptr, "--fast"},
        ErrorCase{
            "OptionWithoutValue", {"index", "$D/t.dbf", "k", "kod", "--for"}, nullptr, "--for"},
        ErrorCase{"CodePageNotANumber",
                  {"create", "$D/n.dbf", "KOD:C:4", "--codepage", "cyrillic"},
                  nullptr,
                  "cyrillic"},
        ErrorCase{"NotAnObject", {"append", "$D/t.dbf"}, "[1]\n", "line 1: expected an object"},
        ErrorCase{"NestedValue", {"append", "$D/t.dbf"}, "{\"kod\":{\"x\":1}}\n", "line 1"},
        ErrorCase{
            "BadBase64", {"append", "$D/t.dbf"}, "{\"kod\":{\"base64\":\"!!\"}}\n", "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xbase
