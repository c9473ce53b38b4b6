/*
 * Tests the settings on their way from the defaults into Globals, through format_settings into
 * text, back through parse_settings, and to and from disk. A line of that text holds a name, a
 * type letter (C for text, N for a number, L for a logical) and a value. Reading changes only what
 * the text contains, so the Globals passed in decides the rest. That is why some tests start from
 * installation() and others from a bare Globals. The last tests cover the clean-up of entered
 * values before saving.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestFiles.h"
#include "archive/Archiver.h"
#include "platform/HashedPassword.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism {
namespace {

// Starting point with known values, such as LUMA in SPR_rek and 3 in SPR_p_adm, by which later
// tests see whether reading changed anything.
Globals installation() {
  Globals g;
  settings_new_installation(g, "/data/ism");
  return g;
}

TEST(Settings, NewInstallationDefaults) {
  const Globals g = installation();
  // Text settings are blank-padded to a fixed width: "/data/ism" has 9 characters, so 31 blanks
  // follow.
  EXPECT_EQ(g.SPR_soft, pad_right("/data/ism", 40));
  EXPECT_EQ(g.SPR_klas, pad_right("/data/ism/CLASS", 40));
  EXPECT_EQ(g.SPR_pict, pad_right("/data/ism/PICT", 40));
  EXPECT_EQ(g.SPR_user, pad_right("/data/ism", 40));
  EXPECT_EQ(g.SPR_back, pad_right("/data/ism/MAIL", 40));
  EXPECT_EQ(g.SPR_rar, kDefaultRar);
  EXPECT_TRUE(uses_builtin_archiver(g.SPR_rar))
      << "a new installation must pack without extra tools";
  EXPECT_EQ(g.SPR_comp, QString(45, ' '));
  EXPECT_EQ(g.SPR_rek, "LUMA");
  EXPECT_EQ(g.SPR_city, pad_right("Hamburg", 20));
  EXPECT_EQ(g.SPR_vat, QString(16, ' '));
  EXPECT_EQ(g.SPR_cur, "USD");
  EXPECT_EQ(g.SPR_acct, "000");
  EXPECT_EQ(g.SPR_maxfixt, 0);
  EXPECT_EQ(g.SPR_outlook, 0);
  EXPECT_TRUE(g.SPR_passw.is_empty() && g.SPR_analis.is_empty() && g.SPR_passwe.is_empty());
  EXPECT_FALSE(g.SPR_debug);
  EXPECT_EQ(g.SPR_p_adm, 3);
  EXPECT_EQ(g.SPR_p_korv, 3);
  EXPECT_EQ(g.SPR_p_ispscode, 3);
  EXPECT_EQ(settings_file_name(false), "rada.mem");
  EXPECT_EQ(settings_file_name(true), "rud_ized.mem");
}

TEST(SettingsFile, RoundTripKeepsEveryValueWithItsBlanks) {
  Globals g = installation();
  // Quotes, a backslash, a line break and a tab would each break a line-based, quoted format if
  // written unescaped; the final blank must survive too.
  g.SPR_comp = "Luma \"Shipping\" \\ Co\nline two\t ";
  g.SPR_city = QStringLiteral("Санкт-Петербург     ");
  g.SPR_p_adm = 2;
  g.SPR_outlook = 1;
  g.SPR_debug = true;
  g.SPR_prog3 = "/opt/tool";
  // Settings without a field of their own in Globals travel in other_settings. One of each type
  // shows that the type survives as well as the value.
  g.other_settings.insert("SPR_future", QStringLiteral("kept  "));
  g.other_settings.insert("SPR_count", 12.5);
  g.other_settings.insert("SPR_flag", true);
  auto bytes = format_settings(g);
  ASSERT_TRUE(bytes.ok());

  // Starts bare, not from installation(), so that matching values come from the text and not from
  // equal defaults.
  Globals back;
  const SettingsReadResult r = parse_settings(*bytes, back);
  EXPECT_EQ(r.lines_skipped, 0);
  EXPECT_EQ(back.SPR_soft, g.SPR_soft);
  EXPECT_EQ(back.SPR_comp, g.SPR_comp);
  EXPECT_EQ(back.SPR_city, g.SPR_city);
  EXPECT_EQ(back.SPR_vat, g.SPR_vat);
  EXPECT_EQ(back.SPR_p_adm, 2);
  EXPECT_EQ(back.SPR_outlook, 1);
  EXPECT_TRUE(back.SPR_debug);
  EXPECT_EQ(back.SPR_prog3, "/opt/tool");
  EXPECT_EQ(back.other_settings, g.other_settings);
}

TEST(SettingsFile, ReadingIsAdditiveSoUpgradeDefaultsApply) {
  // A file of an older version: no SPR_rar, SPR_user, SPR_back, SPR_outlook, companion paths.
  Globals g;
  const SettingsReadResult r = parse_settings(
      "SPR_soft C \"/old/ism\"\nSPR_klas C \"/old/ism/CLASS\"\nSPR_rek C \"ABCD\"\n", g);
  EXPECT_TRUE(r.file_found);
  EXPECT_EQ(r.variables_read, 3);
  EXPECT_EQ(g.SPR_soft, "/old/ism");
  EXPECT_EQ(g.SPR_rar, kDefaultRar);
  // These are the defaults of a bare Globals, not of a new installation: SPR_vat has 10 blanks
  // here and 16 there.
  EXPECT_EQ(g.SPR_user, QString(40, ' '));
  EXPECT_EQ(g.SPR_back, QString(80, ' '));
  EXPECT_EQ(g.SPR_vat, QString(10, ' '));
  EXPECT_EQ(g.SPR_prog1, QString(80, ' '));
  EXPECT_EQ(g.SPR_outlook, 0);
  EXPECT_EQ(g.SPR_p_adm, 3);

  // Values already in memory stay when the file lacks them.
  Globals edited = installation();
  edited.SPR_comp = "Kept";
  parse_settings("SPR_rek C \"NEW \"\n", edited);
  EXPECT_EQ(edited.SPR_rek, "NEW ");
  EXPECT_EQ(edited.SPR_comp, "Kept");
}

TEST(SettingsFile, BadLinesAreSkippedAndGoodOnesKept) {
  struct Case {
    const char* what;
    // The binary case starts with a zero byte, so its length of 8 is passed explicitly; otherwise
    // the array would end up empty.
    QByteArray line;
  } cases[] = {
      {"truncated text", "SPR_rek C \"AB"},
      {"unquoted text", "SPR_rek C ABCD"},
      {"quote inside", "SPR_rek C \"AB\"CD\""},
      {"bad escape", "SPR_rek C \"AB\\qCD\""},
      {"number for a text", "SPR_rek N 5"},
      {"text for a number", "SPR_p_adm C \"2\""},
      {"garbled number", "SPR_p_adm N 2x"},
      {"number out of range", "SPR_p_adm N 1e300"},
      {"not a number", "SPR_p_adm N nan"},
      {"bad logical", "SPR_debug L maybe"},
      {"unknown type", "SPR_rek X \"ABCD\""},
      {"name not a setting", "FOO C \"x\""},
      {"name with garbage", "SPR_r$k C \"x\""},
      {"missing value", "SPR_rek C"},
      {"binary", QByteArray("\0\x01\xff\xfe SPR", 8)},
  };
  for (const Case& c : cases) {
    Globals g = installation();
    // The bad line stands between two good ones. Reading SPR_cur shows that an unclosed quote does
    // not swallow the next line, so the counts are 2 read and 1 skipped.
    const QByteArray content = "SPR_city C \"Riga\"\n" + c.line + "\nSPR_cur C \"EUR\"\n";
    const SettingsReadResult r = parse_settings(content, g);
    EXPECT_EQ(r.variables_read, 2) << c.what;
    EXPECT_EQ(r.lines_skipped, 1) << c.what;
    EXPECT_EQ(g.SPR_city, "Riga") << c.what;
    EXPECT_EQ(g.SPR_cur, "EUR") << c.what;
    EXPECT_EQ(g.SPR_rek, "LUMA") << c.what;
    EXPECT_EQ(g.SPR_p_adm, 3) << c.what;
    EXPECT_FALSE(g.SPR_debug) << c.what;
    // A rejected name such as FOO or SPR_r$k must not end up among the preserved unknown settings
    // either.
    EXPECT_TRUE(g.other_settings.isEmpty()) << c.what;
  }
}

TEST(SettingsFile, TruncatedFileKeepsEverythingBeforeTheCut) {
  const Globals g = installation();
  const QByteArray full = *format_settings(g);
  for (qsizetype cut = 0; cut < full.size(); cut += 7) {
    Globals back = installation();
    // Differs from the LUMA in the text, so finding LUMA afterwards proves that the line was read.
    back.SPR_rek = "ZZZZ";
    parse_settings(full.left(cut), back);  // must not crash; the rest is checked below
    // The search includes the line break, so only cuts behind the complete line count. With a cut
    // inside it, the value is left unchecked.
    if (full.left(cut).contains("SPR_rek C \"LUMA\"\n")) {
      EXPECT_EQ(back.SPR_rek, "LUMA");
    }
  }
}

TEST(SettingsFile, PasswordsAreStoredHashedAndPlainOnesReplaced) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/rada.mem";
  // An older file with the passwords in plain text.
  test::write_file(path, "SPR_passw C \"ADMIN     \"\nSPR_analis C \"FUNC\"\nSPR_passwe C \"\"\n");
  Globals g = installation();
  ASSERT_TRUE(read_settings_file(path, g).file_found);
  // The file has ADMIN with five trailing blanks; verify ignores both case and padding.
  EXPECT_TRUE(g.SPR_passw.verify("admin"));
  EXPECT_TRUE(g.SPR_analis.verify("FUNC      "));
  EXPECT_TRUE(g.SPR_passwe.is_empty());

  ASSERT_TRUE(write_settings_file(path, g).ok());
  const QByteArray saved = test::read_file(path);
  EXPECT_FALSE(saved.contains("ADMIN"));
  EXPECT_FALSE(saved.contains("FUNC"));
  // An empty password stays an empty text instead of a hash of nothing, so that it still reads
  // back as not set.
  EXPECT_TRUE(saved.contains("SPR_passwe C \"\"\n"));

  Globals back = installation();
  read_settings_file(path, back);
  // The second reading must recognise the stored value as a hash; taken for plain text, it would
  // no longer verify against ADMIN.
  EXPECT_FALSE(back.SPR_passw.is_plain());
  EXPECT_TRUE(back.SPR_passw.verify("ADMIN"));
  EXPECT_FALSE(back.SPR_passw.verify("ADMI"));
  EXPECT_TRUE(back.SPR_analis.verify("func"));
}

TEST(SettingsFile, MissingFileReadsNothing) {
  Globals g = installation();
  const SettingsReadResult r = read_settings_file("/nonexistent/rada.mem", g);
  EXPECT_FALSE(r.file_found);
  // A missing file is reported through file_found and leaves the values in memory as they were.
  EXPECT_EQ(g.SPR_rek, "LUMA");
}

TEST(SettingsFile, FoundWithoutRegardToCaseAndWrittenWhole) {
  QTemporaryDir dir;
  test::write_file(dir.path() + "/RADA.MEM", "SPR_rek C \"UPPR\"\n");
  Globals g = installation();
  EXPECT_TRUE(read_settings_file(dir.path() + "/rada.mem", g).file_found);
  EXPECT_EQ(g.SPR_rek, "UPPR");
  ASSERT_TRUE(write_settings_file(dir.path() + "/rada.mem", g).ok());
  // On a file system that respects case, a second file beside RADA.MEM would leave two rival sets
  // of settings.
  EXPECT_FALSE(QFile::exists(dir.path() + "/rada.mem"));  // the existing file is replaced
  Globals back;
  read_settings_file(dir.path() + "/RADA.MEM", back);
  // The old file held only SPR_rek, so SPR_soft can only come from the new content.
  EXPECT_EQ(back.SPR_soft, g.SPR_soft);
  // A missing directory is not created; the write reports failure.
  EXPECT_FALSE(write_settings_file("/nonexistent-dir/rada.mem", g).ok());
}

TEST(Settings, SettingsFilePathPrefersTheStartDirectory) {
  // With no korv_startdir the given root is used. Once set, it wins over the root, its trailing
  // slash is not doubled, and is_ship selects the other file name.
  Globals g;
  EXPECT_EQ(settings_file_path(g, "/root/ism"), "/root/ism/rada.mem");
  g.korv_startdir = "/start/";
  g.is_ship = true;
  EXPECT_EQ(settings_file_path(g, "/root/ism"), "/start/rud_ized.mem");
}

}  // namespace
}  // namespace ism

namespace ism {
namespace {

// Only one separator goes: "/data/ism//" keeps its first slash. A lone "/" stays, since dropping
// it would turn the root directory into an empty path.
TEST(Settings, NormaliseBeforeSavingTrimsAndDropsOneTrailingSeparator) {
  struct Case {
    const char* entered;
    const char* stored;
  } cases[] = {
      {"/data/ism/", "/data/ism"},
      {"  /data/ism   ", "/data/ism"},
      {"/data/ism//", "/data/ism/"},
      {"/data/ism", "/data/ism"},
      {"/", "/"},
      {"C:\\ISM\\", "C:\\ISM"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Globals g;
    g.SPR_soft = g.SPR_klas = g.SPR_pict = g.SPR_user = c.entered;
    settings_normalise(g);
    for (const QString& v : {g.SPR_soft, g.SPR_klas, g.SPR_pict, g.SPR_user})
      EXPECT_EQ(v, c.stored) << c.entered;
  }
  Globals g;
  g.SPR_cur = " EUR ";
  g.SPR_vat = "";
  g.SPR_back = "/mail/  ";
  settings_normalise(g);
  EXPECT_EQ(g.SPR_cur, "EUR");
  // An emptied SPR_vat is stored as 10 blanks, not as an empty text.
  EXPECT_EQ(g.SPR_vat, QString(10, ' '));
  EXPECT_EQ(g.SPR_back, "/mail/  ");  // not one of the trimmed settings

  // 8 characters and 32 blanks make the stored width of 40, which the form must not show.
  g.SPR_soft = "/srv/ism" + QString(32, ' ');
  settings_unpad_for_form(g);
  EXPECT_EQ(g.SPR_soft, "/srv/ism");
}

}  // namespace
}  // namespace ism
