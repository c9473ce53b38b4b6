// Packing a year when the archive comes out wrong: a damaged archive (as a full disk leaves it)
// and an archiver that runs out of time. The year's files stay in both cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "archive/Archiver.h"
#include "documents/StoreFixture.h"
#include "exchange/YearArchive.h"

namespace ism::test {
namespace {

// The built-in archiver, with a fault after it has written the archive.
class FaultyArchiver final : public Archiver {
 public:
  // FlipAByte and Truncate damage the file but still return the real archiver's success, so the
  // damage can be noticed through a later check of the archive. TimeOut cuts the file and also
  // reports that the archiver failed.
  enum class Fault { FlipAByte, Truncate, TimeOut };
  explicit FaultyArchiver(Fault fault) : fault_(fault), real_(make_archiver({})) {}
  ArchiverResult add(const AddJob& job, const WaitPlan& wait) override {
    const ArchiverResult r = real_->add(job, wait);
    QFile f(job.archive);
    // A real failure, or an archive that cannot be opened, is passed on unchanged with no fault
    // added.
    if (!r.ok() || !f.open(QIODevice::ReadWrite)) return r;
    switch (fault_) {
      case Fault::FlipAByte: {
        f.seek(f.size() / 2);
        char c = 0;
        f.getChar(&c);
        // getChar moved the position one byte on, so without this second seek the changed byte
        // would overwrite its neighbour. XOR with a non-zero value guarantees that the byte
        // differs from the one read.
        f.seek(f.size() / 2);
        f.putChar(char(c ^ 0x5A));
        return r;
      }
      case Fault::Truncate:
        f.resize(f.size() / 3);
        return r;
      case Fault::TimeOut:
        f.resize(f.size() / 2);
        return ArchiverResult::timed_out(QStringLiteral("the archiver did not finish"));
    }
    return r;
  }
  ArchiverResult extract(const ExtractJob& job, const WaitPlan& wait) override {
    return real_->extract(job, wait);
  }
  // Listing and extracting go straight to the real archiver, so they meet the damaged file just as
  // it lies on disk.
  std::optional<std::vector<ArchiveMember>> list(const QString& a, QString* e) override {
    return real_->list(a, e);
  }
  bool built_in() const override { return true; }

 private:
  Fault fault_;
  std::unique_ptr<Archiver> real_;
};

TEST(YearArchive, AnArchiveThatDoesNotMatchDeletesNothing) {
  struct Case {
    const char* name;
    FaultyArchiver::Fault fault;
    const char* message;
    bool rar_stays;
  };
  // rar_stays tells whether the working file is expected to remain: a failed check must remove it,
  // a time-out leaves it behind.
  const std::vector<Case> cases = {
      {"a flipped byte", FaultyArchiver::Fault::FlipAByte, "не прошёл проверку", false},
      {"a cut archive", FaultyArchiver::Fault::Truncate, "не прошёл проверку", false},
      {"a time-out", FaultyArchiver::Fault::TimeOut, "не завершён", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f;
    f.g.dir_recovery = f.root + "/RECOVERY";
    const QString year = f.g.SPR_user + "/BR_00001/2005";
    QDir().mkpath(year);
    for (const char* table : {"userdocs.dbf", "userbmp.dbf", "userjour.dbf"})
      ASSERT_TRUE(xbase::Table::create((year + '/' + table).toStdString(), old_head_fields()).ok());
    QFile data(year + "/big.dat");  // something worth compressing and checking
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    for (int i = 0; i < 20000; ++i) data.write(QByteArray::number(i * 7919) + " ISM ");
    data.close();
    // Taken after big.dat is closed, so the list holds the three tables, whatever files came with
    // them, and the data file.
    const QStringList before = QDir(year).entryList(QDir::Files);

    FaultyArchiver archiver(c.fault);
    const YearArchiveResult r =
        pack_year(f.env, archiver, YearArchiveMode::Arch, "КАПИТАН ВОРОНИН", "BR_00001", "2005");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
    QStringList after = QDir(year).entryList(QDir::Files);
    // Asked only after packing, because the fields checked below describe what the attempt left on
    // disk.
    const YearArchivePaths p =
        year_archive_paths(f.g, YearArchiveMode::Arch, "КАПИТАН ВОРОНИН", "BR_00001", "2005");
    EXPECT_FALSE(p.can_unpack);  // no ".SUB"
    if (c.rar_stays) {
      // Left under its working name, and shown as unfinished.
      EXPECT_TRUE(p.unfinished.endsWith("КАПИТАН ВОРОНИН_2005.RAR")) << p.unfinished.toStdString();
      // With the leftover taken out, one comparison serves all three cases: the year must hold its
      // earlier files and nothing more.
      after.removeAll(QFileInfo(p.unfinished).fileName());
    }
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace ism::test
