// ism-admin manuals-export in the office and manuals-import on board: the vessel's bases and
// keywords follow the office's, its own documents stay; a package holding anything else is
// refused before a byte is written.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "xbase/Table.h"

namespace ism {
namespace {

// The status stays -1 when the program cannot be started, crashes or runs too long. It can then
// match neither the 0 nor the 1 that the tests expect.
struct ToolRun {
  int status = -1;
  QString out, err;
};

// Runs a program to its end and collects both streams. Standard output is trimmed so that a
// one-line answer can be compared whole, without its line end; standard error is kept as printed.
ToolRun tool(const QString& exe, const QStringList& args, const QString& cwd = {}) {
  QProcess p;
  if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
  p.start(exe, args);
  ToolRun r;
  // False after two minutes, and also when the program never started. The default result goes back
  // with empty texts, and a program still running is killed as p is destroyed.
  if (!p.waitForFinished(120000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Checksums of every file below a directory.
std::map<QString, QByteArray> tree_sums(const QString& root) {
  std::map<QString, QByteArray> out;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // Keyed by the path relative to the root, so two snapshots of one folder compare with == and a
    // name can be tested by its leading folder.
    out[QDir(root).relativeFilePath(f.fileName())] =
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  return out;
}

// The values of one text field of a table, trimmed.
QStringList column(const QString& table, const char* field) {
  QStringList out;
  // The ASSERT macros cannot be used in a function that returns a value, so a failed open is
  // recorded here and the empty list is returned below.
  auto t = xbase::Table::open(table.toStdString(), {});
  EXPECT_TRUE(t.ok()) << table.toStdString();
  if (!t) return out;
  for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip())
    if (auto v = (*t)->get_string((*t)->field_index(field)))
      out << QString::fromStdString(*v).trimmed();
  return out;
}

// Adds one record and fills a single field of it; replace writes to the current record, which is
// the one just appended. A failed ASSERT leaves this helper but not the calling test.
void append_text(const QString& table, const char* field, const char* value) {
  auto t = xbase::Table::open(table.toStdString(), {});
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE((*t)->append_blank().ok());
  ASSERT_TRUE((*t)->replace((*t)->field_index(field), std::string(value)).ok());
  // Closed before the test goes on, because ism-admin reads the same file from another process.
  ASSERT_TRUE((*t)->close().ok());
}

class ManualsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Child processes inherit the environment, so the password must be set before the first admin
    // call.
    qputenv("ISM_ADMIN_PASSWORD", "ISMDEMO");
    ASSERT_EQ(admin(office(), {"create-installation", office(), "--demo", "--force"}).status, 0);
    ASSERT_EQ(admin(ship(), {"create-installation", ship(), "--demo", "--force", "--ship",
                             "Капитан Воронин"})
                  .status,
              0);
  }
  QString office() const { return dir.filePath("office"); }
  QString ship() const { return dir.filePath("ship"); }
  ToolRun admin(const QString& inst, const QStringList& args) {
    // The installation option goes first and the arguments follow, so a test that passes "--yes"
    // puts it ahead of the command name.
    return tool(QStringLiteral(ISM_ADMIN_EXE), QStringList{"--installation", inst} + args);
  }
  QTemporaryDir dir;
};

TEST_F(ManualsCommand, AnOfficePackageUpdatesTheVesselsBasesAndKeywords) {
  // Values the vessel's demo data does not have, one in a base and one in the keywords, show later
  // whether the office's tables arrived.
  append_text(office() + "/VESSEL/head.dbf", "name", "ЭЛЕМЕНТ ИЗ ОФИСА");
  append_text(office() + "/CLASS/find_key.dbf", "key_name", "КЛЮЧ ИЗ ОФИСА");
  const QString package = dir.filePath("DOCUMS.rar");
  // Base 1 is exported whole and base 5 is narrowed to sections 2 and 3. COMPANY/templat4.dbf is
  // therefore in the package, while VESSEL has templat2.dbf and no templat4.dbf.
  const ToolRun e =
      admin(office(), {"manuals-export", "--bases", "1,5", "--sections", "5:2,3", package});
  ASSERT_EQ(e.status, 0) << qPrintable(e.err);
  EXPECT_EQ(e.out, package + " Has Been Created ...");
  const ToolRun list = tool("unzip", {"-Z1", package});
  EXPECT_TRUE(list.out.contains("VESSEL/templat2.dbf")) << qPrintable(list.out);
  EXPECT_FALSE(list.out.contains("VESSEL/templat4.dbf")) << qPrintable(list.out);
  EXPECT_TRUE(list.out.contains("COMPANY/templat4.dbf")) << qPrintable(list.out);
  EXPECT_TRUE(list.out.contains("CLASS/find_key.dbf")) << qPrintable(list.out);
  EXPECT_TRUE(list.out.contains("MANIFEST.SHA256")) << qPrintable(list.out);

  // Taken before either import, so the comparison at the end covers the declined run as well as
  // the accepted one.
  const auto documents = tree_sums(ship() + "/VES_DATA");
  const ToolRun no = admin(ship(), {"manuals-import", package});
  EXPECT_EQ(no.status, 1);  // "WARNING! Data Will Be Replaced ..." answered No
  EXPECT_FALSE(column(ship() + "/VESSEL/head.dbf", "name").contains("ЭЛЕМЕНТ ИЗ ОФИСА"));

  const ToolRun i = admin(ship(), {"--yes", "manuals-import", package});
  ASSERT_EQ(i.status, 0) << qPrintable(i.err);
  EXPECT_TRUE(column(ship() + "/VESSEL/head.dbf", "name").contains("ЭЛЕМЕНТ ИЗ ОФИСА"));
  // The keywords reach the vessel's own references, where its windows read them.
  EXPECT_TRUE(
      column(ship() + "/VES_DATA/CLASS/find_key.dbf", "key_name").contains("КЛЮЧ ИЗ ОФИСА"));
  // The package stores the keywords under CLASS/, but no such folder may appear at the root of the
  // vessel's installation.
  EXPECT_FALSE(QFileInfo::exists(ship() + "/CLASS"));
  auto after = tree_sums(ship() + "/VES_DATA");
  for (const auto& [name, sum] : documents) {
    // The keywords are replaced on purpose, so the vessel's references are left out of the
    // comparison; every other file must keep its bytes.
    if (name.startsWith("CLASS/")) continue;
    // A file the import removed fails here too: operator[] gives an empty value for it, which
    // never equals a checksum.
    EXPECT_EQ(after[name], sum) << qPrintable(name);
  }
  // The replaced tables' indexes were built afresh and check clean.
  const ToolRun check = tool(QStringLiteral(ISM_ISMDB), {"check", ship() + "/VESSEL/head.dbf"});
  EXPECT_EQ(check.status, 0) << qPrintable(check.out + check.err);
}

TEST_F(ManualsCommand, APackageWithAMemberOutsideTheBasesIsRefused) {
  const auto before = tree_sums(ship());
  struct Case {
    const char* name;
    QStringList members;  // relative to the package's root
  };
  QDir().mkpath(dir.filePath("pkg/VESSEL"));
  QDir().mkpath(dir.filePath("pkg/VES_DATA/CLASS"));
  QDir().mkpath(dir.filePath("pkg/CLASS"));
  // The files hold a single letter, so the cases turn on the members' names and not on readable
  // tables.
  for (const char* f : {"pkg/VESSEL/head.dbf", "pkg/rud_ized.mem",
                        "pkg/VES_DATA/CLASS/userlist.dbf", "pkg/CLASS/userlist.dbf"}) {
    QFile file(dir.filePath(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  // Every case also carries VESSEL/head.dbf, a member that is allowed. One wrong name must stop
  // the whole package, including the part that could have been imported.
  const std::vector<Case> cases = {
      {"a settings file", {"VESSEL/head.dbf", "rud_ized.mem"}},
      {"the vessel's data", {"VESSEL/head.dbf", "VES_DATA/CLASS/userlist.dbf"}},
      {"a reference the package does not carry", {"VESSEL/head.dbf", "CLASS/userlist.dbf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString package = dir.filePath("bad.zip");
    // zip adds to an archive that exists, so without this the members of the previous case would
    // still be inside and could cause the refusal.
    QFile::remove(package);
    // zip runs inside pkg, which makes the stored names relative to the package's root.
    ASSERT_EQ(tool("zip", QStringList{"-q", package} + c.members, dir.filePath("pkg")).status, 0);
    // With the question answered in advance, status 1 can come from the refusal alone and not from
    // a No.
    const ToolRun r = admin(ship(), {"--yes", "manuals-import", package});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("not a member of a manuals package")) << qPrintable(r.err);
    // The members are checked before the question is put, so the administrator is not asked about
    // a package that cannot be imported.
    EXPECT_FALSE(r.err.contains("WARNING")) << qPrintable(r.err);
    EXPECT_EQ(tree_sums(ship()), before);
  }
}

}  // namespace
}  // namespace ism
