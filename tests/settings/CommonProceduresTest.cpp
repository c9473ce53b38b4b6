/*
 * Checks the common procedures by tables of inputs and expected results: splitting and comparing
 * text, date differences, temporary names, file and folder handling and the password digits.
 * Positions, rows and columns count from 1, and 0 means not found. The text and date tests call
 * plain functions, while the file tests share a fixture that gives each of them an empty temporary
 * folder and a scripted prompter. Answers are queued on the prompter before the call that asks,
 * and its record of questions and status lines is examined afterwards.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestFiles.h"
#include "platform/ScriptedPrompter.h"
#include "settings/CommonProcedures.h"

namespace ism {
namespace {

using test::read_file;
using test::write_file;

// Tokens are numbered from 1, and 0 asks for the last one. Runs of separators count as one, so in
// "  one,two;;three. " token 3 is "three", beginning at character 12. A number past the end or
// below zero gives an empty token at position 0.
TEST(Tokens, TokenAttokenNumtoken) {
  struct Case {
    const char* text;
    const char* seps;  // nullptr: the default separators
    int n;
    const char* token;
    int at;
  } cases[] = {
      {"C:\\ISM\\MAIL\\X.RAR", "\\", 0, "X.RAR", 13},
      {"C:\\ISM\\MAIL\\X.RAR", "\\", 2, "ISM", 4},
      {"C:\\ISM\\MAIL\\X.RAR", "\\", 4, "X.RAR", 13},
      {"C:\\ISM\\MAIL\\X.RAR", "\\", 5, "", 0},
      {"C:\\ISM\\MAIL\\X.RAR", nullptr, 0, "RAR", 15},
      {"\\\\\\", "\\", 0, "", 0},
      {"", nullptr, 0, "", 0},
      {"  one,two;;three. ", nullptr, 1, "one", 3},
      {"  one,two;;three. ", nullptr, 3, "three", 12},
      {"  one,two;;three. ", nullptr, 0, "three", 12},
      {"one", nullptr, -1, "", 0},
  };
  for (const Case& c : cases) {
    const QString seps = c.seps ? QString::fromLatin1(c.seps) : kTokenSeparators;
    EXPECT_EQ(token(c.text, seps, c.n), c.token) << c.text << " " << c.n;
    EXPECT_EQ(attoken(c.text, seps, c.n), c.at) << c.text << " " << c.n;
  }
  EXPECT_EQ(numtoken("C:\\ISM\\MAIL\\X.RAR", "\\"), 4);
  EXPECT_EQ(numtoken("\\\\\\", "\\"), 0);
  // Blank, dot, comma and semicolon each separate here, which gives five tokens with the default
  // set.
  EXPECT_EQ(numtoken("a b.c,d;e"), 5);
  // With the number left out the last token is returned, the same as for 0.
  EXPECT_EQ(token("a b c"), "c");
}

TEST(TextHelpers, PosdiffCenterCharonlyLtoc) {
  EXPECT_EQ(posdiff("ABC", "ABD"), 3);
  // When one text is the beginning of the other, the difference lies just past the shorter one:
  // "AB" has two characters, so the answer is 3. Equal texts give 0.
  EXPECT_EQ(posdiff("AB", "ABC"), 3);
  EXPECT_EQ(posdiff("ABC", "AB"), 3);
  EXPECT_EQ(posdiff("ABC", "ABC"), 0);
  EXPECT_EQ(posdiff("XBC", "ABC"), 1);
  EXPECT_EQ(posdiff("", ""), 0);
  EXPECT_EQ(posdiff("", "A"), 1);

  // Of the three spare places one goes to the left, and without the third argument nothing is
  // added on the right. With it the text is filled to the full width and the odd place goes to the
  // right: one blank before, two after. Text longer than the width is cut.
  EXPECT_EQ(CENTER("AB", 5), " AB");
  EXPECT_EQ(CENTER("AB", 5, true), " AB  ");
  EXPECT_EQ(CENTER("AB", 6, true), "  AB  ");
  EXPECT_EQ(CENTER("ABCDEFG", 5), "ABCDE");
  EXPECT_EQ(CENTER("ABCDE", 5, true), "ABCDE");
  EXPECT_EQ(CENTER("", 3, true), "   ");
  EXPECT_EQ(CENTER("AB", 0), "");

  EXPECT_EQ(charonly("0123456789", "a1b2-3 4"), "1234");
  EXPECT_EQ(charonly("", "abc"), "");
  EXPECT_EQ(ltoc(true), "T");
  EXPECT_EQ(ltoc(false), "F");
}

// Searches one column and returns the number of the first row whose cell begins with the text. For
// "001" the cell "0001" does not count, as the text has to stand at the start. A column that does
// not exist finds nothing and returns 0.
TEST(TextHelpers, AscancolMatchesByPrefix) {
  const QList<QStringList> rows = {{"0001", "Капитан"}, {"0002", "Ст.пом"}, {"0010", "Повар"}};
  EXPECT_EQ(ASCANCOL(rows, "0002", 1), 2);
  EXPECT_EQ(ASCANCOL(rows, "001", 1), 3);  // "0010" begins with "001"
  EXPECT_EQ(ASCANCOL(rows, "Повар", 2), 3);
  EXPECT_EQ(ASCANCOL(rows, "0003", 1), 0);
  EXPECT_EQ(ASCANCOL(rows, "0001", 3), 0);
  EXPECT_EQ(ASCANCOL(rows, "0001", 0), 0);
}

TEST(DateHelpers, MinusDAndMinusDD) {
  const QDateTime from(QDate(2024, 1, 1), QTime(0, 0));
  EXPECT_DOUBLE_EQ(MINUS_D(from, QDateTime(QDate(2024, 1, 2), QTime(12, 0))), 1.5);
  // Eight hours are a third of a day. The result is rounded to three decimals unless another
  // number is given, so it is 0.333 here and 0.3 in the next line.
  EXPECT_DOUBLE_EQ(MINUS_D(from, QDateTime(QDate(2024, 1, 1), QTime(8, 0))), 0.333);
  EXPECT_DOUBLE_EQ(MINUS_D(from, QDateTime(QDate(2024, 1, 1), QTime(8, 0)), 1), 0.3);
  EXPECT_DOUBLE_EQ(MINUS_D(QDateTime(QDate(2024, 1, 2), QTime(0, 0)), from), -1.0);
  // An empty date gives 0 and not a huge difference. The numeric form below treats 0 as its empty
  // value in the same way, so 0.0 and 7.5 give 0.0.
  EXPECT_DOUBLE_EQ(MINUS_D(QDateTime(), from), 0.0);
  // 2024 is a leap year, so 29 February lies between the two dates.
  EXPECT_EQ(MINUS_DD(QDate(2024, 2, 28), QDate(2024, 3, 1)), 2);
  EXPECT_EQ(MINUS_DD(QDate(), QDate(2024, 3, 1)), 0);
  EXPECT_DOUBLE_EQ(MINUS_DD(2.0, 7.5), 5.5);
  EXPECT_DOUBLE_EQ(MINUS_DD(0.0, 7.5), 0.0);
}

// The name is the count of hundredths padded with zeros to seven digits: 1.230 seconds give 123.
// Thousandths are dropped, not rounded; one millisecond before midnight gives 8639999, where
// rounding would give 8640000.
TEST(NameTmp, SevenDigitsOfHundredthsSinceMidnight) {
  struct Case {
    QTime time;
    const char* name;
  } cases[] = {{QTime(0, 0, 0, 0), "0000000"},
               {QTime(0, 0, 1, 230), "0000123"},
               {QTime(23, 59, 59, 999), "8639999"}};
  for (const Case& c : cases)
    EXPECT_EQ(NAME_TMP(FixedClock(QDateTime(QDate(2024, 1, 1), c.time))), c.name);
}

class FileProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test if the folder could not be made, since the paths built from it would then
    // point elsewhere.
    ASSERT_TRUE(tmp_.isValid());
    dir_ = tmp_.path();
  }
  QTemporaryDir tmp_;
  QString dir_;
  ScriptedPrompter prompter_;
};

TEST_F(FileProceduresTest, MemoreadConvertsFrom866AndMemowritWritesAsIs) {
  // The file is written as A.TXT and read as a.txt, so the lookup must ignore case even on a file
  // system that does not.
  write_file(dir_ + "/A.TXT", "\x8F\xE0\xA8\xA2\xA5\xE2\r\n");  // "Привет" in 866
  EXPECT_EQ(memoread(dir_ + "/a.txt"), "Привет\r\n");
  EXPECT_EQ(memoread(dir_ + "/missing.txt"), "");

  // The result is the number of bytes written, and 0 on failure. The length is given explicitly
  // because the data holds a zero byte, which would otherwise end the text.
  EXPECT_EQ(memowrit(dir_ + "/b.bin", QByteArray("\x00\xff", 2)), 2);
  EXPECT_EQ(read_file(dir_ + "/b.bin"), QByteArray("\x00\xff", 2));
  // Text, unlike raw bytes, is converted on writing: two letters become two bytes in a single-byte
  // code page.
  EXPECT_EQ(memowrit(dir_ + "/c.txt", QStringLiteral("Да")), 2);
  EXPECT_EQ(read_file(dir_ + "/c.txt"), "\xC4\xE0");  // code page 1251
  EXPECT_EQ(memowrit(dir_ + "/no/such/dir/x.txt", QByteArray("x")), 0);
}

TEST_F(FileProceduresTest, DirmakeAndDirremove) {
  // Missing parent folders are made along the way. The checks on test.txt require that no such
  // file is left in the folder, whether it is new or existed before.
  EXPECT_TRUE(DIRMAKE(dir_ + "/NEW/SUB"));
  EXPECT_TRUE(QFileInfo(dir_ + "/NEW/SUB").isDir());
  EXPECT_FALSE(QFile::exists(dir_ + "/NEW/SUB/test.txt"));
  EXPECT_TRUE(DIRMAKE(dir_ + "/NEW/SUB"));  // existing and writable
  EXPECT_FALSE(QFile::exists(dir_ + "/NEW/SUB/test.txt"));
  write_file(dir_ + "/file", "x");
  // A plain file stands where a folder is needed, so nothing can be made below it.
  EXPECT_FALSE(DIRMAKE(dir_ + "/file/sub"));
  EXPECT_FALSE(DIRMAKE("   "));

  // Only an empty folder is removed. The next call names it in lower case and still has to find
  // NEW/SUB.
  EXPECT_FALSE(dirremove(dir_ + "/NEW"));  // not empty
  EXPECT_TRUE(dirremove(dir_ + "/new/sub"));
  EXPECT_FALSE(QFileInfo::exists(dir_ + "/NEW/SUB"));
  EXPECT_FALSE(dirremove(dir_ + "/missing"));
}

TEST_F(FileProceduresTest, FiledeleteAsksTheCountAndDeletesOnlyMatchingFiles) {
  write_file(dir_ + "/A.TMP", "x");
  write_file(dir_ + "/b.tmp", "x");
  write_file(dir_ + "/c.dbf", "x");
  // A folder whose name fits the mask. It must be neither counted nor deleted, which is why the
  // question speaks of two files.
  QDir().mkpath(dir_ + "/d.tmp");

  prompter_.answer(Button::No);
  EXPECT_FALSE(filedelete(dir_ + "/*.tmp", prompter_));
  ASSERT_EQ(prompter_.shown().size(), 1);
  // The count is padded with blanks to four places, so the text begins with three blanks before
  // the 2.
  EXPECT_EQ(prompter_.shown()[0].text, "   2 Files Will Be Deleted ... Are You Sure?");
  EXPECT_EQ(prompter_.shown()[0].icon, Icon::Exclamation);
  EXPECT_TRUE(QFile::exists(dir_ + "/A.TMP"));

  prompter_.answer(Button::Yes);
  EXPECT_TRUE(filedelete(dir_ + "/*.tmp", prompter_));
  EXPECT_FALSE(QFile::exists(dir_ + "/A.TMP"));
  EXPECT_FALSE(QFile::exists(dir_ + "/b.tmp"));
  EXPECT_TRUE(QFile::exists(dir_ + "/c.dbf"));
  EXPECT_TRUE(QFileInfo(dir_ + "/d.tmp").isDir());

  prompter_.clear();
  EXPECT_TRUE(filedelete(dir_ + "/*.xyz", prompter_));  // nothing matches: no question
  // The last argument turns the question off. The ? stands for one character, and the case of the
  // name is ignored, so c.dbf is deleted.
  EXPECT_TRUE(filedelete(dir_ + "/C.DB?", prompter_, false));
  EXPECT_TRUE(prompter_.shown().isEmpty());
  EXPECT_FALSE(QFile::exists(dir_ + "/c.dbf"));
}

TEST_F(FileProceduresTest, CpzeroWritesTheMarkOnlyIntoPlainTableHeaders) {
  // A header of 32 bytes, zero except for the first. Each case changes at most one byte of it, so
  // a refusal can be traced to that byte.
  QByteArray header(32, '\0');
  header[0] = 0x30;
  struct Case {
    const char* what;
    int offset;  // byte changed from the plain header, -1 none
    char value;
    bool written;
  } cases[] = {
      {"plain table", -1, 0, true},          {"dBASE IV memo", 0, char(139), false},
      {"dBASE IV SQL", 0, char(203), false}, {"byte 30 set", 30, 1, false},
      {"byte 31 set", 31, 1, false},
  };
  for (const Case& c : cases) {
    QByteArray h = header;
    if (c.offset >= 0) h[c.offset] = c.value;
    const QString path = dir_ + "/T.DBF";
    write_file(path, h);
    prompter_.clear();
    EXPECT_EQ(CPZERO(path, 0xC9, prompter_), c.written) << c.what;
    // The mark goes into byte 29, which is zero beforehand. The comparison therefore also shows
    // that a refused file was not marked.
    EXPECT_EQ(read_file(path)[29] == char(0xC9), c.written) << c.what;
    // A status line appears only on a refusal, so its absence must agree with a successful write.
    EXPECT_EQ(prompter_.statuses().isEmpty(), c.written) << c.what;
    if (!c.written) {
      EXPECT_EQ(prompter_.statuses().value(0), path + ": NON DBF <<CPZERO>>");
    }
  }
  // Two bytes are too few to hold a header. The file must be refused and must not grow by a write
  // at position 29.
  write_file(dir_ + "/short.dbf", "\x30\x01");
  EXPECT_FALSE(CPZERO(dir_ + "/short.dbf", 0x65, prompter_));
  EXPECT_EQ(read_file(dir_ + "/short.dbf"), "\x30\x01");
}

TEST_F(FileProceduresTest, GetNotReadsFirstOrLastLinesWrapped) {
  write_file(dir_ + "/n.txt", "line1\r\nline2\r\n\x8F\xE0\xA8\xA2\xA5\xE2 long line\r\nlast");
  EXPECT_EQ(get_notfirst(dir_ + "/n.txt", 2, 80), (QStringList{"line1", "line2"}));
  EXPECT_EQ(get_not(dir_ + "/n.txt", 1, 80), QStringList{"last"});
  // Lines are wrapped before they are counted. At width 6 the third line becomes "Привет", " long
  // " and "line"; with "last" that makes four, and the last three are returned, so the first part
  // drops out.
  EXPECT_EQ(get_not(dir_ + "/n.txt", 3, 6),
            (QStringList{"Привет", " long ", "line", "last"}).mid(1));
  EXPECT_TRUE(get_not(dir_ + "/missing.txt", 3, 80).isEmpty());

  QByteArray big;
  for (int i = 0; i < 1000; ++i) big += "0123456789\r\n";
  big += "END";
  write_file(dir_ + "/big.txt", big);
  EXPECT_EQ(get_not(dir_ + "/big.txt", 1, 80), QStringList{"END"});
  // A line takes 12 bytes with its ending. In 4000 bytes there are 333 whole lines, 3996 bytes,
  // and 4 bytes of the next, which makes 334 although 400 were asked for.
  EXPECT_EQ(get_notfirst(dir_ + "/big.txt", 400, 80).size(), 334);  // only 4000 bytes read
}

TEST(Uspass, TwoFourteenDigitNumbersThatCannotBeTurnedBack) {
  const QString a = uspass("SECRET    ");
  // The result is two fields of 14 characters joined together, each of which must read as a
  // number.
  ASSERT_EQ(a.size(), 28);
  bool ok1 = false, ok2 = false;
  const qint64 first = a.left(14).trimmed().toLongLong(&ok1);
  a.mid(14).trimmed().toLongLong(&ok2);
  EXPECT_TRUE(ok1 && ok2);
  // The two bounds together mean that the first number has exactly 14 digits and no leading zero.
  EXPECT_GE(first, 10'000'000'000'000LL);
  EXPECT_LT(first, 100'000'000'000'000LL);
  EXPECT_FALSE(a.contains("SECRET"));

  EXPECT_EQ(uspass("SECRET    "), a);  // the same text always gives the same numbers
  EXPECT_EQ(uspass("SECRET"), a);      // padded to 10 characters
  EXPECT_NE(uspass("SECRET1   "), a);
  EXPECT_NE(uspass("secret    "), a);
  // The second argument enters into the result, so the same text with another key gives other
  // numbers.
  EXPECT_NE(uspass("SECRET    ", "another company key"), a);
  // The two texts differ only in the tenth character, so the last place has to count as well.
  EXPECT_NE(uspass("          "), uspass("         A"));
}

}  // namespace
}  // namespace ism
