// The headless document commands on a demo installation: two processes making documents at
// once get distinct keys and leave a consistent index, and every refusal gives its message,
// status 1 and no change.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "platform/EmbeddedDocument.h"
#include "xbase/Table.h"

namespace ism {
namespace {

struct ProcessRun {
  int status = -1;
  QString out;
  QString err;
};

ProcessRun run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ProcessRun r;
  if (!p.waitForFinished(120000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  r.err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
  return r;
}

const QString kShip = QStringLiteral("КАПИТАН ВОРОНИН");

class DocumentCommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    const ProcessRun made =
        run(QStringLiteral(ISM_ADMIN_EXE),
            {QStringLiteral("create-installation"), root_, QStringLiteral("--demo")});
    ASSERT_EQ(made.status, 0) << qPrintable(made.err);
  }
  static void TearDownTestSuite() { delete dir_; }

  static ProcessRun admin(QStringList args) {
    args.prepend(root_);
    args.prepend(QStringLiteral("--installation"));
    return run(QStringLiteral(ISM_ADMIN_EXE), args);
  }
  static QString year() { return QString::number(QDate::currentDate().year()); }
  static QString userdocs() {
    return root_ + QStringLiteral("/BR_00001/") + year() + QStringLiteral("/userdocs.dbf");
  }
  static qint64 live_rows() {
    auto t = xbase::Table::open(userdocs().toStdString(), {});
    qint64 n = 0;
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1)) ++n;
    return n;
  }
  QString file_of(const QByteArray& bytes, const QString& name) {
    const QString path = dir_->filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  static QTemporaryDir* dir_;
  static QString root_;
};

QTemporaryDir* DocumentCommandLine::dir_ = nullptr;
QString DocumentCommandLine::root_;

TEST_F(DocumentCommandLine, TwoProcessesMakingDocumentsGetDistinctKeys) {
  constexpr int kEach = 40;
  const QString loop = QStringLiteral(
                           "for i in $(seq %1); do \"%2\" --installation \"%3\" doc-new --vessel "
                           "\"%4\" --year %5 --template 1:4:4 --folder 5 || exit 1; done")
                           .arg(kEach)
                           .arg(QStringLiteral(ISM_ADMIN_EXE), root_, kShip, year());
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop});
  QStringList keys;
  for (QProcess* p : {&a, &b}) {
    ASSERT_TRUE(p->waitForFinished(300000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    keys += QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }
  EXPECT_EQ(keys.size(), 2 * kEach);
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 2 * kEach);
  const ProcessRun check = run(QStringLiteral(ISM_ISMDB), {QStringLiteral("check"), userdocs()});
  EXPECT_EQ(check.status, 0) << qPrintable(check.out + check.err);
}

TEST_F(DocumentCommandLine, RefusalsGiveTheMessageStatusOneAndChangeNothing) {
  QByteArray big(512001, 'x');
  const QByteArray fake("GIF89a, not a pdf");
  const QString big_path = file_of(big, QStringLiteral("big.jpg"));
  const QString fake_path = file_of(fake, QStringLiteral("fake.pdf"));
  const QString common = QStringLiteral("--vessel|%1|--year|%2").arg(kShip, year());
  struct Case {
    QStringList args;
    QString message;
  };
  const Case cases[] = {
      {{"doc-new", "--picture", big_path},
       QStringLiteral("A Size of the Selected File is Very Big (512001 Bytes)")},
      {{"doc-new", "--pdf", fake_path}, QStringLiteral(" Is Not a PDF Document ...")},
      {{"doc-new", "--template", "1:4:999"}, QStringLiteral("Отсутствует шаблон ...")},
      {{"--yes", "doc-move", "--keys", "5", "--to-vessel", kShip, "--to-year", year(), "--folder",
        "5"},
       QStringLiteral("Can't Be Moved Into Itself ...")},
      {{"--yes", "doc-delete", "--keys", "5"}, QStringLiteral("Is Not Empty ...")},
      {{"doc-delete", "--keys", "6"}, QStringLiteral("Do You Want to Delete ")},  // answered No
      {{"doc-folder", "--name", "X", "--folder", "2"}, QStringLiteral("Is The System Folder...")},
      {{"doc-rename", "--key", "2", "--name", "X"},
       QStringLiteral("a system folder is not renamed")},
      {{"doc-rename", "--key", "6", "--name", "X"},
       QStringLiteral("a document made from a template keeps its name")},
  };
  const qint64 before = live_rows();
  for (const Case& c : cases) {
    QStringList args = c.args;
    const int at = args.first() == QLatin1String("--yes") ? 2 : 1;
    const QStringList extra = common.split(u'|');
    for (int i = 0; i < extra.size(); ++i) args.insert(at + i, extra[i]);
    const ProcessRun r = admin(args);
    EXPECT_EQ(r.status, 1) << qPrintable(args.join(u' '));
    EXPECT_TRUE(r.err.contains(c.message)) << qPrintable(r.err);
  }
  // A record held by another workstation.
  {
    auto other = xbase::Table::open(userdocs().toStdString(), {});
    ASSERT_TRUE((*other)->lock_record(6).ok());  // "6_"
    const ProcessRun r =
        admin({"--yes", "doc-delete", "--vessel", kShip, "--year", year(), "--keys", "6"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Document is Being Edited Now...")))
        << qPrintable(r.err);
  }
  EXPECT_EQ(live_rows(), before);
  const ProcessRun cleared =
      admin({"--yes", "clear-incoming", "--vessel", kShip, "--year", year()});
  EXPECT_EQ(cleared.status, 0) << qPrintable(cleared.err);
  EXPECT_EQ(cleared.out.trimmed(), QStringLiteral("Удалено 3 Документа ..."));
}

// The document stays locked for editing while its editor runs: a second editor and the commands
// that would remove it are refused, every save lands in the record, and the lock goes with the
// editor.
TEST_F(DocumentCommandLine, EditingHoldsTheEditLockWhileTheEditorRuns) {
  const ProcessRun made = admin(
      {"doc-new", "--vessel", kShip, "--year", year(), "--template", "1:4:4", "--folder", "5"});
  ASSERT_EQ(made.status, 0) << qPrintable(made.err);
  const QString key = made.out.trimmed();
  const QString release = dir_->filePath(QStringLiteral("release"));
  // An editor that saves, waits for the test, saves again and ends.
  const QString editor = file_of(QStringLiteral("#!/bin/sh\n"
                                                "printf EDITED-ONE >> \"$1\"\n"
                                                "while [ ! -e '%1' ]; do sleep 0.1; done\n"
                                                "printf EDITED-TWO >> \"$1\"\n"
                                                "sleep 1.5\n")
                                     .arg(release)
                                     .toUtf8(),
                                 QStringLiteral("editor.sh"));
  QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QStringList edit{"--installation", root_,   "doc-edit", "--vessel", kShip, "--year",
                         year(),           "--key", key,        "--editor", editor};
  QProcess first;
  first.start(QStringLiteral(ISM_ADMIN_EXE), edit);
  ASSERT_TRUE(first.waitForReadyRead(60000));
  const QString edited_file =
      QString::fromUtf8(first.readLine()).trimmed().remove(QStringLiteral("doc-edit: editing "));
  EXPECT_TRUE(edited_file.endsWith(QStringLiteral(".DOCX"), Qt::CaseInsensitive))
      << qPrintable(edited_file);

  const qint64 before = live_rows();
  const QString other_year = QString::number(QDate::currentDate().year() - 1);
  const QStringList refused[] = {
      edit.mid(2),
      {"--yes", "doc-delete", "--vessel", kShip, "--year", year(), "--keys", key},
      {"--yes", "doc-move", "--vessel", kShip, "--year", year(), "--keys", key, "--to-vessel",
       kShip, "--to-year", other_year, "--folder", "1"},
  };
  for (const QStringList& args : refused) {
    const ProcessRun r = admin(args);
    EXPECT_EQ(r.status, 1) << qPrintable(args.join(u' '));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Document is Being Edited Now...")))
        << qPrintable(r.err);
  }
  EXPECT_EQ(live_rows(), before);

  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_TRUE(first.readAllStandardOutput().contains(" changes stored"));

  auto t = xbase::Table::open(userdocs().toStdString(), {});
  ASSERT_TRUE(t.ok());
  QByteArray stored;
  for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1))
    if (QString::fromStdString(*(*t)->get_string((*t)->field_index("doc_key"))).trimmed() == key)
      stored = QByteArray::fromStdString(*(*t)->get_bytes((*t)->field_index("doc_g")));
  const auto document = parse_embedded_document(stored);
  ASSERT_TRUE(document.has_value());
  EXPECT_TRUE(document->bytes.endsWith("EDITED-ONEEDITED-TWO"));
  EXPECT_EQ(document->extension, QStringLiteral("DOCX"));

  // With the editor gone the document can be edited again.
  QStringList again = edit.mid(2);
  again.last() = QStringLiteral("/bin/true");
  const ProcessRun second = admin(again);
  EXPECT_EQ(second.status, 0) << qPrintable(second.err);
}

}  // namespace
}  // namespace ism
