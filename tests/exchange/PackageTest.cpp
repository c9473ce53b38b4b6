/*
 * Checks the package format byte by byte, from the description through sealing and reading back to
 * recovering the archive. Sealing appends the description and a 20-byte trailer to an archive and
 * gives the file the extension .ISM. Everything read later starts from that trailer at the end,
 * which tells how long the two parts before it are. The file tests share a fixture with a
 * temporary folder, build packages in it and compare whole files, so that an unwanted change of
 * any byte shows. The last tests cover the names of packages and the sets of volumes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/Package.h"
#include "exchange/PackageNames.h"
#include "platform/CyrillicCodePages.h"

namespace ism {
namespace {

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of stopping the test.
QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file if it exists, which the tests use to put altered bytes back under the
// same name.
void write_all(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A description with every field filled. The comment has 14 characters, each one byte in code page
// 1251, so the encoded description is 114 bytes long.
PackageDescription sample(PackageKind kind, const QString& content) {
  PackageDescription d;
  d.vessel = QStringLiteral("КАПИТАН ВОРОНИН");
  d.side = kSideBranch;
  d.addressee = QStringLiteral("Office Novorossiysk");
  d.kind = kind;
  d.content = content;
  d.registers = true;
  d.date_time = package_datetime_text(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
  d.comment = QStringLiteral("Отчёты за март");
  return d;
}

class PackageFiles : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  // An archive of `archive` bytes sealed with `description`; returns the package path.
  QString make_package(const QByteArray& archive, const QByteArray& description,
                       const QString& name = QStringLiteral("VESSEL_07_03_2024_09_05.RAR")) {
    // The archive is written under its .RAR name and then sealed. The path returned ends in .ISM,
    // or is empty if sealing was refused.
    write_all(path(name), archive);
    return seal_package(path(name), description);
  }
  QTemporaryDir dir_;
};

TEST(PackageDescription, FieldsSitAtTheirBytePositionsInCp1251) {
  const QByteArray d =
      make_package_description(sample(PackageKind::OutgoingMail, outgoing_mail_content(42)));
  // The comment is counted in its encoded form; the same Cyrillic text would be longer in UTF-8.
  ASSERT_EQ(d.size(), 100 + to_cp1251(QStringLiteral("Отчёты за март")).size());
  // The name has 15 characters and is filled with five blanks to the field's 20, so the next field
  // starts at offset 20.
  EXPECT_EQ(d.mid(0, 20), to_cp1251(QStringLiteral("КАПИТАН ВОРОНИН     ")));
  EXPECT_EQ(d.mid(20, 6), "Branch");
  EXPECT_EQ(d.mid(26, 30), QByteArray("Office Novorossiysk").leftJustified(30, ' '));
  EXPECT_EQ(d[56], '2');
  EXPECT_EQ(d.mid(57, 7), "     42");
  // The content field runs from offset 57 to 76. The count takes seven of its bytes; the rest, and
  // the bytes up to the registers flag at 82, are blank.
  EXPECT_EQ(d.mid(64, 18), QByteArray(18, ' '));
  EXPECT_EQ(d[82], '1');
  EXPECT_EQ(d[83], ' ');
  EXPECT_EQ(d.mid(84, 16), "07.03.2024 09:05");
  // The comment comes last and has no fixed width: it takes whatever follows the first 100 bytes.
  EXPECT_EQ(from_cp1251(d.mid(100)), QStringLiteral("Отчёты за март"));

  const auto back = PackageDescription::decode(d);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->vessel, QStringLiteral("КАПИТАН ВОРОНИН"));
  EXPECT_EQ(back->addressee, QStringLiteral("Office Novorossiysk"));
  EXPECT_EQ(back->kind, PackageKind::OutgoingMail);
  // Decoding removes the blanks that fill up the vessel and the addressee, but keeps the leading
  // ones that align the count.
  EXPECT_EQ(back->content, QStringLiteral("     42"));
  EXPECT_TRUE(back->registers);
  EXPECT_EQ(back->comment, QStringLiteral("Отчёты за март"));
}

TEST(PackageDescription, OverlongFieldsAreCutAndEmptyCommentGivesOneHundredBytes) {
  PackageDescription d = sample(PackageKind::AllData, all_data_content(kAllYears));
  // 30 and 45 characters go into fields of 20 and 30. Without the cut every later field would move
  // from its position, which the check of "Branch" at offset 20 would show.
  d.vessel = QString(30, u'V');
  d.addressee = QString(45, u'A');
  d.comment.clear();
  const QByteArray bytes = make_package_description(d);
  ASSERT_EQ(bytes.size(), 100);
  EXPECT_EQ(bytes.mid(0, 20), QByteArray(20, 'V'));
  EXPECT_EQ(bytes.mid(20, 6), "Branch");
  EXPECT_EQ(bytes.mid(26, 30), QByteArray(30, 'A'));
  // This content fills its 20 bytes exactly, with no blank left at the end.
  EXPECT_EQ(from_cp1251(bytes.mid(57, 20)), QStringLiteral("ALL DATA IN ВСЕ ГОДА"));
  // One byte less than the fixed part is no description at all.
  EXPECT_FALSE(PackageDescription::decode(bytes.left(99)));
}

TEST_F(PackageFiles, ThousandArchiveBytesAndA150ByteDescriptionMake1170Bytes) {
  PackageDescription d = sample(PackageKind::OutgoingMail, outgoing_mail_content(3));
  // 50 characters of comment after the 100 fixed bytes give the 150 of the test's name.
  d.comment = QString(50, u'c');
  const QByteArray description = make_package_description(d);
  ASSERT_EQ(description.size(), 150);
  const QString package = make_package(QByteArray(1000, 'a'), description);
  ASSERT_EQ(package, path(QStringLiteral("VESSEL_07_03_2024_09_05.ISM")));
  // Sealing leaves no second copy of the archive under its old name.
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("VESSEL_07_03_2024_09_05.RAR"))));
  const QByteArray bytes = read_all(package);
  ASSERT_EQ(bytes.size(), 1170);
  // The trailer is "ISM", the description size right-aligned in five characters and the archive
  // size in twelve: 3 + 5 + 12 = 20.
  EXPECT_EQ(bytes.right(20), QByteArray("ISM  150        1000"));

  const auto info = read_package_description(package);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->trailer.description_size, 150);
  EXPECT_EQ(info->trailer.archive_size, 1000);
  EXPECT_EQ(info->description_bytes, description);
  EXPECT_FALSE(info->imported);
}

// One way to damage a trailer. The text has to be exactly 20 bytes long so that the package keeps
// its length.
struct BadTrailer {
  const char* what;
  QByteArray tail;  // replaces the last 20 bytes of a 1170-byte package
};

class BadTrailers : public PackageFiles, public ::testing::WithParamInterface<BadTrailer> {};

TEST_P(BadTrailers, GiveNoDescriptionAndLeaveTheFileAlone) {
  // 1000 archive bytes, 114 of description, 50 of filling and the trailer make 1184 bytes. The
  // case with N = 1165 needs 1165 + 20 = 1185, one byte more than there is.
  const QString package = make_package(
      QByteArray(1000, 'a'),
      make_package_description(sample(PackageKind::OutgoingMail, {})) + QByteArray(50, 'c'));
  QByteArray bytes = read_all(package);
  bytes.replace(bytes.size() - 20, 20, GetParam().tail);
  write_all(package, bytes);

  EXPECT_FALSE(read_package_description(package)) << GetParam().what;
  EXPECT_FALSE(mark_package_imported(package));
  EXPECT_TRUE(recover_package_archive(package, path(QStringLiteral("in"))).isEmpty());
  // Marking would write into the file, so a refused trailer must stop it before the first byte is
  // changed.
  EXPECT_EQ(read_all(package), bytes);
}

// Each tail spoils one part and leaves the others valid, so a case cannot pass because of a
// different check. Signs are refused along with letters: the sizes may hold digits and leading
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Package, BadTrailers,
    ::testing::Values(BadTrailer{"no ISM", "XYZ  150        1000"},
                      BadTrailer{"lower-case ism", "ism  150        1000"},
                      BadTrailer{"N below 100", "ISM   99        1000"},
                      BadTrailer{"N + 20 beyond the file", "ISM 1165        1000"},
                      BadTrailer{"garbage digits in N", "ISM  1x0        1000"},
                      BadTrailer{"blank N", "ISM             1000"},
                      BadTrailer{"garbage digits in S", "ISM  150      -1000 "},
                      BadTrailer{"minus sign", "ISM -150        1000"}));

TEST_F(PackageFiles, ShortFilesHaveNoDescription) {
  // Eight bytes cannot hold a trailer, even though they begin like one. A missing file gives the
  // same empty result as a short one.
  write_all(path(QStringLiteral("tiny.ISM")), "ISM  100");
  EXPECT_FALSE(read_package_description(path(QStringLiteral("tiny.ISM"))));
  EXPECT_FALSE(read_package_description(path(QStringLiteral("missing.ISM"))));
}

TEST_F(PackageFiles, RecoverCutsACopyToTheArchiveSize) {
  QByteArray archive(1000, 'a');
  // A different last byte shows that the copy ends exactly where the archive does.
  archive[999] = 'z';
  const QString package =
      make_package(archive, make_package_description(sample(PackageKind::OutgoingMail, {})));
  const QByteArray before = read_all(package);
  QDir().mkpath(path(QStringLiteral("IMPORT")));
  const QString copy = recover_package_archive(package, path(QStringLiteral("IMPORT")));
  // The copy gets the archive's extension back, under the same stem and in the folder given.
  EXPECT_EQ(copy, path(QStringLiteral("IMPORT/VESSEL_07_03_2024_09_05.RAR")));
  EXPECT_EQ(read_all(copy), archive);
  // Recovery works on the copy; the package itself stays as it was, description and trailer
  // included.
  EXPECT_EQ(read_all(package), before);
}

// A trailer whose archive size was left blank: listed with its description, and the archive
// taken as everything before the description.
TEST_F(PackageFiles, ABlankArchiveSizeMeansUpToTheDescription) {
  QByteArray archive(1000, 'a');
  archive[999] = 'z';
  const QByteArray description = make_package_description(sample(PackageKind::OutgoingMail, {}));
  // Built by hand, since sealing writes the archive size. The description's 114 becomes "  114",
  // and twelve blanks take the place of the other number.
  const QByteArray trailer =
      "ISM" + QByteArray::number(description.size()).rightJustified(5, ' ') + QByteArray(12, ' ');
  write_all(path(QStringLiteral("P.ISM")), archive + description + trailer);
  const auto info = read_package_description(path(QStringLiteral("P.ISM")));
  ASSERT_TRUE(info);
  // The size is worked out from the file: 1134 bytes less 20 of trailer and 114 of description
  // leave 1000.
  EXPECT_EQ(info->trailer.archive_size, 1000);
  EXPECT_EQ(info->description_bytes, description);
  QDir().mkpath(path(QStringLiteral("IMPORT")));
  const QString copy =
      recover_package_archive(path(QStringLiteral("P.ISM")), path(QStringLiteral("IMPORT")));
  EXPECT_EQ(read_all(copy), archive);
}

TEST_F(PackageFiles, RecoverRefusesAnEmptyOrOversizedArchivePart) {
  // An empty description has no comment and is exactly 100 bytes long, as both trailers below
  // state.
  const QByteArray description = make_package_description({});
  QDir().mkpath(path(QStringLiteral("IMPORT")));
  for (const QByteArray& trailer :
       {QByteArray("ISM  100           0"), QByteArray("ISM  100        1001")}) {
    // There are 1000 bytes before the description. A size of 0 leaves nothing to recover, and 1001
    // would reach one byte into the description.
    write_all(path(QStringLiteral("P.ISM")), QByteArray(1000, 'a') + description + trailer);
    // Reading the description does not depend on the archive size, so such a package can still be
    // listed; recovery is the step that refuses it.
    ASSERT_TRUE(read_package_description(path(QStringLiteral("P.ISM")))) << trailer.constData();
    EXPECT_TRUE(
        recover_package_archive(path(QStringLiteral("P.ISM")), path(QStringLiteral("IMPORT")))
            .isEmpty());
    // A refusal leaves no empty or partial archive behind in the target folder.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("IMPORT/P.RAR"))));
  }
}

TEST_F(PackageFiles, ImportMarkOverwritesByte75Only) {
  struct Case {
    PackageKind kind;
    QString content;
    QString marked;
  };
  const Case cases[] = {
      {PackageKind::AllData, all_data_content(kAllYears), QStringLiteral("ALL DATA IN ВСЕ ГXДА")},
      {PackageKind::AllData, all_data_content(QStringLiteral("2024")),
       QStringLiteral("ALL DATA IN 2024 X")},
      {PackageKind::OutgoingMail, outgoing_mail_content(5), QStringLiteral("      5          X")},
  };
  for (const Case& c : cases) {
    // All cases share one folder and sealing refuses a name already taken, so the kind and the
    // length of the content go into the file name.
    const QString package =
        make_package(QByteArray(300, 'r'), make_package_description(sample(c.kind, c.content)),
                     QStringLiteral("P%1.RAR").arg(int(c.kind) + c.content.size()));
    QByteArray expected = read_all(package);
    ASSERT_TRUE(mark_package_imported(package));
    // The archive is 300 bytes long and byte 75 of the description has offset 74. The content
    // begins at 57, so the mark replaces its character at offset 17, whatever stands there: in
    // "ВСЕ ГОДА" it is the letter О.
    expected[300 + 74] = 'X';
    EXPECT_EQ(read_all(package), expected);
    const auto info = read_package_description(package);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->imported);
    // The content is read back with the mark inside it. After a short text such as the count, the
    // blanks before the X are kept.
    EXPECT_EQ(info->description.content, c.marked);
  }
}

TEST_F(PackageFiles, SealKeepsAnArchiveWhoseNameIsTaken) {
  write_all(path(QStringLiteral("A.ISM")), "other");
  write_all(path(QStringLiteral("A.RAR")), "archive");
  // Sealing would have to overwrite A.ISM. It returns an empty path instead, and both files keep
  // their contents.
  EXPECT_TRUE(seal_package(path(QStringLiteral("A.RAR")), make_package_description({})).isEmpty());
  EXPECT_EQ(read_all(path(QStringLiteral("A.RAR"))), "archive");
  EXPECT_EQ(read_all(path(QStringLiteral("A.ISM"))), "other");
}

TEST(PackageNames, StampsDatesAndCapitals) {
  // The seconds are given to show that they are dropped: the stamp ends with hours and minutes.
  const QDateTime at(QDate(2024, 12, 1), QTime(14, 7, 33));
  EXPECT_EQ(package_stamp(at), QStringLiteral("01_12_2024_14_07"));
  EXPECT_EQ(package_date(at.date()), QStringLiteral("01_12_2024"));
  // The vessel's name is trimmed and put in capitals, while the blank inside it stays.
  EXPECT_EQ(operative_package_name(QStringLiteral(" Kapitan Voronin "), false, package_stamp(at)),
            QStringLiteral("KAPITAN VORONIN_01_12_2024_14_07.ISM"));
  EXPECT_EQ(operative_package_name(QStringLiteral("Nord"), true, package_stamp(at)),
            QStringLiteral("NORD_ALL_01_12_2024_14_07.ISM"));
  // The capitals apply to the whole name, the stamp included, and to Cyrillic letters as well.
  EXPECT_EQ(operative_package_name(QStringLiteral("Капитан"), false, QStringLiteral("s")),
            QStringLiteral("КАПИТАН_S.ISM"));
  EXPECT_EQ(manuals_package_name(package_date(at.date())), QStringLiteral("DOCUMS_01_12_2024.rar"));
  // Unlike the operative packages, this name keeps the vessel's letters as they are.
  EXPECT_EQ(init_package_name(QStringLiteral("Nord"), QStringLiteral("d")),
            QStringLiteral("Nord_INIT_d.rar"));
  EXPECT_EQ(year_archive_name(QStringLiteral("nord"), QStringLiteral("2023")),
            QStringLiteral("NORD_2023.SUB"));
  // A vessel's name may hold characters that separate folders or drives in a path; each becomes an
  // underscore, so the result is a single file name.
  EXPECT_EQ(vessel_file_stem(QStringLiteral("A/B:C\\D")), QStringLiteral("A_B_C_D"));
  // The file name alone is put in capitals. The folders keep their case, which matters on file
  // systems that distinguish it.
  EXPECT_EQ(capitalised_file_path(QStringLiteral("/data/export/nord_1.rar")),
            QStringLiteral("/data/export/NORD_1.RAR"));
}

TEST(PackageNames, VolumeSets) {
  QTemporaryDir dir;
  // The first three belong together: volume one is sealed as .ISM and the others stay .RAR. The
  // rest are near misses: no part number, another stem, and PARTS where a number should follow.
  for (const char* name : {"NORD_1.PART1.ISM", "NORD_1.PART2.RAR", "NORD_1.PART3.RAR", "NORD_1.ISM",
                           "NORD_2.PART1.ISM", "NORD_1.PARTS"})
    write_all(dir.filePath(QString::fromLatin1(name)), "x");
  EXPECT_TRUE(is_volume_set(dir.filePath(QStringLiteral("NORD_1.PART1.ISM"))));
  EXPECT_FALSE(is_volume_set(dir.filePath(QStringLiteral("NORD_1.ISM"))));
  // Starting from the first volume, the set is returned with full paths in the order of the part
  // numbers.
  EXPECT_EQ(volume_set_files(dir.filePath(QStringLiteral("NORD_1.PART1.ISM"))),
            (QStringList{dir.filePath(QStringLiteral("NORD_1.PART1.ISM")),
                         dir.filePath(QStringLiteral("NORD_1.PART2.RAR")),
                         dir.filePath(QStringLiteral("NORD_1.PART3.RAR"))}));
  // The number is padded to the width of the volume count: one digit for 9 volumes, two for 12.
  // Sorting by name then gives the order of the parts.
  EXPECT_EQ(volume_name(QStringLiteral("S"), 3, 9, QStringLiteral(".RAR")),
            QStringLiteral("S.PART3.RAR"));
  EXPECT_EQ(volume_name(QStringLiteral("S"), 3, 12, QStringLiteral(".RAR")),
            QStringLiteral("S.PART03.RAR"));
}

}  // namespace
}  // namespace ism
