/*
 * Exercises the table engine through real files: field storage, number and date text, structure
 * checks, navigation, pack and zap, memo blocks and buffered appends. The usual path is to create
 * a table, append a blank record, replace its fields, close, then reopen and compare both decoded
 * values and raw field bytes. The codec tests need no file and compare the decoders with an
 * independent reference, namely printf, from_chars or the chrono calendar. Tests that write hold
 * an exclusive open, which must end before the same table is opened again.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "TableTestUtil.h"
#include "xbase/CodePage.h"
#include "xbase/DbfHeader.h"
#include "xbase/FieldCodec.h"

namespace xbase {
namespace {

using testing::must;
using testing::open_or_die;
using testing::TempDir;

// The round-trip test addresses these fields by position, so a new kind belongs at the end or its
// indexes and the header length must change too. The last two fields are nullable, which makes the
// engine add one hidden _NullFlags field.
std::vector<FieldSpec> all_kinds() {
  return {
      {"NAME", FieldType::Character, 20},
      {"AMOUNT", FieldType::Numeric, 10, 2},
      {"RATIO", FieldType::Float, 12, 4},
      {"BORN", FieldType::Date},
      {"SEEN", FieldType::DateTime},
      {"OK", FieldType::Logical},
      {"NOTE", FieldType::Memo},
      {"DOC", FieldType::General},
      {"CNT", FieldType::Integer},
      {"DBL", FieldType::Double, 0, 3},
      {"PRICE", FieldType::Currency},
      {"OPT", FieldType::Numeric, 5, 0, true},
      {"VTXT", FieldType::Varchar, 10, 0, true},
  };
}

TEST(Table, RoundTripsEveryKindThroughTheFiles) {
  TempDir dir;
  const auto path = dir / "kinds.dbf";
  ASSERT_OK(Table::create(path, all_kinds()));
  // The length is explicit because the text starts with a NUL; built from the pointer alone, the
  // string would be empty and the binary check would prove nothing.
  const std::string binary("\x00\x01\xFF\x1A\r\n", 6);
  {
    auto t = open_or_die(path, {.mode = OpenMode::Exclusive});
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->eof());
    ASSERT_OK(t->append_blank());
    ASSERT_OK(t->replace(0, std::string("Пётр Иванов")));
    ASSERT_OK(t->replace(1, -1234.5));
    ASSERT_OK(t->replace(2, 3.25));
    ASSERT_OK(t->replace(3, Date::from_ymd(2005, 2, 28)));
    // The time part is milliseconds since midnight: 58391000 is 16 h (57600 s) + 13 min (780 s) +
    // 11 s, read back below as 16:13:11.
    ASSERT_OK(t->replace(4, DateTime{Date::from_ymd(2003, 4, 4).jdn, 58391000}));
    ASSERT_OK(t->replace(5, true));
    ASSERT_OK(t->replace(6, std::string("длинный текст\r\nвторая строка")));
    ASSERT_OK(t->replace(7, Bytes{binary}));
    ASSERT_OK(t->replace(8, int64_t{-2147483647}));
    ASSERT_OK(t->replace(9, 1e-3));
    ASSERT_OK(t->replace(10, 12.3456));
    ASSERT_OK(t->replace(11, Null{}));
    ASSERT_OK(t->replace(12, std::string("abc")));
    ASSERT_OK(t->append_blank());  // a second, blank record
    ASSERT_OK(t->close());
  }
  // Opening a table that has records leaves it on the first one, so the checks below need no
  // top().
  auto t = open_or_die(path);
  ASSERT_TRUE(t);
  ASSERT_EQ(*t->record_count(), 2u);
  EXPECT_EQ(t->info().version, 0x30);
  EXPECT_EQ(t->info().codepage, 1251);
  // 296 is the 32-byte file header, one terminator byte and the 263 bytes that version 0x30
  // reserves after the field descriptors; with 14 descriptors of 32 bytes the total is 744.
  EXPECT_EQ(t->info().header_length, 296 + 32 * 14);  // 13 fields + _NullFlags
  EXPECT_EQ(*t->get_string(0), "Пётр Иванов         ");
  // Raw bytes show the stored form: eight characters right-aligned in a width of 10, with both
  // decimals written out.
  EXPECT_EQ(t->field_bytes(1), "  -1234.50");
  EXPECT_DOUBLE_EQ(*t->get_number(2), 3.25);
  EXPECT_EQ(t->get_date(3)->iso(), "2005-02-28");
  EXPECT_EQ(t->get_datetime(4)->iso(), "2003-04-04T16:13:11");
  EXPECT_TRUE(*t->get_logical(5));
  EXPECT_EQ(*t->get_string(6), "длинный текст\r\nвторая строка");
  EXPECT_EQ(std::get<Bytes>(*t->get(7)).data, binary);
  EXPECT_EQ(std::get<int64_t>(*t->get(8)), -2147483647);
  EXPECT_DOUBLE_EQ(*t->get_number(9), 1e-3);
  EXPECT_DOUBLE_EQ(*t->get_number(10), 12.3456);
  EXPECT_TRUE(t->is_null(11));
  EXPECT_TRUE(std::holds_alternative<Null>(*t->get(11)));
  EXPECT_EQ(*t->get_string(12), "abc");
  EXPECT_FALSE(t->is_null(12));
  // The buffer form gives the same text for every kind it serves, overwriting what was there.
  std::string buffer(300, '#');
  // Fixed-width, memo and varchar text have different lengths, so leftovers of a longer earlier
  // value would show as a mismatch.
  for (int i : {0, 6, 12}) {
    ASSERT_OK(t->get_string(i, buffer));
    EXPECT_EQ(buffer, *t->get_string(i));
  }
  // The blank record shows the defaults: an empty date, false, an empty memo and zero.
  ASSERT_OK(t->skip());
  EXPECT_EQ(t->recno(), 2u);
  EXPECT_TRUE(t->get_date(3)->empty());
  EXPECT_FALSE(*t->get_logical(5));
  EXPECT_EQ(*t->get_string(6), "");
  EXPECT_DOUBLE_EQ(*t->get_number(1), 0);
  ASSERT_OK(t->skip());
  EXPECT_TRUE(t->eof());
  // At end of file the record number is one past the last record, here 2 + 1.
  EXPECT_EQ(t->recno(), 3u);
}

// Covers the older layout: memos go to a .dbt file, the field holds a 10-character block
// reference, and the header ends right after the descriptors, 32 + 64 + 1 = 97 bytes. The
// 1500-character memo is longer than one 512-byte block, so reading must continue across blocks.
TEST(Table, DbaseThreeLayoutWritesDbtMemos) {
  TempDir dir;
  const auto path = dir / "old.dbf";
  ASSERT_OK(Table::create(path, {{"NAME", FieldType::Character, 10}, {"TXT", FieldType::Memo}},
                          {.codepage_mark = 0x65, .dbase3 = true}));
  EXPECT_TRUE(std::filesystem::exists(dir / "old.dbt"));
  {
    auto t = open_or_die(path, {.mode = OpenMode::Exclusive});
    ASSERT_OK(t->append_blank());
    ASSERT_OK(t->replace(0, std::string("Ёж")));
    ASSERT_OK(t->replace(1, std::string(1500, 'x')));
  }
  auto t = open_or_die(path);
  EXPECT_EQ(t->info().version, 0x83);
  EXPECT_EQ(t->info().header_length, 32 + 2 * 32 + 1);
  EXPECT_EQ(t->info().codepage, 866);
  EXPECT_EQ(t->fields()[1].width, 10);
  EXPECT_EQ(*t->get_string(0), "Ёж        ");
  EXPECT_EQ(static_cast<uint8_t>(t->field_bytes(0)[0]), 0xF0);  // Ё in cp866
  EXPECT_EQ(*t->get_string(1), std::string(1500, 'x'));
}

// N fields hold what printf's %*.*f writes (halves of the binary value rounded to even, a
// negative value that rounds to zero keeps its sign); values that do not fit are refused.
TEST(NumericText, IsWhatPrintfWrites) {
  struct Case {
    double v;
    int width, decimals;
  };
  // Ties and exact fits are the point here. 0.125 gives 0.12 but 0.375 gives 0.38; 99999.5 rounds
  // to 100000, six characters for a width of 5, and is refused; 0.1 with 18 decimals fills all 20.
  const Case cases[] = {{0.125, 6, 2},
                        {0.375, 6, 2},
                        {2.5, 3, 0},
                        {-0.4, 4, 0},
                        {-0.004, 6, 2},
                        {-0.0, 5, 1},
                        {123.456, 10, 2},
                        {1e15, 20, 3},
                        {99999.5, 5, 0},
                        {-12.34, 6, 2},
                        {1e300, 20, 2},
                        {0.1, 20, 18},
                        {4503599627370497.0, 20, 0},
                        {7, 1, 0},
                        {-7, 1, 0}};
  for (const Case& c : cases) {
    // Must hold the longest unrestricted result: 1e300 with two decimals takes 304 characters.
    char buf[400];
    // printf treats the width as a minimum, so a value that does not fit yields n greater than the
    // width, which is the sign that format_numeric must refuse it.
    const int n = std::snprintf(buf, sizeof buf, "%*.*f", c.width, c.decimals, c.v);
    const std::string expected(buf, static_cast<size_t>(n));
    const auto got = format_numeric(c.v, c.width, c.decimals);
    if (n > c.width) {
      EXPECT_FALSE(got) << c.v;
    } else {
      ASSERT_TRUE(got) << c.v;
      EXPECT_EQ(*got, expected) << c.v;
    }
  }
}

// How N and F text was read before the digits were taken in directly: trim blanks and NULs, drop
// a '+', read a comma as the point, from_chars; a lone "." or "-" is zero. Reading must give
// the same double, bit for bit, or fail where this fails.
std::optional<double> numeric_text_by_from_chars(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  if (s.empty()) return 0.0;
  // from_chars does not accept a leading plus. Only one is dropped, so "+-5" reads as -5 while
  // "-+5" fails.
  if (s.front() == '+') s.remove_prefix(1);
  std::string t(s);
  for (char& c : t)
    if (c == ',') c = '.';
  double v = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be consumed: "1.2.3" stops after 1.2 and is refused.
  if (ec == std::errc() && ptr == t.data() + t.size()) return v;
  // The comma has already become a point, so "," is zero as well; a lone "+" has become empty by
  // now and fails.
  if (t == "." || t == "-") return 0.0;
  return std::nullopt;
}

// Compares decode_numeric_text with the reference for one text, in success as well as in value.
void expect_read_as_from_chars(std::string_view text) {
  const FieldDescriptor f{.name = "N", .type = FieldType::Numeric, .width = 20};
  const auto want = numeric_text_by_from_chars(text);
  const auto got = decode_numeric_text(f, text);
  ASSERT_EQ(got.ok(), want.has_value()) << '"' << text << '"';
  // Both sides refused the text, so there is no value to dereference.
  if (!want) return;
  // Comparing bytes tells -0.0 from 0.0 and lets equal NaNs match, neither of which == would do.
  EXPECT_EQ(std::memcmp(&*got, &*want, sizeof(double)), 0)
      << '"' << text << "\" read as " << *got << ", from_chars gives " << *want;
}

TEST(NumericText, ReadsTheDoubleFromCharsReads) {
  // Besides malformed text, the list probes the limits of exact arithmetic. 9007199254740993 is
  // 2^53 + 1, which no double holds, so it must read as 9007199254740992; 18446744073709551616 is
  // 2^64, one more than an unsigned 64-bit integer can hold.
  const char* const cases[] = {
      "", "      ", "0", "-0", "-0.00", "    123.45", "123.45  ", "+5", "+-5", "--5", "-+5",
      "5.", ".5", "-.5", ".", "-", "..", "1.2.3", "12-", "1e5", "1E-3", "12,50", "1 2", "- 1",
      "0.1", "0.3", "2.675", "1.7976931348623157",
      "9007199254740992", "9007199254740993", "-9007199254740993", "900719925474099.3",
      "9007199254740.9931", "1234567890123456789", "123456789012345678.9",
      "0.0000000000000000001", "0.00000000000000000001", "99999999999999999999",
      "0000000000000000000001", "18446744073709551616", "inf", "nan", "0x10", "1_0", "١٢"};
  for (const char* c : cases) expect_read_as_from_chars(c);
  // An explicit length keeps the NULs in the view; those at the ends are trimmed like blanks,
  // leaving 12.5.
  expect_read_as_from_chars(std::string_view("\0\0 12.5\0", 9));
  // A NUL between digits is not trimmed, so this text must be refused. The literal is split
  // because "\05" would be a single octal escape.
  expect_read_as_from_chars(std::string_view("12\0" "5", 4));

  // What the writers store, every width and number of decimals, and random digit strings.
  std::mt19937_64 rng(20240229);
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(rng() % 10);
    const double scale = std::pow(10.0, static_cast<double>(rng() % 16));
    const double v = (static_cast<double>(rng() % 2000001) - 1000000.0) / 1000.0 * scale;
    // Values too wide for 20 characters are refused by the writer and skipped.
    if (auto text = format_numeric(v, 20, decimals)) expect_read_as_from_chars(*text);
    // Half the time the point falls somewhere from 0 to n; otherwise n + 1 puts it beyond the
    // loop, giving a text without a point.
    const size_t n = 1 + rng() % 20, point = rng() % 2 ? rng() % (n + 1) : n + 1;
    std::string digits = rng() % 3 == 0 ? "-" : "";
    // Runs one step past the last digit so that a trailing point, as in "12.", can occur.
    for (size_t k = 0; k <= n; ++k) {
      if (k == point) digits += '.';
      if (k < n) digits += static_cast<char>('0' + rng() % 10);
    }
    expect_read_as_from_chars(digits);
  }
}

// D text: every day of years 1..9999 reads back as the day it was written from, and the
// calendar decides which eight digits are a date; blanks and zeros are the empty date.
TEST(DateText, ReadsEveryDayAndRefusesTheRest) {
  const FieldDescriptor f{.name = "D", .type = FieldType::Date, .width = 8};
  const int32_t first = Date::from_ymd(1, 1, 1).jdn, last = Date::from_ymd(9999, 12, 31).jdn;
  // Walks about 3.65 million days; the assertions stop at the first mismatch instead of reporting
  // each later one.
  for (int32_t jdn = first; jdn <= last; ++jdn) {
    const auto got = decode_date(f, Date{jdn}.dtos());
    ASSERT_TRUE(got.ok()) << Date{jdn}.dtos();
    ASSERT_EQ(got->jdn, jdn) << Date{jdn}.dtos();
  }
  // 2440588 is the day number of 1970-01-01.
  for (int y : {1, 1900, 2000, 2023, 2024, 9999})
    for (int m = 0; m <= 13; ++m)
      for (int d = 0; d <= 32; ++d) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
        // Chrono is the independent judge of validity: 29 February is accepted in 2000 and 2024
        // but refused in 1900 and 2023, as are months 0 and 13 and days 0 and 32.
        const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m),
                                              std::chrono::day(d)};
        const auto got = decode_date(f, text);
        ASSERT_EQ(got.ok(), ymd.ok()) << text;
        if (!ymd.ok()) continue;
        // sys_days counts from 1970-01-01, so adding that day's number gives the scale of jdn.
        EXPECT_EQ(got->jdn, std::chrono::sys_days(ymd).time_since_epoch().count() + 2440588)
            << text;
      }
  EXPECT_EQ(decode_date(f, "        ")->jdn, 0);
  EXPECT_EQ(decode_date(f, "00000000")->jdn, 0);
  // Wrong lengths, separators, inner blanks and non-digits are refused. "00000101" is refused too:
  // zeros mean the empty date only when all eight are zero.
  for (const char* bad : {"0000010a", "2024 101", "2024-1-1", "20241:01", "2024/101", "       1",
                          "00000101", "2024010", "202401011", "\xB2" "0240101"})
    EXPECT_FALSE(decode_date(f, bad).ok()) << bad;
}

TEST(Table, RejectsBadStructures) {
  TempDir dir;
  struct Case {
    std::vector<FieldSpec> fields;
    CreateOptions options;
  };
  // In order: no fields, a zero width, widths beyond the Character and Numeric limits, a
  // 12-character name, names differing only in case, a blank in a name, then a type and a nullable
  // flag that the dBASE III layout cannot hold.
  const Case cases[] = {
      {{}, {}},
      {{{"A", FieldType::Character, 0}}, {}},
      {{{"A", FieldType::Character, 255}}, {}},
      {{{"A", FieldType::Numeric, 21}}, {}},
      {{{"TOOLONGNAME1", FieldType::Logical}}, {}},
      {{{"A", FieldType::Logical}, {"a", FieldType::Date}}, {}},
      {{{"A B", FieldType::Logical}}, {}},
      {{{"A", FieldType::Integer}}, {.dbase3 = true}},
      {{{"A", FieldType::Logical, 0, 0, true}}, {.dbase3 = true}},
  };
  for (const auto& c : cases) {
    auto st = Table::create(dir / "bad.dbf", c.fields, c.options);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().kind, ErrorKind::Invalid) << st.error().message;
  }
  ASSERT_OK(Table::create(dir / "x.dbf", {{"A", FieldType::Logical}}));
  // Creating over an existing table is refused, not treated as a replacement.
  auto again = Table::create(dir / "x.dbf", {{"A", FieldType::Logical}});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind, ErrorKind::Exists);
}

TEST(Table, ValueErrorsLeaveTheRecordUnchanged) {
  TempDir dir;
  ASSERT_OK(Table::create(dir / "t.dbf", {{"N", FieldType::Numeric, 4, 1},
                                          {"C", FieldType::Character, 3},
                                          {"I", FieldType::Integer}}));
  auto t = open_or_die(dir / "t.dbf", {.mode = OpenMode::Exclusive});
  ASSERT_OK(t->append_blank());
  ASSERT_OK(t->replace(0, 12.5));
  EXPECT_FALSE(t->replace(0, 123.5).ok());  // needs 5 characters
  EXPECT_FALSE(t->replace(0, std::string("x")).ok());
  EXPECT_FALSE(t->replace(1, std::string("漢")).ok());  // not in code page 1251
  // 2^32 is outside the range of a 32-bit integer field.
  EXPECT_FALSE(t->replace(2, 4294967296.0).ok());
  // Still the bytes of the last successful replace, so the refused values changed nothing.
  EXPECT_EQ(t->field_bytes(0), "12.5");
  ASSERT_OK(t->replace(1, std::string("abcdef")));  // cut to the width, like the xBase languages
  EXPECT_EQ(t->field_bytes(1), "abc");
}

// Six records whose N equals their record number, with 1, 4 and 6 deleted, so 2, 3 and 5 are
// visible by default. The values returned by scan() therefore name the records visited. table_ is
// declared after dir_ and so is destroyed first, closing the files before their directory is
// removed.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK(Table::create(dir_ / "nav.dbf", {{"N", FieldType::Numeric, 3}}));
    table_ = open_or_die(dir_ / "nav.dbf", {.mode = OpenMode::Exclusive});
    for (int i = 1; i <= 6; ++i) {
      ASSERT_OK(table_->append_blank());
      ASSERT_OK(table_->replace(0, static_cast<double>(i)));
      if (i == 1 || i == 4 || i == 6) ASSERT_OK(table_->set_deleted(true));
    }
  }
  // Walks from top() to eof under the current filter and deleted setting, and leaves the table at
  // eof. It uses EXPECT_OK because the ASSERT form cannot return from a function with a result.
  std::vector<int> scan() {
    std::vector<int> seen;
    EXPECT_OK(table_->top());
    while (!table_->eof()) {
      seen.push_back(static_cast<int>(*table_->get_number(0)));
      EXPECT_OK(table_->skip());
    }
    return seen;
  }
  TempDir dir_;
  std::unique_ptr<Table> table_;
};

TEST_F(Navigation, HidesDeletedRecordsUnlessShown) {
  EXPECT_EQ(scan(), (std::vector<int>{2, 3, 5}));
  table_->show_deleted(true);
  EXPECT_EQ(scan(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Navigation, FilterAndBoundaries) {
  // The filter works together with the hiding of deleted records: it drops 3 from the visible 2, 3
  // and 5.
  table_->set_filter([](Table& t) { return *t.get_number(0) != 3; });
  EXPECT_EQ(scan(), (std::vector<int>{2, 5}));
  ASSERT_OK(table_->bottom());
  EXPECT_EQ(table_->recno(), 5u);
  ASSERT_OK(table_->skip(-1));
  EXPECT_EQ(table_->recno(), 2u);
  ASSERT_OK(table_->skip(-1));  // before the first: bof, still on the first visible record
  EXPECT_TRUE(table_->bof());
  EXPECT_EQ(table_->recno(), 2u);
  ASSERT_OK(table_->skip(5));
  EXPECT_TRUE(table_->eof());
  // Eof is counted from the physical six records, not from the last visible one; stepping back
  // from there lands on 5 because 6 is deleted.
  EXPECT_EQ(table_->recno(), 7u);
  ASSERT_OK(table_->skip(-1));
  EXPECT_EQ(table_->recno(), 5u);
  ASSERT_OK(table_->go(4));  // go reaches deleted records
  EXPECT_TRUE(table_->deleted());
  EXPECT_EQ(table_->go(8).error().kind, ErrorKind::NotFound);
  // With no visible record, top() succeeds and both ends are reported at once.
  table_->set_filter([](Table&) { return false; });
  ASSERT_OK(table_->top());
  EXPECT_TRUE(table_->eof());
  EXPECT_TRUE(table_->bof());
}

TEST_F(Navigation, PackRemovesDeletedAndRecallKeeps) {
  ASSERT_OK(table_->go(4));
  // Recalling record 4 leaves only 1 and 6 to be removed by pack().
  ASSERT_OK(table_->set_deleted(false));
  ASSERT_OK(table_->pack());
  EXPECT_EQ(*table_->record_count(), 4u);
  // Deleted records are shown so that any that survived the pack would turn up in the scan.
  table_->show_deleted(true);
  EXPECT_EQ(scan(), (std::vector<int>{2, 3, 4, 5}));
  ASSERT_OK(table_->zap());
  EXPECT_EQ(*table_->record_count(), 0u);
  EXPECT_TRUE(table_->eof());
  // Ends the exclusive open so that the file can be opened again and the zap checked on disk.
  table_.reset();
  auto t = open_or_die(dir_ / "nav.dbf");
  EXPECT_EQ(*t->record_count(), 0u);
}

TEST(Table, PackAndZapNeedAnExclusiveOpen) {
  TempDir dir;
  ASSERT_OK(Table::create(dir / "t.dbf", {{"A", FieldType::Logical}}));
  auto t = open_or_die(dir / "t.dbf");
  EXPECT_EQ(t->pack().error().kind, ErrorKind::Invalid);
  EXPECT_EQ(t->zap().error().kind, ErrorKind::Invalid);
}

TEST(Memo, ReplacedMemoReusesOrMovesBlocksAndPackCompacts) {
  TempDir dir;
  const auto path = dir / "m.dbf";
  ASSERT_OK(Table::create(path, {{"ID", FieldType::Numeric, 3}, {"TXT", FieldType::Memo}}));
  auto t = open_or_die(path, {.mode = OpenMode::Exclusive});
  // Reads the memo's block number from the current record's raw field bytes, a little-endian
  // 32-bit value, so each call sees the latest replace.
  auto block = [&] { return xbase::get_le32(t->field_bytes(1).data()); };
  ASSERT_OK(t->append_blank());
  // The 8-byte block header counts too: 108 bytes need two blocks, 118 still fit in 128, and 308
  // need five.
  ASSERT_OK(t->replace(1, std::string(100, 'a')));  // 2 blocks of 64
  const uint32_t first = block();
  EXPECT_EQ(first, 8u);                             // the first block after the 512-byte header
  ASSERT_OK(t->replace(1, std::string(110, 'b')));  // still fits its 2 blocks
  EXPECT_EQ(block(), first);
  ASSERT_OK(t->replace(1, std::string(300, 'c')));  // does not fit: new blocks
  EXPECT_GT(block(), first);
  EXPECT_EQ(*t->get_string(1), std::string(300, 'c'));
  ASSERT_OK(t->append_blank());
  ASSERT_OK(t->replace(1, std::string("second")));
  // Pending writes must reach the memo file before its size is taken for the comparison.
  ASSERT_OK(t->flush());
  const auto before = std::filesystem::file_size(dir / "m.fpt");
  // No record is deleted here; the file shrinks because pack() drops the two blocks abandoned when
  // the 300-character memo moved.
  ASSERT_OK(t->pack());
  EXPECT_LT(std::filesystem::file_size(dir / "m.fpt"), before);
  ASSERT_OK(t->top());
  EXPECT_EQ(*t->get_string(1), std::string(300, 'c'));
  ASSERT_OK(t->skip());
  EXPECT_EQ(*t->get_string(1), "second");
  ASSERT_OK(t->replace(1, std::string()));
  // An empty memo is stored as block number 0, with no block of its own.
  EXPECT_EQ(block(), 0u);
}

TEST(Table, AppendBufferKeepsOrderAcrossManyRecords) {
  TempDir dir;
  ASSERT_OK(Table::create(dir / "big.dbf",
                          {{"N", FieldType::Integer}, {"C", FieldType::Character, 200}}));
  constexpr int kCount = 5000;  // several append buffers
  {
    auto t = open_or_die(dir / "big.dbf", {.mode = OpenMode::Exclusive});
    for (int i = 1; i <= kCount; ++i) {
      ASSERT_OK(t->append_blank());
      ASSERT_OK(t->replace(0, int64_t{i}));
      if (i == 10) {  // move back into written records in the middle of the appends
        // The next append_blank() must still add at the end, although the current record is now 3.
        ASSERT_OK(t->go(3));
        EXPECT_EQ(std::get<int64_t>(*t->get(0)), 3);
      }
    }
  }
  auto t = open_or_die(dir / "big.dbf");
  ASSERT_EQ(*t->record_count(), static_cast<uint32_t>(kCount));
  int expected = 1;
  // The loop header cannot hold an ASSERT statement, so must() reports failures of top() and
  // skip().
  for (must(t->top()); !t->eof(); must(t->skip()))
    ASSERT_EQ(std::get<int64_t>(*t->get(0)), expected++);
  EXPECT_EQ(expected, kCount + 1);
  // A record is 205 bytes, the deleted flag plus 4 and 200; one end-of-file byte follows the last
  // record. A lost or doubled buffer would change the size.
  EXPECT_EQ(std::filesystem::file_size(dir / "big.dbf"),
            t->info().header_length + 205ull * kCount + 1);
}

}  // namespace
}  // namespace xbase
