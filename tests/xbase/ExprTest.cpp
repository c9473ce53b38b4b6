// Key and filter expressions against hand-made records: the catalogue's expressions, the
// functions users type, compile errors, and the sortable key bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "xbase/Expr.h"

namespace xbase {
namespace {

// PRJ_KOD C4, PRJ_PARENT C10, PRJ_NUMB N4, DOC_DATE D, VAL_ENGNAM C10, AMOUNT N10.2, FLAG L,
// NUM_I I, STAMP T.
std::vector<FieldLayout> layout() {
  // Offsets count from 1 because byte 0 of a record is the deletion mark. Each field starts where
  // the one before ends, so STAMP at 52 with 8 bytes closes the record at 60, the size Record
  // allocates. Two names are in mixed case, and the expressions spell them in other ways, so
  // lookup has to ignore case.
  return {{"PRJ_KOD", 'C', 1, 4, 0},   {"PRJ_parent", 'C', 5, 10, 0},  {"PRJ_NUMB", 'N', 15, 4, 0},
          {"DOC_DATE", 'D', 19, 8, 0}, {"val_engnam", 'C', 27, 10, 0}, {"AMOUNT", 'N', 37, 10, 2},
          {"FLAG", 'L', 47, 1, 0},     {"NUM_I", 'I', 48, 4, 0},       {"STAMP", 'T', 52, 8, 0}};
}

// Builds raw record bytes by offset. The blank fill also covers byte 0, which makes the record a
// live one for DELETED(). The setters return the record so that calls can be chained.
struct Record {
  std::string bytes = std::string(60, ' ');
  Record& set(uint32_t off, std::string_view v) {
    // Replaces exactly as many bytes as it writes, so later fields stay in place. The value must
    // end within the 60 bytes, or the string would grow.
    bytes.replace(off, v.size(), v);
    return *this;
  }
  Record& set_int(uint32_t off, int32_t v) {
    // Copied in the host's byte order; memcpy is used because the offset need not be aligned for
    // an int32_t.
    std::memcpy(bytes.data() + off, &v, 4);
    return *this;
  }
  // Hands over a pointer into bytes. Calls such as sample().view() stay within one full
  // expression, so the temporary record lives until the evaluation is done. The default number 7
  // is what the RECNO() filter case expects.
  RecordView view(uint32_t recno = 7) const {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), recno};
  }
};

Record sample() {
  Record r;
  // The underscore in "12_" stops VAL(), which must give 12 rather than fail.
  r.set(1, "AB12").set(5, "12_       ").set(15, "   3").set(19, "20050314").set(27, "Oil       ");
  r.set(37, "   -12.50 ").set(47, "T").set_int(48, -5);
  int32_t jd = 2453444;  // 2005-03-14
  int32_t ms = 3600000;  // 01:00
  // A T field is two 4-byte integers, the Julian day first and then the milliseconds since
  // midnight, here 60 * 60 * 1000.
  std::memcpy(r.bytes.data() + 52, &jd, 4);
  std::memcpy(r.bytes.data() + 56, &ms, 4);
  return r;
}

std::string text_of(const std::string& expr, const Record& r) {
  auto fields = layout();
  auto e = Expr::compile(expr, fields);
  // EXPECT is used since ASSERT needs a function returning void. The early return below keeps a
  // failed compile from being evaluated, and its marker makes the caller's comparison fail too.
  EXPECT_TRUE(e.ok()) << expr << ": " << (e.ok() ? "" : e.error().message);
  if (!e.ok()) return "<error>";
  EXPECT_EQ(e->type(), ExprType::Character) << expr;
  return e->eval(r.view()).str;
}

struct TextCase {
  const char* expr;
  const char* want;
};

class ExprText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExprText, EvaluatesToText) {
  EXPECT_EQ(text_of(GetParam().expr, sample()), GetParam().want) << GetParam().expr;
}

// STR() defaults to width 10 without decimals and rounds halves away from zero: -12.50 gives -13
// and 2.5 gives 3. A number too wide becomes asterisks, but decimals are given up first: 1.25 in
// width 3 has room for one decimal, hence 1.3. The minus operator moves trailing blanks to the
// end, so "Oil" and "x" are followed by seven blanks. March 14 plus 20 days is April 3. The alias
// before the arrow does not affect which field is read.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ExprText,
    ::testing::Values(
        TextCase{"prj_kod+STR(VAL(PRJ_parent),10,0)+STR(PRJ_numb,4,0)", "AB12        12   3"},
        TextCase{"STR(VAL(prj_parent),10,0)+DTOS(doc_date)", "        1220050314"},
        TextCase{"DTOS(doc_date)+val_engnam", "20050314Oil       "},
        TextCase{"prj_kod+str(prj_numb,3,0)", "AB12  3"}, TextCase{"STR(amount,8,2)", "  -12.50"},
        TextCase{"STR(amount)", "       -13"}, TextCase{"STR(2.5,3,0)", "  3"},
        TextCase{"STR(12345,3)", "***"}, TextCase{"STR(1.25,3,2)", "1.3"},
        TextCase{"UPPER(val_engnam)", "OIL       "}, TextCase{"LOWER(prj_kod)", "ab12"},
        TextCase{"ALLTRIM(val_engnam)+\"|\"", "Oil|"}, TextCase{"val_engnam-'x'", "Oilx       "},
        TextCase{"LEFT(prj_kod,2)", "AB"}, TextCase{"RIGHT(prj_kod,2)", "12"},
        TextCase{"SUBSTR(prj_kod,2,2)", "B1"}, TextCase{"SUBS(prj_kod,3)", "12"},
        TextCase{"PADL(ALLT(val_engnam),5)", "  Oil"}, TextCase{"IIF(flag,'y','n')", "y"},
        TextCase{"DTOS(stamp)", "20050314"}, TextCase{"DTOS(doc_date+20)", "20050403"},
        TextCase{"alias->prj_kod", "AB12"}, TextCase{"[x]+'y'+\"z\"", "xyz"}));

// Upper case follows the table's code page (1251 here), Cyrillic letters and Ё included.
TEST(Expr, UpperUsesTheCodePage) {
  Record r;
  r.set(27, "\xE0\xFF\xB8q      ");  // а я ё q in cp1251
  auto fields = layout();
  // The last argument is the table's code page mark, C9 for 1251 and 65 for 866. The plain q
  // checks that ASCII letters are raised by the same call.
  auto e = Expr::compile("UPPER(val_engnam)", fields, 0xC9);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e->eval(r.view()).str, "\xC0\xDF\xA8Q      ");
  auto e866 = Expr::compile("UPPER(val_engnam)", fields, 0x65);
  ASSERT_TRUE(e866.ok());
  Record d;
  // The same three letters have different bytes in 866, so using the 1251 table here would give a
  // different result.
  d.set(27, "\xA0\xEF\xF1       ");  // а я ё in cp866
  EXPECT_EQ(e866->eval(d.view()).str, "\x80\x9F\xF0       ");
}

struct LogicCase {
  const char* expr;
  bool want;
};

class ExprLogic : public ::testing::TestWithParam<LogicCase> {};

TEST_P(ExprLogic, Filters) {
  auto fields = layout();
  auto e = Expr::compile(GetParam().expr, fields);
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // compiled expression.
  ASSERT_TRUE(e.ok()) << e.error().message;
  EXPECT_EQ(e->type(), ExprType::Logical);
  EXPECT_EQ(e->test(sample().view()), GetParam().want) << GetParam().expr;
}

// A single = compares only as far as the right-hand text reaches, so AB12 = 'AB' holds, while ==
// also wants the lengths to agree. The empty date {} sorts before any real one. BETWEEN() includes
// its upper bound, as 3 lies within 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Filters, ExprLogic,
    ::testing::Values(LogicCase{"!EMPTY(val_engnam)", true}, LogicCase{"EMPTY(prj_parent)", false},
                      LogicCase{".NOT.DELETED()", true}, LogicCase{"prj_kod = 'AB'", true},
                      LogicCase{"prj_kod == 'AB'", false}, LogicCase{"prj_kod == 'AB12'", true},
                      LogicCase{"prj_kod <> 'AB12'", false},
                      LogicCase{"prj_numb > 2 .AND. amount < 0", true},
                      LogicCase{"prj_numb > 5 .or. flag", true}, LogicCase{"'B1' $ prj_kod", true},
                      LogicCase{"TRIM(UPPER(val_engnam))==\"OIL\"", true},
                      LogicCase{"doc_date > {}", true}, LogicCase{"BETWEEN(prj_numb, 1, 3)", true},
                      LogicCase{"num_i = -5 .and. RECNO() = 7", true}, LogicCase{"!flag", false},
                      LogicCase{"YEAR(doc_date) = 2005 .AND. MONTH(doc_date) = 3", true}));

struct ErrorCase {
  const char* expr;
  const char* message_part;
};

class ExprError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExprError, IsAClearCompileError) {
  auto fields = layout();
  auto e = Expr::compile(GetParam().expr, fields);
  ASSERT_FALSE(e.ok()) << GetParam().expr;
  EXPECT_EQ(e.error().kind, ErrorKind::Invalid);
  // Only part of the message is looked for, so the wording around it may change without breaking
  // the cases.
  EXPECT_NE(e.error().message.find(GetParam().message_part), std::string::npos)
      << e.error().message;
}

// Names are reported in upper case however they were typed. An empty expression and a dangling +
// fail alike, since both end where an operand is due.
INSTANTIATE_TEST_SUITE_P(
    Errors, ExprError,
    ::testing::Values(ErrorCase{"nosuch+prj_kod", "unknown field NOSUCH"},
                      ErrorCase{"FOO(prj_kod)", "unknown function FOO()"},
                      ErrorCase{"STR(prj_kod,10)", "wrong argument type to STR()"},
                      ErrorCase{"STR(1,2,3,4)", "too many arguments"},
                      ErrorCase{"DTOS()", "wrong number of arguments to DTOS()"},
                      ErrorCase{"prj_kod + prj_numb", "type mismatch"},
                      ErrorCase{"prj_kod +", "unexpected end"}, ErrorCase{"(prj_kod", "missing )"},
                      ErrorCase{"'abc", "unterminated string"},
                      ErrorCase{"prj_kod prj_kod", "unexpected text"},
                      ErrorCase{"", "unexpected end"}));

TEST(Expr, DeepNestingIsRefusedNotACrash) {
  // The brackets balance around a valid number, so depth is the only ground for refusal. A
  // recursive parser without a limit could exhaust the stack here.
  std::string deep(5000, '(');
  auto fields = layout();
  auto e = Expr::compile(deep + "1" + std::string(5000, ')'), fields);
  EXPECT_FALSE(e.ok());
}

TEST(Expr, KeysSortLikeTheirValues) {
  // Numeric keys: memcmp order of the encodings is the numeric order, negatives included.
  const double values[] = {-1e9, -12.5, -1, -0.0, 0, 0.001, 1, 2.5, 1e12};
  std::string prev;
  for (double v : values) {
    std::string k;
    Expr::key_of_number(KeyKind::Numeric, v, k);
    ASSERT_EQ(k.size(), 8u);
    if (!prev.empty()) {
      // Less or equal, because -0.0 and 0 may share a key. std::string compares chars as unsigned
      // bytes, which matches memcmp.
      EXPECT_LE(prev, k) << v;
    }
    EXPECT_EQ(decode_double_key(reinterpret_cast<const uint8_t*>(k.data())), v == 0 ? 0.0 : v);
    prev = k;
  }
  std::string one;
  Expr::key_of_number(KeyKind::Integer, 1, one);
  // The explicit length is needed because the literal holds zero bytes and would otherwise end
  // after the first. The high byte comes first with the sign bit flipped, which puts negative
  // numbers below positive ones.
  EXPECT_EQ(one, std::string("\x80\x00\x00\x01", 4));  // as Visual FoxPro stores I keys
}

TEST(Expr, KeyKindsAndSizes) {
  auto fields = layout();
  struct {
    const char* expr;
    KeyKind kind;
    int size;
  } cases[] = {{"prj_kod+DTOS(doc_date)", KeyKind::Character, 12},
               {"prj_numb", KeyKind::Numeric, 8},
               {"num_i", KeyKind::Integer, 4},
               {"num_i+1", KeyKind::Numeric, 8},
               {"doc_date", KeyKind::Date, 8},
               {"stamp", KeyKind::DateTime, 8},
               {"flag", KeyKind::Logical, 1},
               {"TRIM(val_engnam)", KeyKind::Character, 10}};
  for (const auto& c : cases) {
    auto e = Expr::compile(c.expr, fields);
    ASSERT_TRUE(e.ok()) << c.expr;
    EXPECT_EQ(e->key_kind(), c.kind) << c.expr;
    EXPECT_EQ(e->key_size(), c.size) << c.expr;
  }
  // A date key is its Julian day; a trimmed key is padded back to its width.
  auto d = Expr::compile("doc_date", fields);
  std::string k;
  d->key(sample().view(), k);
  EXPECT_EQ(decode_double_key(reinterpret_cast<const uint8_t*>(k.data())), 2453444.0);
  auto t = Expr::compile("TRIM(val_engnam)", fields);
  // The string still holds the date key, so the exact comparison also shows that key() replaces
  // old content.
  t->key(sample().view(), k);
  EXPECT_EQ(k, "Oil       ");
}

TEST(Expr, ShortRecordReadsAsBlanks) {
  auto fields = layout();
  auto e = Expr::compile("prj_kod+DTOS(doc_date)", fields);
  ASSERT_TRUE(e.ok());
  // Three bytes hold the mark and only half of PRJ_KOD. The cut field reads as wholly blank, not
  // as "AB", and the missing date adds eight more blanks, twelve in all.
  std::string tiny = " AB";
  RecordView v{reinterpret_cast<const uint8_t*>(tiny.data()), tiny.size(), 1};
  EXPECT_EQ(e->eval(v).str, "            ");
}

}  // namespace
}  // namespace xbase

namespace xbase {
namespace {

// Numbers far outside any length or date (found by fuzzing) are cut, not undefined behaviour.
TEST(Expr, HugeCountsAndDaysAreCut) {
  auto fields = layout();
  for (const char* text :
       {"SUBSTR(prj_kod,111111111111111111111,2)", "LEFT(prj_kod,9999999999999999999999999999)",
        "RIGHT(prj_kod,-9999999999999999999999999999)",
        "DTOS(doc_date+9999999999999999999999999999)", "STR(1,5,99999999999999999999999)",
        "CHR(9999999999999999999999999999)", "STR(YEAR(doc_date+9999999999999999999999999999))"}) {
    auto e = Expr::compile(text, fields);
    ASSERT_TRUE(e.ok()) << text << ": " << e.error().message;
    std::string k;
    e->key(sample().view(), k);
    // Only the width is checked: whatever the cut values yield, the key must keep the size fixed
    // at compile time.
    EXPECT_EQ(k.size(), e->key_size()) << text;
  }
}

}  // namespace
}  // namespace xbase
