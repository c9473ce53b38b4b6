// The weekly exchange between an office and a vessel, end to end through ism-admin: the office
// makes the vessel's initialisation file, a new vessel installation takes it over, the vessel
// fills documents and a register, copies them to outgoing mail and exports them, the office
// imports the package and answers with its own, the vessel imports that. Counts, keys and the
// bytes of every document are checked at each step, and ismdb check on every table touched.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "archive/Archiver.h"
#include "exchange/Package.h"
#include "exchange/PackageManifest.h"
#include "exchange/ToolRun.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// A vessel of the demo office. The new vessel installation starts under another name and takes
// this one over from the initialisation file.
const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

QString admin_exe() { return QStringLiteral(ISM_ADMIN_EXE); }
// Expected in the same directory as ism-admin.
QString ismdb_exe() { return QFileInfo(admin_exe()).dir().filePath(QStringLiteral("ismdb")); }

ToolRun admin(const QString& installation, QStringList args) {
  // The path is put in front first and the option in front of it, so {mail-list} becomes
  // --installation, path, mail-list.
  args.prepend(installation);
  args.prepend(QStringLiteral("--installation"));
  return tool(admin_exe(), args);
}

// Returns the rows in the order in which ismdb prints them, one JSON object a line; the exchange
// test relies on new rows coming last. A failed run is reported, but the caller goes on with
// whatever rows were printed.
QList<QJsonObject> dump(const QString& table) {
  const ToolRun r = tool(ismdb_exe(), {QStringLiteral("dump"), table});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  QList<QJsonObject> rows;
  for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
    rows << QJsonDocument::fromJson(line.toUtf8()).object();
  return rows;
}

void expect_clean(const QString& table) {
  const ToolRun r = tool(ismdb_exe(), {QStringLiteral("check"), table});
  EXPECT_EQ(r.status, 0) << table.toStdString() << ": " << r.out.toStdString()
                         << r.err.toStdString();
}

// Trimmed, because values can carry padding. A field that is absent or not a string gives an empty
// text.
QString text(const QJsonObject& o, const char* field) {
  return o.value(QLatin1String(field)).toString().trimmed();
}

// Finds the first folder whose caption begins with the given text, and gives an empty key if there
// is none.
QString folder_key(const QList<QJsonObject>& rows, const QString& caption) {
  for (const QJsonObject& o : rows)
    if (text(o, "typ_doc") == QLatin1String("F") && text(o, "doc_note").startsWith(caption))
      return text(o, "doc_key");
  return {};
}

// Direct children only; what lies in a subfolder is not counted.
QList<QJsonObject> children(const QList<QJsonObject>& rows, const QString& key) {
  QList<QJsonObject> out;
  for (const QJsonObject& o : rows)
    if (text(o, "doc_parent") == key) out << o;
  return out;
}

void expect_unique_keys(const QList<QJsonObject>& rows) {
  QSet<QString> keys;
  for (const QJsonObject& o : rows) {
    const QString k = text(o, "doc_key");
    EXPECT_FALSE(keys.contains(k)) << "duplicate key " << k.toStdString();
    keys.insert(k);
  }
}

// Appends documents with distinct contents through ismdb (which keeps the index).
void add_documents(const QString& table, const QDate& day, const QString& prefix, int n,
                   int first_key) {
  // Document i holds its prefix and number and then 1000 + 317 * i copies of one letter: 1000 of
  // a, 1317 of b, 1634 of c. Lengths and letters differ, so documents that were cut or swapped
  // show up when bytes are compared.
  QByteArray lines;
  for (int i = 0; i < n; ++i) {
    QByteArray bytes = QByteArray("PK-document ") + prefix.toUtf8() + QByteArray::number(i);
    bytes += QByteArray(1000 + 317 * i, char('a' + i));
    // Keys are a number and an underscore, counted up from first_key. The caller passes one more
    // than the largest key in the table, so no key is given twice.
    const QJsonObject o{{"doc_key", QStringLiteral("%1_").arg(first_key + i)},
                        {"doc_parent", QStringLiteral("1_")},
                        {"doc_date", day.toString(Qt::ISODate)},
                        {"doc_note", QStringLiteral("%1 %2").arg(prefix).arg(i)},
                        {"typ_doc", QStringLiteral("D")},
                        {"fil_ext", QStringLiteral(".docx")},
                        {"doc_g", QJsonObject{{"base64", QString::fromLatin1(bytes.toBase64())}}}};
    // The compact form has no line breaks, which keeps each record on its own line.
    lines += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
  }
  const ToolRun r = tool(ismdb_exe(), {QStringLiteral("append"), table}, lines);
  // A failure here leaves only this helper; the calling test runs on.
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
}

// Cuts the underscore off and compares numbers, since as text "10_" would sort before "9_". An
// empty table gives 0, so the first new key is then 1. Each row must have a key, as one character
// is always cut.
qint64 largest_key(const QList<QJsonObject>& rows) {
  qint64 m = 0;
  for (const QJsonObject& o : rows) m = std::max(m, text(o, "doc_key").chopped(1).toLongLong());
  return m;
}

// Left in base64: equal bytes give equal text, so comparing need not decode.
QString bytes_of(const QJsonObject& o) {
  return o.value(QLatin1String("doc_g")).toObject().value(QLatin1String("base64")).toString();
}

// Each test gets a fresh office and a fresh vessel side by side in one temporary directory. A test
// calls initialise_vessel first, because until then the vessel is not the one the office knows.
class ExchangeLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    office_ = dir_.filePath(QStringLiteral("office"));
    vessel_ = dir_.filePath(QStringLiteral("vessel"));
    year_ = QString::number(QDate::currentDate().year());
    ToolRun r = tool(admin_exe(),
                     {QStringLiteral("create-installation"), office_, QStringLiteral("--demo")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = tool(admin_exe(), {QStringLiteral("create-installation"), vessel_, QStringLiteral("--ship"),
                           QStringLiteral("НОВОЕ СУДНО")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Can be read only once the office exists. The office paths below contain the branch, so an
    // empty one would lead to wrong files; hence the assertion.
    branch_ = office_branch();
    ASSERT_FALSE(branch_.isEmpty());
  }

  // The office keeps each vessel's data in a directory of its own, named in the dir_br field of
  // the ship list.
  QString office_branch() {
    for (const QJsonObject& o : dump(office_ + QStringLiteral("/CLASS/shipfile.dbf")))
      if (text(o, "shipname") == kVessel) return text(o, "dir_br");
    return {};
  }
  // The same vessel's documents of the current year lie under its branch in the office and under
  // VES_DATA on board.
  QString office_docs() const {
    return QStringLiteral("%1/%2/%3/userdocs.dbf").arg(office_, branch_, year_);
  }
  QString vessel_docs() const {
    return QStringLiteral("%1/VES_DATA/%2/userdocs.dbf").arg(vessel_, year_);
  }
  QString office_year() const { return QStringLiteral("%1/%2/%3").arg(office_, branch_, year_); }

  // The vessel installation made from the office's initialisation file.
  void initialise_vessel() {
    // export-init prints the path of the file it made, and that output goes straight into
    // import-init.
    const ToolRun made =
        admin(office_, {QStringLiteral("export-init"), QStringLiteral("--vessel"), kVessel});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    ASSERT_TRUE(QFileInfo(made.out).isFile());
    const ToolRun in =
        admin(vessel_, {QStringLiteral("import-init"), made.out, QStringLiteral("--yes")});
    ASSERT_EQ(in.status, 0) << in.err.toStdString();
    // The vessel reports the name it has taken over, no longer the one it was created with.
    EXPECT_EQ(in.out, kVessel);
  }

  // The vessel's package of its new documents and registers.
  QString vessel_package(int* documents) {
    // Adds three reports, copies the day's documents to outgoing mail and exports the folder.
    // Returns the path of the package and stores the number of documents in it. Counts are checked
    // on the way, so a failure later in a test is not due to a wrong package.
    const QDate day = QDate::currentDate();
    add_documents(vessel_docs(), day, QStringLiteral("Vessel report"), 3,
                  int(largest_key(dump(vessel_docs())) + 1));
    const QList<QJsonObject> before = dump(vessel_docs());
    const QString outgoing = folder_key(before, QStringLiteral("ИСХОДЯЩАЯ ПОЧТА"));
    int expected = 0;
    // Works out what copy-outgoing should take: documents, not folders, dated today, not marked S
    // and not already in outgoing mail. The whole table is counted, because documents that came
    // with the initialisation may bear today's date besides the three reports.
    for (const QJsonObject& o : before)
      if (text(o, "typ_doc") != QLatin1String("F") && text(o, "doc_syst") != QLatin1String("S") &&
          text(o, "doc_date") == day.toString(Qt::ISODate) && text(o, "doc_parent") != outgoing)
        ++expected;
    // Mail already waiting in the folder leaves with the package too. With 2 waiting and 3 copied,
    // the package holds 5.
    const int already = int(children(before, outgoing).size());
    const QString d = day.toString(Qt::ISODate);
    // From and to are the same day, which must include that day.
    const ToolRun copied =
        admin(vessel_, {QStringLiteral("copy-outgoing"), QStringLiteral("--from"), d,
                        QStringLiteral("--to"), d, QStringLiteral("--yes")});
    EXPECT_EQ(copied.status, 0) << copied.err.toStdString();
    EXPECT_EQ(copied.out.toInt(), expected);
    const QList<QJsonObject> after = dump(vessel_docs());
    EXPECT_EQ(children(after, outgoing).size(), already + expected);
    expect_unique_keys(after);
    const ToolRun exported =
        admin(vessel_, {QStringLiteral("export-mail"), QStringLiteral("--to"),
                        QStringLiteral("Office"), QStringLiteral("--comment"),
                        QStringLiteral("Weekly reports"), QStringLiteral("--registers")});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    // Only the copies in the folder go; the originals stay where they were and serve for comparing
    // bytes later.
    EXPECT_TRUE(children(dump(vessel_docs()), outgoing).isEmpty()) << "outgoing mail is emptied";
    *documents = already + expected;
    return exported.out;
  }

  QTemporaryDir dir_;
  QString office_, vessel_, year_, branch_;
};

TEST_F(ExchangeLoop, OfficeAndVesselExchangeBothWays) {
  initialise_vessel();
  // Taken before any mail arrives. Its size later marks where the imported rows begin.
  const QList<QJsonObject> office_start = dump(office_docs());
  EXPECT_EQ(dump(vessel_docs()).size(), office_start.size())
      << "the vessel starts with the office's copy";
  QSet<QString> users;
  for (const QJsonObject& o : dump(vessel_ + QStringLiteral("/VES_DATA/CLASS/userlist.dbf")))
    users.insert(text(o, "us_name"));
  EXPECT_TRUE(users.contains(QStringLiteral("ADMIN"))) << "the vessel's own administrator stays";
  EXPECT_TRUE(users.contains(QStringLiteral("USER1"))) << "the office's users arrive";

  int sent = 0;
  const QString package = vessel_package(&sent);
  ASSERT_TRUE(QFileInfo(package).isFile()) << package.toStdString();
  ASSERT_GT(sent, 0);
  const auto info = read_package_description(package);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->description.registers);
  // The first seven characters of the content text hold the number of documents, so they are cut
  // out and trimmed before they are read as a number.
  EXPECT_EQ(info->description.content.left(7).trimmed().toInt(), sent);

  // Carried to the office, imported there.
  const QString received =
      QStringLiteral("%1/MAIL/IMPORT/%2").arg(office_, QFileInfo(package).fileName());
  ASSERT_TRUE(QFile::copy(package, received));
  // Imported documents must get keys above this one, as the vessel's own keys may already be taken
  // in the office.
  const qint64 largest_before = largest_key(office_start);
  const ToolRun imported =
      admin(office_, {QStringLiteral("mail-import"), received, QStringLiteral("--yes")});
  ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
  // The number is padded to five places, so 3 is printed as four blanks and the digit.
  EXPECT_TRUE(imported.err.contains(
      QStringLiteral("%1 Documents Have Been Added to <ВХОДЯЩАЯ ПОЧТА> folder").arg(sent, 5)))
      << imported.err.toStdString();
  EXPECT_TRUE(
      imported.err.contains(QStringLiteral("Register of Non-conformities Has Been Replaced...")));
  EXPECT_TRUE(imported.err.contains(QStringLiteral("Persons List Has Been Replaced...")));
  const QList<QJsonObject> office_after = dump(office_docs());
  ASSERT_EQ(office_after.size(), office_start.size() + sent);
  expect_unique_keys(office_after);
  const QString incoming = folder_key(office_after, QStringLiteral("ВХОДЯЩАЯ ПОЧТА"));
  // The vessel's originals by caption, to compare with what reaches the office.
  QMap<QString, QString> vessel_bytes;
  for (const QJsonObject& o : dump(vessel_docs()))
    if (text(o, "doc_note").startsWith(QLatin1String("Vessel report")))
      vessel_bytes[text(o, "doc_note")] = bytes_of(o);
  int reports = 0;
  // Imported rows stand at the end of the table, so those from the old size on are the new ones.
  // Each must lie in incoming mail and be marked S and R.
  for (qsizetype i = office_start.size(); i < office_after.size(); ++i) {
    const QJsonObject& o = office_after[i];
    EXPECT_EQ(text(o, "doc_parent"), incoming);
    EXPECT_EQ(text(o, "doc_syst"), QStringLiteral("S"));
    EXPECT_EQ(text(o, "condition"), QStringLiteral("R"));
    EXPECT_GT(text(o, "doc_key").chopped(1).toLongLong(), largest_before);
    // Other documents of the day may have travelled along, so only the reports are compared.
    // Counting them proves that the comparison took place for all three.
    if (vessel_bytes.contains(text(o, "doc_note"))) {
      ++reports;
      EXPECT_EQ(bytes_of(o), vessel_bytes[text(o, "doc_note")])
          << text(o, "doc_note").toStdString();
    }
  }
  EXPECT_EQ(reports, 3);
  // The register is replaced, not added to, so both sides now have the same number of rows.
  EXPECT_EQ(dump(office_year() + QStringLiteral("/NONCONF.dbf")).size(),
            dump(QStringLiteral("%1/VES_DATA/%2/NONCONF.dbf").arg(vessel_, year_)).size());

  // Imported again only on purpose.
  const ToolRun again =
      admin(office_, {QStringLiteral("mail-import"), received, QStringLiteral("--yes")});
  // Even --yes does not import a package a second time, and the table keeps its size.
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(again.err.contains(QStringLiteral("already been imported")))
      << again.err.toStdString();
  EXPECT_EQ(dump(office_docs()).size(), office_after.size());
  const ToolRun listed = admin(office_, {QStringLiteral("mail-list"), QStringLiteral("--json")});
  const QJsonArray rows = QJsonDocument::fromJson(listed.out.toUtf8()).array();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toObject().value(QLatin1String("state")).toString(),
            QStringLiteral("imported"));

  // The office answers.
  const QDate day = QDate::currentDate();
  // The refused import added nothing, so the keys can still be counted on from office_after.
  add_documents(office_docs(), day, QStringLiteral("Office order"), 2,
                int(largest_key(office_after) + 1));
  const ToolRun copied =
      admin(office_, {QStringLiteral("copy-outgoing"), QStringLiteral("--vessel"), kVessel,
                      QStringLiteral("--from"), day.toString(Qt::ISODate), QStringLiteral("--to"),
                      day.toString(Qt::ISODate), QStringLiteral("--yes")});
  ASSERT_EQ(copied.status, 0) << copied.err.toStdString();
  const ToolRun answer = admin(office_, {QStringLiteral("export-mail"), QStringLiteral("--vessel"),
                                         kVessel, QStringLiteral("--to"), QStringLiteral("Master"),
                                         QStringLiteral("--comment"), QStringLiteral("Orders")});
  ASSERT_EQ(answer.status, 0) << answer.err.toStdString();
  // The name of the package begins with the vessel it is meant for.
  EXPECT_TRUE(QFileInfo(answer.out).fileName().startsWith(kVessel + u'_'));
  const QString on_board =
      QStringLiteral("%1/MAIL/IMPORT/%2").arg(vessel_, QFileInfo(answer.out).fileName());
  ASSERT_TRUE(QFile::copy(answer.out, on_board));
  const QList<QJsonObject> vessel_before = dump(vessel_docs());
  // No --yes here: ordinary mail for the vessel itself must go in without it.
  const ToolRun taken = admin(vessel_, {QStringLiteral("mail-import"), on_board});
  ASSERT_EQ(taken.status, 0) << taken.err.toStdString();
  const QList<QJsonObject> vessel_after = dump(vessel_docs());
  const auto answered = read_package_description(on_board);
  ASSERT_TRUE(answered);
  // At least the copied documents; mail that already lay in the office's outgoing folder is
  // counted as well.
  EXPECT_GE(answered->description.content.left(7).trimmed().toInt(), copied.out.toInt());
  EXPECT_EQ(vessel_after.size(),
            vessel_before.size() + answered->description.content.left(7).trimmed().toInt());
  expect_unique_keys(vessel_after);
  // The mark R sets the received orders apart, and both must have arrived.
  int orders = 0;
  for (const QJsonObject& o : vessel_after)
    if (text(o, "doc_note").startsWith(QLatin1String("Office order")) &&
        text(o, "condition") == QLatin1String("R"))
      ++orders;
  EXPECT_EQ(orders, 2);

  // After both directions the tables written to must still pass the check of ismdb.
  for (const QString& t :
       {office_docs(), vessel_docs(), office_year() + QStringLiteral("/NONCONF.dbf"),
        office_year() + QStringLiteral("/PERSON.dbf")})
    expect_clean(t);
}

// A package whose archive is rebuilt from its members, with one member changed or left out.
QString rebuilt(const QString& package, const QString& dir,
                const std::function<void(const QString&)>& edit) {
  // Unpacks the package, lets the caller change the members and packs them again. The result lies
  // in dir, so it must be copied elsewhere before that directory goes.
  const QString work = QDir(dir).filePath(QStringLiteral("members"));
  QDir().mkpath(work);
  const ToolRun x = tool(admin_exe(), {QStringLiteral("package-extract"), package, work});
  EXPECT_EQ(x.status, 0) << x.err.toStdString();
  edit(work);
  const auto info = read_package_description(package);
  const QString archive =
      QDir(dir).filePath(QFileInfo(package).completeBaseName() + QStringLiteral(".RAR"));
  AddJob job;
  job.archive = archive;
  job.sources = {QDir(work).filePath(QStringLiteral("*.*"))};
  job.paths = StoredPaths::Relative;
  EXPECT_TRUE(make_archiver({})->add(job, {}).ok());
  // The description is put back byte for byte. It still describes the original members, and the
  // import has to notice the difference.
  return seal_package(archive, info->description_bytes);
}

TEST_F(ExchangeLoop, DamagedOrForeignPackagesAreRefusedAndChangeNothing) {
  initialise_vessel();
  int sent = 0;
  const QString package = vessel_package(&sent);
  ASSERT_TRUE(QFileInfo(package).isFile());
  const QString in = office_ + QStringLiteral("/MAIL/IMPORT");
  const QString stem = QFileInfo(package).completeBaseName();

  // One refused import: a file in the office's import folder, the arguments for it and a part of
  // the message expected. Without extra arguments the import runs with --yes, so the refusal
  // cannot come from an unanswered question.
  struct Case {
    const char* name;
    QString file;
    QStringList extra;
    QString message;
  };
  std::vector<Case> cases;
  {
    QTemporaryDir d;
    const QString p = rebuilt(package, d.path(), [](const QString& w) {
      QFile f(QDir(w).filePath(QStringLiteral("EXP_DOCS.DBF")));
      ASSERT_TRUE(f.open(QIODevice::ReadWrite))
          << "members: " << QDir(w).entryList().join(u' ').toStdString();
      // Overwrites the last byte but one. The size stays the same, so only a check of the contents
      // can find the change.
      f.seek(f.size() - 2);
      f.write("#");
    });
    // Each case gets a file name of its own, so that they lie side by side and can be told apart
    // in the list at the end. The copy is made before the temporary directory is removed at the
    // end of the block.
    const QString to = QDir(in).filePath(stem + QStringLiteral("_CHANGED.ISM"));
    QFile::copy(p, to);
    cases.push_back(
        {"changed", to, {}, QStringLiteral("EXP_DOCS.DBF is damaged or has been changed")});
  }
  {
    QTemporaryDir d;
    const QString p = rebuilt(package, d.path(), [](const QString& w) {
      // The name is compared without regard to case, as the unpacked member may be written either
      // way.
      for (const QString& f : QDir(w).entryList(QDir::Files))
        if (f.compare(QLatin1String("EXP_DOCS.FPT"), Qt::CaseInsensitive) == 0) {
          ASSERT_TRUE(QDir(w).remove(f));
        }
    });
    const QString to = QDir(in).filePath(stem + QStringLiteral("_MISSING.ISM"));
    QFile::copy(p, to);
    cases.push_back({"missing", to, {}, QStringLiteral(" is missing")});
  }
  {
    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    const auto info = read_package_description(package);
    PackageTrailer lying = info->trailer;
    // The trailer now states an archive ten bytes shorter than it is, while the file keeps its
    // length, so the sizes no longer add up.
    lying.archive_size -= 10;
    bytes.replace(bytes.size() - kTrailerSize, kTrailerSize, lying.encode());
    const QString to = QDir(in).filePath(stem + QStringLiteral("_LYING.ISM"));
    // Closed at the end of the block, so the bytes are on disk before the import reads them.
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    cases.push_back({"lying trailer", to, {}, QStringLiteral("which the file does not hold")});
  }
  {
    // An unchanged package under its own name; only the vessel asked for is another one.
    const QString to = QDir(in).filePath(QFileInfo(package).fileName());
    QFile::copy(package, to);
    cases.push_back({"another vessel",
                     to,
                     {QStringLiteral("--vessel"), QStringLiteral("СЕВЕРНАЯ ЗВЕЗДА")},
                     QStringLiteral("nothing imported")});
    // The reverse case: the right vessel is asked for, but the file name speaks of another one and
    // of all data. The contents are again unchanged, so the name alone must cause the refusal.
    const QString all =
        QDir(in).filePath(QStringLiteral("СЕВЕРНАЯ ЗВЕЗДА_ALL_01_01_2026_10_00.ISM"));
    QFile::copy(package, all);
    cases.push_back({"another vessel, all data",
                     all,
                     {QStringLiteral("--vessel"), kVessel},
                     QStringLiteral("Archives File Name Does Not Correspond to Ship's Name")});
  }

  // Taken once before the loop. Any case that imports a part would shift the counts for itself and
  // for those after it.
  const qsizetype documents = dump(office_docs()).size();
  const qsizetype nonconf = dump(office_year() + QStringLiteral("/NONCONF.dbf")).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name question is answered No (the default); every other question Yes.
    QStringList args{QStringLiteral("mail-import"), c.file};
    if (c.extra.isEmpty()) args << QStringLiteral("--yes");
    args += c.extra;
    const ToolRun r = admin(office_, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_EQ(dump(office_docs()).size(), documents);
    EXPECT_EQ(dump(office_year() + QStringLiteral("/NONCONF.dbf")).size(), nonconf);
    // A refused package must not be marked as imported, or it could not be tried again.
    EXPECT_FALSE(read_package_description(c.file)->imported);
  }
  const ToolRun listed = admin(office_, {QStringLiteral("mail-list"), QStringLiteral("--json")});
  QMap<QString, QString> states;
  for (const QJsonValue& v : QJsonDocument::fromJson(listed.out.toUtf8()).array())
    states[v.toObject().value(QLatin1String("file")).toString()] =
        v.toObject().value(QLatin1String("state")).toString();
  // Five files, five entries: the list shows damaged and refused packages too.
  EXPECT_EQ(states.size(), qsizetype(cases.size()));
  EXPECT_EQ(states[stem + QStringLiteral("_LYING.ISM")], QStringLiteral("damaged"));
  // The list does not notice a changed member, only a trailer that does not fit; the change comes
  // out at the import.
  EXPECT_EQ(states[stem + QStringLiteral("_CHANGED.ISM")], QStringLiteral("new"));
  expect_clean(office_docs());
}

TEST_F(ExchangeLoop, ARegisterInUseElsewhereRefusesTheWholeImport) {
  initialise_vessel();
  int sent = 0;
  const QString package = vessel_package(&sent);
  const QString received =
      QStringLiteral("%1/MAIL/IMPORT/%2").arg(office_, QFileInfo(package).fileName());
  ASSERT_TRUE(QFile::copy(package, received));
  const qsizetype documents = dump(office_docs()).size();
  {
    // Another workstation works on the office's register meanwhile.
    auto held = xbase::Table::open((office_year() + QStringLiteral("/NONCONF.dbf")).toStdString());
    // Held open in this process until the end of the block, while the import runs in another.
    ASSERT_TRUE(held);
    const ToolRun r =
        admin(office_, {QStringLiteral("mail-import"), received, QStringLiteral("--yes")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is in use on another workstation")))
        << r.err.toStdString();
    // Only the register is in use, yet the documents must not go in either: the package is taken
    // whole or not at all.
    EXPECT_EQ(dump(office_docs()).size(), documents);
    EXPECT_FALSE(read_package_description(received)->imported);
  }
  // The register is free again, and the same file goes in completely, so the refusal has left
  // nothing behind.
  const ToolRun r =
      admin(office_, {QStringLiteral("mail-import"), received, QStringLiteral("--yes")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(dump(office_docs()).size(), documents + sent);
}

TEST_F(ExchangeLoop, MailOfAYearTheReceiverLacksWaitsUntilTheYearIsMade) {
  initialise_vessel();
  // The office's package, as if made on 31 December of last year.
  const QDate day = QDate::currentDate();
  add_documents(office_docs(), day, QStringLiteral("Office order"), 1,
                int(largest_key(dump(office_docs())) + 1));
  ASSERT_EQ(
      admin(office_, {QStringLiteral("copy-outgoing"), QStringLiteral("--vessel"), kVessel,
                      QStringLiteral("--from"), day.toString(Qt::ISODate), QStringLiteral("--to"),
                      day.toString(Qt::ISODate), QStringLiteral("--yes")})
          .status,
      0);
  const ToolRun made = admin(office_, {QStringLiteral("export-mail"), QStringLiteral("--vessel"),
                                       kVessel, QStringLiteral("--to"), QStringLiteral("Master"),
                                       QStringLiteral("--comment"), QStringLiteral("New Year")});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  const QString last_year = QString::number(day.year() - 1);
  QTemporaryDir work;
  const auto info = read_package_description(made.out);
  ASSERT_TRUE(info);
  // Only the date of this copy is changed; number of documents and the rest stay as exported.
  PackageDescription d = info->description;
  d.date_time = QStringLiteral("31.12.%1 23:50").arg(last_year);
  // The archive is taken out and sealed again untouched under the new description, so the year is
  // the one thing that differs from a normal package.
  const QString archive = recover_package_archive(made.out, work.path());
  ASSERT_FALSE(archive.isEmpty());
  const QString old = seal_package(archive, make_package_description(d));
  ASSERT_FALSE(old.isEmpty());
  // The file keeps the name given at export; the year must come from the description inside.
  const QString received =
      QStringLiteral("%1/MAIL/IMPORT/%2").arg(vessel_, QFileInfo(made.out).fileName());
  ASSERT_TRUE(QFile::copy(old, received));
  const QString year_docs = QStringLiteral("%1/VES_DATA/%2/userdocs.dbf").arg(vessel_, last_year);
  // The test makes sense only if the vessel does not have last year yet.
  ASSERT_FALSE(QFile::exists(year_docs));

  // Without --yes the missing year is not made, and the package stays as it was for the second try
  // below.
  const ToolRun no = admin(vessel_, {QStringLiteral("mail-import"), received});
  EXPECT_EQ(no.status, 1);
  EXPECT_TRUE(no.err.contains(QStringLiteral("There Is No Structure For ") + last_year))
      << no.err.toStdString();
  EXPECT_TRUE(no.err.contains(QStringLiteral("stays unimported"))) << no.err.toStdString();
  EXPECT_FALSE(read_package_description(received)->imported);
  const qsizetype this_year = dump(vessel_docs()).size();

  // Now the year may be made, and the mail goes into it rather than into the current one.
  const ToolRun yes =
      admin(vessel_, {QStringLiteral("mail-import"), received, QStringLiteral("--yes")});
  ASSERT_EQ(yes.status, 0) << yes.err.toStdString();
  ASSERT_TRUE(QFile::exists(year_docs));
  // A new year starts with a single row, the incoming folder, so a package of 2 documents gives 3
  // rows.
  EXPECT_EQ(dump(year_docs).size(), 1 + d.content.left(7).trimmed().toInt())
      << "the incoming folder, then the mail";
  EXPECT_EQ(dump(vessel_docs()).size(), this_year) << "the new year's documents stay as they are";
  expect_clean(year_docs);
}

}  // namespace
}  // namespace ism
