// The demo installation, made by the administration tool as the README's run command makes
// it (the page pictures need the tool's QGuiApplication), then read back through the opener.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

#include "DocxTestSupport.h"
#include "data/DataEnv.h"
#include "data/OpenTable.h"
#include "data/Opener.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "installation/DemoContent.h"
#include "installation/InitPublic.h"
#include "installation/Installation.h"
#include "platform/EmbeddedDocument.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "settings/CommonProcedures.h"
#include "settings/Login.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Returns the tool's exit code, or -1 if it has not finished in five minutes, in which case output
// is left untouched. The channels are merged so that error messages reach output too.
int run_admin(const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"), args);
  if (!p.waitForFinished(300000)) return -1;
  if (output) *output = QString::fromUtf8(p.readAll());
  return p.exitCode();
}

// Gives the value with its blanks, which matters where fields are joined into a key. A field that
// cannot be read looks the same as an empty one.
std::string text(xbase::Table& t, const char* field) {
  auto v = t.get_string(t.field_index(field));
  return v.ok() ? *v : std::string();
}
QString qtext(xbase::Table& t, const char* field) {
  return QString::fromStdString(text(t, field)).trimmed();
}
QByteArray bytes(xbase::Table& t, const char* field) {
  auto v = t.get_bytes(t.field_index(field));
  return v.ok() ? QByteArray::fromStdString(*v) : QByteArray();
}
// A failed read gives -1, which lies outside the ranges the tests accept, such as grades from 1 to
// 5.
double number(xbase::Table& t, const char* field) {
  auto v = t.get_number(t.field_index(field));
  return v.ok() ? *v : -1;
}

// Calls fn on every record of an open table, in record order.
void each(xbase::Table& t, const std::function<void()>& fn) {
  // A fatal assertion leaves this helper but not the test that called it. Checking skip also keeps
  // a failing table from looping forever. fn must not move the table's position, or records would
  // be missed or repeated.
  ASSERT_TRUE(t.top().ok());
  while (!t.eof()) {
    fn();
    ASSERT_TRUE(t.skip().ok());
  }
}

// One installation is made by the tool for the whole suite, as creating it is the slow part, and
// the tests share it on disk. Settings, workspace and prompter are new for each test, so open
// tables and changed paths do not carry over. Tests must leave the shared installation as they
// found it.
class DemoInstallationTest : public ::testing::Test {
 protected:
  // The result is stored rather than asserted here; SetUp checks it, so each test of the suite
  // fails with the tool's own output if creation went wrong.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    QString out;
    status_ =
        run_admin({QStringLiteral("create-installation"), root_, QStringLiteral("--demo")}, &out);
    output_ = out.toStdString();
  }
  static void TearDownTestSuite() { delete dir_; }

  void SetUp() override {
    ASSERT_EQ(status_, 0) << output_;
    // The settings must be in g_ before init_public works on it.
    ASSERT_TRUE(read_settings_file(join_path(root_, QStringLiteral("rada.mem")), g_).file_found);
    init_public(g_, prompter_, clock_);
  }

  // Opens a table by its program name, with year_path given for the tables of a year. The
  // reference points to a table held by ws_, so it must not be used after ws_.close or close_all.
  xbase::Table& open(const QString& name, const QString& year_path = {}) {
    OpenArgs args;
    if (!year_path.isEmpty()) args.year_path = year_path;
    const QString alias = opn_basa(env_, name, args);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a reference.
    EXPECT_FALSE(alias.isEmpty()) << name.toStdString();
    OpenTable* open = ws_.find(alias);
    EXPECT_TRUE(open->set_order(QString()).ok());  // record order: parents before children
    return open->table();
  }

  static QTemporaryDir* dir_;
  static QString root_;
  static int status_;
  static std::string output_;

  Globals g_;
  Workspace ws_;
  Pause pause_;
  ScriptedPrompter prompter_;
  SystemClock clock_;
  // Declared last because members are built in order of declaration and this one takes references
  // to the five above it.
  DataEnv env_{g_, ws_, prompter_, clock_, pause_};
};

QTemporaryDir* DemoInstallationTest::dir_ = nullptr;
QString DemoInstallationTest::root_;
int DemoInstallationTest::status_ = -1;
std::string DemoInstallationTest::output_;

// Every section of every base has its tree; every element with a template record has a
// word-processor file in doc_m; every picture page holds a JPEG and every listed factor exists.
TEST_F(DemoInstallationTest, TemplateTreesCarryTemplatesPagesAndKnownFactors) {
  QSet<QString> factors;
  each(open(QStringLiteral("ISM_REM")),
       [&] { factors << qtext(ws_.find("ISM_REM")->table(), "kod_ism"); });
  EXPECT_EQ(factors.size(), static_cast<int>(demo::factors().size()));
  int templates = 0, pictures = 0;
  for (int base = 1; base <= 5; ++base) {
    // The bases use the same table names, so dir_bas has to point to the right base before HEAD,
    // TEMPLAT or DOCUM is opened.
    g_.dir_bas = g_.base_dir(base);
    xbase::Table& head = open(QStringLiteral("HEAD"));
    QSet<QString> sections, images, keys;
    each(head, [&] {
      // prj_kod keeps its blanks and prj_key is trimmed. The template and page loops below join
      // the two in the same way; a different trimming in one place would make the lookups in keys
      // and images miss.
      const QString kod = QString::fromStdString(text(head, "prj_kod"));
      const QString key = qtext(head, "prj_key");
      sections << kod;
      keys << kod + key;
      // A parent of "0_" marks the top level, and a record with any other parent may not carry the
      // root's key "1_".
      if (qtext(head, "prj_parent") != QLatin1String("0_")) {
        EXPECT_NE(key, QStringLiteral("1_")) << "the root of a section sits at the top level";
      }
      auto isred = head.get_logical(head.field_index("isred"));
      if (isred.ok() && *isred) images << kod + key;
      // Trimming removes the field's padding and leaves the codes whole, since they fill their
      // blanks with underscores. "5_3_1_12" is then read as "5_3_" at 0 and "1_12" at 4.
      const QString list = QString::fromStdString(text(head, "ListIsmRem")).trimmed();
      for (int i = 0; i + 4 <= list.size(); i += 4)
        EXPECT_TRUE(factors.contains(list.mid(i, 4))) << list.toStdString();
    });
    EXPECT_EQ(sections.size(), g_.section_table(base).size()) << "base " << base;
    // The sets hold all that is needed from HEAD, so head is not used beyond this point.
    ws_.close_all();
    for (int s = 1; s <= g_.section_table(base).size(); ++s) {
      // The first section's tables have no number: section 1 is TEMPLAT and DOCUM, section 2 is
      // TEMPLAT2 and DOCUM2.
      const QString n = s == 1 ? QString() : QString::number(s);
      xbase::Table& templ = open(QStringLiteral("TEMPLAT") + n);
      each(templ, [&] {
        EXPECT_TRUE(keys.contains(QString::fromStdString(text(templ, "prj_kod")) +
                                  qtext(templ, "prj_key")));
        // A .docx is a ZIP package, and these are the bytes a ZIP file with content starts with.
        EXPECT_TRUE(bytes(templ, "doc_m").startsWith("PK\x03\x04"));
        ++templates;
      });
      xbase::Table& pages = open(QStringLiteral("DOCUM") + n);
      each(pages, [&] {
        const QString k = QString::fromStdString(text(pages, "prj_kod")) + qtext(pages, "prj_key");
        // A page whose element is flagged isred in HEAD has its picture in doc_m; the others must
        // have a readable embedded document in doc_g.
        if (images.contains(k)) {
          EXPECT_TRUE(bytes(pages, "doc_m").startsWith("\xFF\xD8\xFF"));
          ++pictures;
        } else {
          EXPECT_TRUE(parse_embedded_document(bytes(pages, "doc_g")).has_value())
              << k.toStdString();
        }
      });
      ws_.close_all();
    }
  }
  // Counted from the demo content itself, so a form without a template record, or a template
  // record too many, shows up as a difference.
  int forms = 0;
  for (const demo::Section& s : demo::sections())
    for (const demo::Element& e : s.elements) forms += e.form != demo::Form::None;
  EXPECT_EQ(templates, forms);
  EXPECT_GT(pictures, 10);
}

// The working vessel's year: root, the three system folders, documents from templates over
// several months with grades, received documents not yet read.
TEST_F(DemoInstallationTest, TheVesselsYearHasSystemFoldersAndGradedDocuments) {
  const int year = QDate::currentDate().year();
  xbase::Table& docs =
      open(QStringLiteral("USERDOCS"), Installation::year_path(Installation::branch_dir(1), year));
  QSet<QString> system_folders;
  QMap<QString, QString> folder_name;  // key -> caption
  QMap<QString, int> in_folder;        // caption -> documents in it
  QSet<int> months;
  int documents = 0, unread = 0, naming_the_vessel = 0;
  bool root = false;
  const QString vessel = QString::fromUtf8(demo::departments()[0].shipname);
  each(docs, [&] {
    const QString typ = qtext(docs, "typ_doc");
    // Depends on the record order set by open: a folder comes before what lies in it, so its
    // caption is already known. A document met before its folder would be counted under an empty
    // caption. Records of any type but "F" count here, not just "D".
    if (typ == QLatin1String("F"))
      folder_name[qtext(docs, "doc_key")] = qtext(docs, "doc_note");
    else
      ++in_folder[folder_name.value(qtext(docs, "doc_parent"))];
    if (typ == QLatin1String("F") && qtext(docs, "doc_syst") == QLatin1String("S"))
      system_folders << qtext(docs, "doc_note");
    if (qtext(docs, "doc_key") == QLatin1String("1_"))
      root = qtext(docs, "doc_note") == QString::fromUtf8(demo::departments()[0].shipname);
    if (typ == QLatin1String("D")) {
      ++documents;
      const double grade = number(docs, "num_dp");
      EXPECT_TRUE(grade >= 1 && grade <= 5);
      const QString kod_head = QString::fromStdString(text(docs, "kod_head"));
      // Four characters of section code are followed by ten of element key. A value with only the
      // code filled in still has length 14, so the next check looks at the rest.
      EXPECT_EQ(kod_head.size(), 14);
      EXPECT_FALSE(kod_head.mid(4).trimmed().isEmpty()) << "a full key, not a section code";
      auto doc = parse_embedded_document(bytes(docs, "doc_g"));
      ASSERT_TRUE(doc.has_value());
      EXPECT_EQ(doc->extension, QStringLiteral("DOCX"));
      EXPECT_TRUE(doc->bytes.startsWith("PK\x03\x04"));
      // Filled in for this vessel: its name is in the document's body.
      if (QString::fromUtf8(test::unzip(doc->bytes)["word/document.xml"]).contains(vessel))
        ++naming_the_vessel;
      auto date = docs.get_date(docs.field_index("doc_date"));
      // Empty dates are passed over, so they add no month and are not held to the current year.
      if (date.ok() && !date->empty()) {
        int y, m, d;
        date->to_ymd(y, m, d);
        EXPECT_EQ(y, year);
        months << m;
      }
      if (qtext(docs, "condition") == QLatin1String("R")) ++unread;
    }
  });
  EXPECT_TRUE(root);
  EXPECT_EQ(system_folders,
            (QSet<QString>{g_.name_incoming, g_.name_outgoing, g_.name_ControlDocs}));
  EXPECT_GT(documents, 50);
  EXPECT_EQ(unread, 2);
  // Equality with the number of documents means that not one of them lacks the vessel's name in
  // its body.
  EXPECT_EQ(naming_the_vessel, documents);
  EXPECT_EQ(in_folder.value(g_.name_incoming), 3);
  EXPECT_EQ(in_folder.value(g_.name_outgoing), 1);
  EXPECT_EQ(in_folder.value(g_.name_ControlDocs), 1);
  // Early in the year fewer months can be asked for: in January one is enough, in February two,
  // and from March on three.
  EXPECT_GE(months.size(), std::min(QDate::currentDate().month(), 3));
}

// The administrator of the README logs in with the stated password at level 7.
TEST_F(DemoInstallationTest, TheAdministratorHasTheReadmePasswordAndFullRights) {
  xbase::Table& users = open(QStringLiteral("USERLIST"));
  bool found = false;
  each(users, [&] {
    // Inside the callback, return moves on to the next record. The found flag then catches a list
    // without the administrator, where no check would have run.
    if (qtext(users, "us_name") != QLatin1String(demo::kAdminName)) return;
    found = true;
    // The second member stays empty; rights and password are both worked out from the three
    // numbers user1 to user3.
    UserEntry u{qtext(users, "us_name"),
                {},
                number(users, "user1"),
                number(users, "user2"),
                number(users, "user3")};
    EXPECT_EQ(rights_level(u), 7);
    // The password is padded with blanks to ten characters before it is encoded, so one of seven
    // characters gets three blanks. Without the padding the comparison would be made against a
    // different input.
    EXPECT_EQ(stored_password(u),
              uspass(QString::fromLatin1(demo::kAdminPassword).leftJustified(10, u' ')));
  });
  EXPECT_TRUE(found);
}

// Every record is reachable through every tag: the trees are built in index order.
TEST_F(DemoInstallationTest, EveryTagHoldsEveryRecord) {
  // Walks the table once per tag and compares the steps with the record count, so a record missing
  // from one index gives a lower number under that tag.
  auto check = [&](const QString& name, const QString& year_path) {
    OpenArgs args;
    if (!year_path.isEmpty()) args.year_path = year_path;
    const QString alias = opn_basa(env_, name, args);
    ASSERT_FALSE(alias.isEmpty()) << name.toStdString();
    OpenTable* open = ws_.find(alias);
    auto total = open->table().record_count();
    ASSERT_TRUE(total.ok());
    for (const QString& tag : open->tags()) {
      ASSERT_TRUE(open->set_order(tag).ok());
      uint32_t seen = 0;
      each(open->table(), [&] { ++seen; });
      EXPECT_EQ(seen, *total) << name.toStdString() << " tag " << tag.toStdString();
    }
    // Closed so that the next base can open its own table of the same name.
    ws_.close(alias);
  };
  for (int base = 1; base <= 5; ++base) {
    g_.dir_bas = g_.base_dir(base);
    check(QStringLiteral("HEAD"), {});
    check(QStringLiteral("DOCUM"), {});
    check(QStringLiteral("TEMPLAT"), {});
  }
  for (const char* name :
       {"ISM_REM", "ISM_TYP", "POSITION", "VESSEL", "USERLIST", "FIND_KEY", "FIND_DOC"})
    check(QString::fromLatin1(name), {});
  const QString year =
      Installation::year_path(Installation::branch_dir(1), QDate::currentDate().year());
  for (const char* name : {"USERDOCS", "NONCONF", "PERSON"}) check(QString::fromLatin1(name), year);
}

TEST_F(DemoInstallationTest, ASecondRunRefusesToOverwrite) {
  QString out;
  // A time-out would also give a non-zero result, but it leaves out empty, so the check for
  // "--force" below tells a real refusal from it.
  EXPECT_NE(
      run_admin({QStringLiteral("create-installation"), root_, QStringLiteral("--demo")}, &out), 0);
  EXPECT_TRUE(out.contains(QLatin1String("--force"))) << out.toStdString();
}

TEST_F(DemoInstallationTest, EveryTableChecksClean) {
  QDirIterator it(root_, {QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files,
                  QDirIterator::Subdirectories);
  // The count guards against a search that finds no tables, or too few, and would otherwise pass
  // without checking anything.
  int n = 0;
  while (it.hasNext()) {
    const QString t = it.next();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ISM_BINARY_DIR "/tools/ismdb"), {QStringLiteral("check"), t});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << t.toStdString() << ": " << p.readAll().toStdString();
    ++n;
  }
  EXPECT_GT(n, 60);
}

// doc_m holds the files' bytes: flagged binary and stored in raw blocks, so that another xBase
// reader hands them back as bytes instead of decoding a .docx or a JPEG as code page 1251.
TEST_F(DemoInstallationTest, DocumentMemosAreRawBytesForOtherReaders) {
  QDirIterator it(root_, {QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files,
                  QDirIterator::Subdirectories);
  int with_documents = 0;
  while (it.hasNext()) {
    const QString t = it.next();
    xbase::OpenOptions read;
    // The suite's installation is shared, so the tables are opened for reading only.
    read.read_only = true;
    auto table = xbase::Table::open(t.toStdString(), read);
    ASSERT_TRUE(table) << t.toStdString();
    const int doc = (*table)->field_index("doc_m");
    // A negative index means the table has no doc_m field, and it is left out of the count.
    if (doc < 0) continue;
    ++with_documents;
    EXPECT_TRUE((*table)->fields()[size_t(doc)].binary()) << t.toStdString();
    auto count = (*table)->record_count();
    // An empty table gives the other reader nothing to decode, but its field flag has been checked
    // by now.
    if (!count || *count == 0) continue;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The script reads all records with dbfread, which has to yield bytes or None for doc_m. A
    // failed assertion ends Python with a non-zero exit code, and its traceback comes back through
    // the merged channels.
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, dbfread\n"
                        "for r in dbfread.DBF(sys.argv[1], encoding='cp1251', lowernames=True):\n"
                        "  assert r['doc_m'] is None or isinstance(r['doc_m'], bytes)\n"),
         t});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << t.toStdString() << ": " << p.readAll().toStdString();
  }
  EXPECT_GT(with_documents, 5);
}

// On board the demo is the vessel's own: its year lives in VES_DATA and carries the office's
// folder with its five kinds; the departments hold the vessel alone.
TEST(DemoOnBoard, TheVesselsYearIsInVesDataWithTheOfficeFolders) {
  QTemporaryDir dir;
  const QString root = dir.filePath(QStringLiteral("ship"));
  QString out;
  ASSERT_EQ(run_admin({QStringLiteral("create-installation"), root, QStringLiteral("--demo"),
                       QStringLiteral("--ship"), QStringLiteral("Капитан Воронин")},
                      &out),
            0)
      << out.toStdString();
  Globals g;
  // Set before the settings are read and init_public runs, so that both work on a ship's Globals.
  // The ship's settings file also has another name than the office's.
  g.is_ship = true;
  ASSERT_TRUE(read_settings_file(join_path(root, QStringLiteral("rud_ized.mem")), g).file_found);
  ScriptedPrompter prompter;
  SystemClock clock;
  init_public(g, prompter, clock);
  Workspace ws;
  Pause pause;
  DataEnv env{g, ws, prompter, clock, pause};

  OpenArgs args;
  args.year_path = Installation::year_path(QStringLiteral("VES_DATA"), QDate::currentDate().year());
  const QString alias = opn_basa(env, QStringLiteral("USERDOCS"), args);
  ASSERT_FALSE(alias.isEmpty());
  xbase::Table& docs = ws.find(alias)->table();
  QMap<QString, QString> system;  // key -> caption of the system folders
  QMap<QString, QString> parent;
  // The order of the records does not matter here, because the maps are consulted only after the
  // walk has ended.
  each(docs, [&] {
    if (qtext(docs, "typ_doc") == QLatin1String("F") &&
        qtext(docs, "doc_syst") == QLatin1String("S")) {
      system[qtext(docs, "doc_key")] = qtext(docs, "doc_note");
      parent[qtext(docs, "doc_note")] = qtext(docs, "doc_parent");
    }
  });
  // This must be fatal. With the office folder absent, key() would return an empty string, and
  // value() returns the same for a missing kind, so the comparisons below would pass on an empty
  // tree.
  ASSERT_TRUE(parent.contains(g.name_Office));
  const QString office_key = system.key(g.name_Office);
  for (const char* kind :
       {"Приказы", "Распоряжения", "Инструктивные Письма", "Корректирующие Действия", "Другие"})
    EXPECT_EQ(parent.value(QString::fromUtf8(kind)), office_key) << kind;
  ws.close_all();

  const QString ships = opn_basa(env, QStringLiteral("VESSEL"), {});
  ASSERT_FALSE(ships.isEmpty());
  auto count = ws.find(ships)->table().record_count();
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 1u);
}

}  // namespace
}  // namespace ism
