/*
 * Repairs a table whose third record has a broken memo pointer, through rep_table and through the
 * REINDEX_VES_REPAIR mode of opn_basa. SetUp writes the table, damages its bytes on the disk and
 * keeps a hash of the damaged file. Each test queues its answers first: Yes drops the record, No
 * repeats the copy and Cancel gives up. It then reads the keys, the backup and the temporary
 * directory from the disk. The last test repairs a FoxPro 2 sample and compares every value with
 * the original.
 */
#include <QCryptographicHash>
#include <QFile>

#include "DataFixture.h"
#include "data/IndexFiles.h"
#include "data/Records.h"
#include "data/Reindex.h"

namespace ism {
namespace {

// Hashes the whole file, so a change to a single byte of the header or of a record shows.
QByteArray file_hash(const QString& p) {
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// USERDOCS of a year with four records: the second marked deleted, the third with a memo
// pointer far beyond the end of its memo file.
class RepairTest : public test::DataFixture {
 protected:
  void SetUp() override {
    file = path(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"));
    make_table(QStringLiteral("USER/VES_DATA/2005/userdocs.dbf"),
               {"DOC_KEY:C:10", "DOC_PARENT:C:10", "DOC_DATE:D", "KOD_HEAD:C:4", "NOTE:M"});
    auto t = xbase::Table::open(file.toStdString(), test::exclusive_open());
    ASSERT_TRUE(t.ok());
    for (int i = 1; i <= 4; ++i) {
      ASSERT_TRUE((*t)->append_blank().ok());
      ASSERT_TRUE((*t)->replace(0, xbase::Value(std::to_string(i) + "_")).ok());
      ASSERT_TRUE((*t)->replace(4, xbase::Value(std::string("note ") + std::to_string(i))).ok());
      if (i == 2) {
        ASSERT_TRUE((*t)->set_deleted(true).ok());
      }
    }
    // The layout is read while the table is open, as it is needed after the close. Closing comes
    // first so that the raw write below goes into a finished file.
    const auto info = (*t)->info();
    const uint32_t memo_offset = (*t)->fields()[4].offset;
    ASSERT_TRUE((*t)->close().ok());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Two whole records are skipped after the header, which leads to the third, and the field's
    // offset then leads to its memo pointer.
    f.seek(info.header_length + 2 * info.record_length + memo_offset);
    // Low byte first this is 0x7FFF0000, or 2147418112: still positive as a signed 32-bit number,
    // but far past a memo file holding four short notes.
    const char far[4] = {'\x00', '\x00', '\xff', '\x7f'};
    f.write(far, 4);
    f.close();
    // Taken after the damage, so an equal hash later means the damaged file itself, not the good
    // one before it.
    before = file_hash(file);
  }
  // Returns the first field of the records in reading order. If the table does not open, the error
  // message is the only entry, so it shows up in the failed comparison.
  QStringList keys() {
    QStringList out;
    auto t = xbase::Table::open(file.toStdString());
    if (!t) return {QString::fromStdString(t.error().message)};
    (void)(*t)->top();
    while (!(*t)->eof()) {
      out << QString::fromStdString(*(*t)->get_string(0)).trimmed();
      (void)(*t)->skip(1);
    }
    return out;
  }
  // Lists what a repair has left in the temporary directory; it has to be empty after a success
  // and after a Cancel alike.
  QStringList tmp_files() { return QDir(g.dir_tmp).entryList(QDir::Files); }

  QString file;
  QByteArray before;
};

TEST_F(RepairTest, DroppingTheDamagedRecordKeepsEveryOtherAndABackup) {
  prompter.answer(Button::Yes);
  EXPECT_TRUE(rep_table(env, file));
  // Record 2 goes without a question because it was marked deleted, record 3 through the Yes.
  EXPECT_EQ(keys(), (QStringList{QStringLiteral("1_"), QStringLiteral("4_")}));
  const QString question = prompter.dialogs().value(0);
  // The error text between the angle brackets is left out of the check; only the fixed parts
  // around it are compared.
  EXPECT_TRUE(question.startsWith(file + QStringLiteral("\nОшибка <")));
  EXPECT_TRUE(
      question.endsWith(QStringLiteral(">\nпри копировании записи No          3 Удалить запись?")));
  // The total is 3, not 4: the record marked deleted is not counted. The question above, in
  // contrast, gives the record's number in the table.
  EXPECT_TRUE(prompter.statuses().contains(
      QStringLiteral("Документ          2 из          3: Подождите, пожалуйста...")));
  EXPECT_EQ(file_hash(path(QStringLiteral("USER/VES_DATA/2005/userdocs_BAK.DBF"))), before);
  EXPECT_TRUE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userdocs_BAK.FPT"))));
  EXPECT_TRUE(tmp_files().isEmpty());
  EXPECT_EQ(ws.open_count(), 0);
}

// No starts the copy again, which meets the same damage and asks a second time, hence two dialogs.
// After Cancel the table is unchanged byte for byte, and neither a backup nor a temporary file
// remains.
TEST_F(RepairTest, RetryRepeatsTheCopyAndCancelLeavesTheTableAsItWas) {
  prompter.answer(Button::No);
  prompter.answer(Button::Cancel);
  EXPECT_FALSE(rep_table(env, file));
  EXPECT_EQ(prompter.dialogs().size(), 2);
  EXPECT_EQ(file_hash(file), before);
  EXPECT_FALSE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userdocs_BAK.DBF"))));
  EXPECT_TRUE(tmp_files().isEmpty());
}

TEST_F(RepairTest, MissingTableIsReported) {
  EXPECT_FALSE(rep_table(env, path(QStringLiteral("USER/none.dbf"))));
  EXPECT_EQ(prompter.dialogs(),
            QStringList{path(QStringLiteral("USER/none.dbf")) + QStringLiteral(" Not Found ...")});
}

// Gives the same keys as the direct rep_table call, with the same single question, and leaves an
// index file as well.
TEST_F(RepairTest, ReindexRepairModeRepairsWithoutPacking) {
  prompter.answer(Button::Yes);
  EXPECT_EQ(opn_basa(env, QStringLiteral("REINDEX_VES_REPAIR"), OpenArgs().set_wait(0)),
            QStringLiteral("REINDEX_VES_REPAIR"));
  EXPECT_EQ(keys(), (QStringList{QStringLiteral("1_"), QStringLiteral("4_")}));
  EXPECT_TRUE(file_exists(path(QStringLiteral("USER/VES_DATA/2005/userdocs.cdx"))));
}

// Tables of other FoxPro versions keep their memo format: a FoxPro 2 table (0xF5) with memo and
// general fields comes out of the repair with every value as it was.
TEST_F(RepairTest, AFoxPro2TableKeepsItsMemoAndGeneralFields) {
  // The repair works on a copy, so the sample stays as it was and serves as the reference. Both
  // files are copied because the memo values are kept in the .fpt.
  const QString from = QStringLiteral(ISM_TESTDATA_DIR "/php-xbase/foxpro/Foxpro2");
  const QString copy = path(QStringLiteral("USER/foxpro2"));
  for (const char* ext : {".dbf", ".fpt"})
    ASSERT_TRUE(QFile::copy(from + QLatin1String(ext), copy + QLatin1String(ext)));
  ASSERT_TRUE(rep_table(env, copy + QStringLiteral(".dbf")));
  auto original = xbase::Table::open((from + QStringLiteral(".dbf")).toStdString(),
                                     xbase::OpenOptions{.read_only = true});
  auto repaired = xbase::Table::open((copy + QStringLiteral(".dbf")).toStdString());
  ASSERT_TRUE(original.ok());
  ASSERT_TRUE(repaired.ok()) << repaired.error().message;
  // Checked first because the loop pairs the records by number, which works only if the repair
  // dropped none.
  ASSERT_EQ(*(*repaired)->record_count(), *(*original)->record_count());
  for (uint32_t r = 1; r <= *(*original)->record_count(); ++r) {
    ASSERT_TRUE((*original)->go(r).ok());
    ASSERT_TRUE((*repaired)->go(r).ok());
    for (int i = 0; i < int((*original)->fields().size()); ++i) {
      const auto want = (*original)->get_bytes(i);
      const auto got = (*repaired)->get_bytes(i);
      ASSERT_TRUE(want.ok());
      ASSERT_TRUE(got.ok()) << "record " << r << " field " << i << ": " << got.error().message;
      EXPECT_EQ(*got, *want) << "record " << r << " field "
                             << (*original)->fields()[size_t(i)].name;
    }
  }
}

}  // namespace
}  // namespace ism
