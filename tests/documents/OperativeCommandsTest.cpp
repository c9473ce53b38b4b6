// The document and folder commands of the operative side: new records and their keys and
// places, the size limits of chosen files, deleting with its refusals, clearing the incoming
// folder, and the counted Russian messages.
#include <gtest/gtest.h>

#include <QFile>

#include "OperativeFixture.h"
#include "documents/DocumentMessages.h"
#include "documents/OperativeCommands.h"
#include "documents/TemplateFile.h"
#include "platform/Clock.h"
#include "platform/EmbeddedDocument.h"
#include "platform/ScriptedPrompter.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using test::doc;
using test::folder;

const QString kShip = QStringLiteral("NORD STAR");
const QString kBranch = QStringLiteral("BR_00001");

// Each test gets its own installation on disk and a clock stopped at 15.06.2025 10:00, so the date
// a command writes can be compared literally. Tests queue button answers in prompter_, run a
// command, and then read the year file again to see what was really stored.
class OperativeCommandsTest : public ::testing::Test {
 protected:
  OperativeCommandsTest() : clock_(QDateTime(QDate(2025, 6, 15), QTime(10, 0))) {
    // Only the path is set here; no directory is made for it.
    inst_.g.dir_tmp = inst_.g.SPR_soft + QStringLiteral("/TMP");
    // Key 4_ is skipped on purpose, so keys and record numbers differ: 5_ is record 4, 6_ is
    // record 5, and 8_ is record 7. The highest key is 8_, which makes 9_ the next free one.
    inst_.make_year(kBranch, 2025,
                    {folder("1_", "0_", kShip), folder("2_", "0_", inst_.g.name_incoming, true),
                     folder("3_", "0_", inst_.g.name_outgoing, true),
                     folder("5_", "1_", QStringLiteral("Журналы")),
                     doc("6_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 10)),
                     doc("7_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 20)),
                     doc("8_", "2_", QStringLiteral("Письмо"), QDate(2025, 3, 7))});
  }

  // Every call gives a new command object over the same env_, so queued answers and the year file
  // carry over from one object to the next.
  OperativeCommands commands() {
    return OperativeCommands(env_, kBranch, QStringLiteral("2025"), kShip);
  }

  // The file is closed when f goes out of scope, so the bytes are on disk before the caller uses
  // the path. Reusing a name replaces the old contents, because WriteOnly truncates.
  QString file_of(const QByteArray& bytes, const QString& name) {
    const QString path = inst_.g.SPR_soft + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  // The result points into rows, so the vector must outlive it: keep rows() in a local before
  // using the record, and pass a temporary only for a null test. Stored keys may be padded to the
  // field width, hence the trim.
  const OperativeRecord* record(const std::vector<OperativeRecord>& rows, const QString& key) {
    for (const auto& r : rows)
      if (r.doc_key.trimmed() == key) return &r;
    return nullptr;
  }
  // Reads the file anew on each call, so a result taken before a command does not show what the
  // command changed.
  std::vector<OperativeRecord> rows() { return inst_.records(kBranch, 2025); }

  // A field of record `key` as stored (memo fields: their data).
  std::string stored(const QString& key, const char* field) {
    // A separate handle is opened for each call, so the value comes from the file and not from the
    // state of the command object. Field 0 is doc_key.
    auto t = xbase::Table::open(inst_.userdocs(kBranch, 2025).toStdString(), {});
    EXPECT_TRUE(t.ok());
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1)) {
      if (QString::fromStdString(*(*t)->get_string(0)).trimmed() != key) continue;
      return *(*t)->get_bytes((*t)->field_index(field));
    }
    // An unknown key gives an empty string, which fails any comparison with real content but
    // cannot be told from an empty field.
    return {};
  }

  // env_ is built from the members above it and must stay below them: members are initialised in
  // declaration order and destroyed in reverse.
  test::OperativeInstallation inst_;
  ScriptedPrompter prompter_;
  FixedClock clock_;
  Workspace ws_;
  test::NoPause pause_;
  DataEnv env_{inst_.g, ws_, prompter_, clock_, pause_, nullptr};
};

TEST(DocumentMessages, CountedWordsFollowTheLastTwoDigits) {
  using docmsg::Plural;
  // The last digit decides, except that 11, 12 and 14 at the end take Many. So 21 is One and 22 is
  // Few, while 111 and 112 are Many although they end in 1 and 2.
  const std::pair<qint64, Plural> cases[] = {
      {1, Plural::One},   {21, Plural::One},  {31, Plural::One},   {101, Plural::One},
      {2, Plural::Few},   {4, Plural::Few},   {22, Plural::Few},   {104, Plural::Few},
      {0, Plural::Many},  {5, Plural::Many},  {11, Plural::Many},  {12, Plural::Many},
      {14, Plural::Many}, {20, Plural::Many}, {111, Plural::Many}, {112, Plural::Many}};
  for (const auto& [n, form] : cases) EXPECT_EQ(docmsg::russian_plural(n), form) << n;
  // The verb changes too: the One form goes with "Удален", both other forms with "Удалено".
  EXPECT_EQ(docmsg::deleted_documents(1), QStringLiteral("Удален 1 Документ ..."));
  EXPECT_EQ(docmsg::deleted_documents(21), QStringLiteral("Удален 21 Документ ..."));
  EXPECT_EQ(docmsg::deleted_documents(3), QStringLiteral("Удалено 3 Документа ..."));
  EXPECT_EQ(docmsg::deleted_documents(22), QStringLiteral("Удалено 22 Документа ..."));
  EXPECT_EQ(docmsg::deleted_documents(7), QStringLiteral("Удалено 7 Документов ..."));
  EXPECT_EQ(docmsg::deleted_documents(11), QStringLiteral("Удалено 11 Документов ..."));
}

// document_extension receives bytes alone, with no file name, so the container signature and the
// names inside it have to decide.
TEST(TemplateFileTest, TheExtensionComesFromTheStoredBytes) {
  // Imitates an OLE compound file: the eight signature bytes, some filler, then the stream name
  // with a zero after each character, since such files keep their stream names in UTF-16. A search
  // for the plain one-byte name would not find it.
  auto compound = [](const char* stream) {
    QByteArray b("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    b += QByteArray(100, '\0');
    for (const char* c = stream; *c; ++c) b.append(*c).append('\0');
    return b;
  };
  // The first three share the ZIP signature and differ only in the inner part names or the
  // mimetype entry. Bytes that match nothing, as in the last case, fall back to .DOC.
  const std::pair<QByteArray, const char*> cases[] = {
      {QByteArray("PK\x03\x04....word/document.xml"), ".DOCX"},
      {QByteArray("PK\x03\x04....xl/workbook.xml"), ".XLSX"},
      {QByteArray("PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.text"), ".ODT"},
      {compound("WordDocument"), ".DOC"},
      {compound("Workbook"), ".XLS"},
      {QByteArray("{\\rtf1 hello}"), ".RTF"},
      {QByteArray("plain"), ".DOC"}};
  for (const auto& [bytes, ext] : cases) EXPECT_EQ(document_extension(bytes), QLatin1String(ext));
}

// Each limit is tested at its last accepted size and one byte above it, so an off-by-one
// comparison fails here.
TEST_F(OperativeCommandsTest, ChosenFilesAreHeldToTheirLimits) {
  const QByteArray pdf_head("%PDF-1.4\n");
  // An empty refusal means that the file is accepted.
  struct Case {
    qint64 size;
    ChosenFile kind;
    bool pdf;
    QString refusal;
  };
  // The picture limit is 500 * 1024 = 512000 bytes. Pdf stops at 1000 * 1024 = 1024000 and
  // FolderPicture at 1000000, yet both refusals say 1MB, so the message does not tell which limit
  // applied.
  const Case cases[] = {
      {512000, ChosenFile::Picture, false, {}},
      {512001, ChosenFile::Picture, false,
       QStringLiteral(
           "A Size of the Selected File is Very Big (512001 Bytes)\nMaximum Size is 500KB")},
      {1024000, ChosenFile::Pdf, true, {}},
      {1024001, ChosenFile::Pdf, true,
       QStringLiteral(
           "A Size of the Selected File is Very Big (1024001 Bytes)\nMaximum Size is 1MB")},
      {1000000, ChosenFile::FolderPicture, false, {}},
      {1000001, ChosenFile::FolderPicture, false,
       QStringLiteral(
           "A Size of the Selected File is Very Big (1000001 Bytes)\nMaximum Size is 1MB")},
  };
  for (const Case& c : cases) {
    QByteArray bytes(c.size, 'x');
    // Nine bytes are replaced by nine, so the file keeps the exact size under test while starting
    // like a PDF.
    if (c.pdf) bytes.replace(0, pdf_head.size(), pdf_head);
    const QString path = file_of(bytes, QStringLiteral("chosen.bin"));
    EXPECT_EQ(chosen_file_refusal(path, c.kind), c.refusal) << c.size;
  }
  // This file is far below the limit, so only its missing PDF header can cause the refusal. The
  // name ends in .pdf, which shows that the extension does not help.
  const QString fake = file_of("GIF89a not a pdf", QStringLiteral("fake.pdf"));
  EXPECT_EQ(chosen_file_refusal(fake, ChosenFile::Pdf),
            QStringLiteral("The File ") + fake + QStringLiteral(" Is Not a PDF Document ..."));
}

// One command object makes three records in a row, so each new key must take the records just
// written into account.
TEST_F(OperativeCommandsTest, NewRecordsTakeTheNextKeyAndTheirPlaceFromTheSelection) {
  const QString jpg = file_of("\xFF\xD8\xFF picture", QStringLiteral("photo.jpg"));
  OperativeCommands c = commands();
  // Beside a document of the incoming folder: into that folder, marked system.
  CommandResult r =
      c.create(QStringLiteral("   5"), {}, jpg, QStringLiteral("I"), 1, QStringLiteral("8_"));
  ASSERT_TRUE(r.done());
  // Keys are compared as numbers. The sequence 9_, 10_, 11_ proves it: as text "9_" sorts above
  // "10_", and the third record would have been given 10_ again.
  EXPECT_EQ(r.key, QStringLiteral("9_"));
  // Nothing selected: the top level; into a folder when a folder is selected.
  EXPECT_EQ(c.create({}, {}, {}, QStringLiteral("F"), 1, {}, QStringLiteral("Новая")).key,
            QStringLiteral("10_"));
  // No caption is passed here, so the record gets the default "New Folder" checked below.
  EXPECT_EQ(c.create({}, {}, {}, QStringLiteral("F"), 1, QStringLiteral("5_")).key,
            QStringLiteral("11_"));
  // Kept in a local because the pointers returned by record() refer to its elements.
  const auto after = rows();
  const OperativeRecord* picture = record(after, QStringLiteral("9_"));
  ASSERT_TRUE(picture);
  // The selected 8_ is a document, so its parent 2_ becomes the place. For 11_ the selection was
  // the folder 5_, which is itself the parent.
  EXPECT_EQ(picture->doc_parent.trimmed(), QStringLiteral("2_"));
  // The fixture gives 8_ no system mark, so the mark cannot have been copied from the selected
  // document.
  EXPECT_TRUE(picture->is_system());
  // With no text given the note is the date alone; when there is text, it follows the date after a
  // space.
  EXPECT_EQ(picture->doc_note.trimmed(), QStringLiteral("15.06.2025"));
  EXPECT_EQ(picture->doc_date, QDate(2025, 6, 15));
  // A picture is stored byte for byte in the memo field doc_m, whereas a document made from a
  // template goes into doc_g.
  EXPECT_EQ(stored(QStringLiteral("9_"), "doc_m"), std::string("\xFF\xD8\xFF picture"));
  EXPECT_EQ(QString::fromStdString(stored(QStringLiteral("9_"), "fil_ext")).trimmed(),
            QStringLiteral(".jpg"));
  EXPECT_EQ(record(after, QStringLiteral("10_"))->doc_parent.trimmed(), QStringLiteral("0_"));
  EXPECT_EQ(record(after, QStringLiteral("10_"))->doc_note.trimmed(), QStringLiteral("Новая"));
  EXPECT_EQ(record(after, QStringLiteral("11_"))->doc_parent.trimmed(), QStringLiteral("5_"));
  EXPECT_EQ(record(after, QStringLiteral("11_"))->doc_note.trimmed(), QStringLiteral("New Folder"));

  // No folder in a system folder: nothing is written.
  prompter_.clear();
  // 2_ takes new documents, as 9_ showed, but no new folders. The row count below confirms that
  // the refusal comes without a half-made record.
  EXPECT_EQ(c.create({}, {}, {}, QStringLiteral("F"), 1, QStringLiteral("2_")).outcome,
            Outcome::Refused);
  EXPECT_EQ(rows().size(), after.size());
}

TEST_F(OperativeCommandsTest, ADocumentFromATemplateEmbedsItAndAMissingFileIsReported) {
  const QByteArray docx("PK\x03\x04 word/document.xml");
  const QString path = file_of(docx, QStringLiteral("W1234567.DOCX"));
  OperativeCommands c = commands();
  // The first argument is four characters plus a key padded to ten, 14 in all, exactly the width
  // of kod_head. It is compared untrimmed below, so a shift or a lost space would show.
  const CommandResult r = c.create(QStringLiteral("   4") + QStringLiteral("4_").leftJustified(10),
                                   QStringLiteral("Отчёт о проверке"), path, QStringLiteral("D"), 2,
                                   QStringLiteral("6_"));
  ASSERT_TRUE(r.done());
  // doc_g does not hold the bare file: the bytes are wrapped together with an extension, which has
  // no dot here, unlike the ".jpg" kept in fil_ext. Parsing must give back the original bytes
  // unchanged.
  const auto embedded = parse_embedded_document(QByteArray::fromStdString(stored(r.key, "doc_g")));
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->extension, QStringLiteral("DOCX"));
  EXPECT_EQ(embedded->bytes, docx);
  const auto all = rows();
  const OperativeRecord* made = record(all, r.key);
  EXPECT_EQ(made->doc_note.trimmed(), QStringLiteral("15.06.2025 Отчёт о проверке"));
  EXPECT_EQ(made->doc_parent.trimmed(), QStringLiteral("5_"));
  EXPECT_EQ(made->kod_head, QStringLiteral("   44_        "));

  // Drops earlier dialogs so that the list below can be compared as a whole and prove that exactly
  // one message appeared.
  prompter_.clear();
  const QString gone = inst_.g.SPR_soft + QStringLiteral("/gone.docx");
  const CommandResult missing =
      c.create({}, QStringLiteral("x"), gone, QStringLiteral("D"), 1, QStringLiteral("6_"));
  EXPECT_TRUE(missing.done());  // the record stays, without content
  EXPECT_EQ(prompter_.dialogs(), QStringList{QStringLiteral("Template File ") + gone +
                                             QStringLiteral(" Does Not Exist ...")});
}

TEST_F(OperativeCommandsTest, DeletingFollowsTheRulesAndSelectsTheNeighbour) {
  OperativeCommands c = commands();
  // answers are queued before the call and dialogs must match in full and in order. An empty
  // dialogs list means that the command ends without asking anything.
  struct Refusal {
    const char* key;
    QList<Button> answers;
    Outcome outcome;
    QStringList dialogs;
  };
  // The question quotes the node's caption, with the document count for a folder. A document
  // without a number has a caption ending in a space, hence two spaces before the question mark
  // for 6_. The folder 5_ is refused only after the user has said Yes, so both dialogs are
  // expected.
  const Refusal refusals[] = {
      {"1_", {}, Outcome::Nothing, {}},  // top level: never
      {"2_", {}, Outcome::Nothing, {}},
      {"6_", {Button::No}, Outcome::Declined, {QStringLiteral("Do You Want to Delete Отчёт  ?")}},
      {"5_",
       {Button::Yes},
       Outcome::Refused,
       {QStringLiteral("Do You Want to Delete Журналы (2 Docs) ?"),
        QStringLiteral("The Folder Журналы Is Not Empty ...")}},
  };
  for (const Refusal& r : refusals) {
    prompter_.clear();
    for (Button b : r.answers) prompter_.answer(b);
    EXPECT_EQ(c.remove(QString::fromLatin1(r.key)).outcome, r.outcome) << r.key;
    EXPECT_EQ(prompter_.dialogs(), r.dialogs) << r.key;
  }
  EXPECT_EQ(rows().size(), 7u);

  // A record another workstation holds is left alone.
  {
    // The second handle plays the other workstation. Its lock lasts as long as other, so the block
    // must end before 6_ is deleted below, or that delete would be refused as well.
    auto other = xbase::Table::open(inst_.userdocs(kBranch, 2025).toStdString(), {});
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE((*other)->lock_record(5).ok());  // "6_"
    prompter_.clear();
    prompter_.answer(Button::Yes);
    EXPECT_EQ(c.remove(QStringLiteral("6_")).outcome, Outcome::Refused);
    // The lock is met only after the confirmation, so the refusal is the last dialog and not the
    // only one.
    EXPECT_EQ(prompter_.dialogs().last(), QStringLiteral("Document is Being Edited Now..."));
    EXPECT_EQ(rows().size(), 7u);
  }

  prompter_.answer(Button::Yes);
  CommandResult done = c.remove(QStringLiteral("6_"));
  EXPECT_TRUE(done.done());
  EXPECT_EQ(done.key, QStringLiteral("7_"));  // the next node
  prompter_.answer(Button::Yes);
  done = c.remove(QStringLiteral("8_"));  // the last node of the tree: the one before
  EXPECT_EQ(done.key, QStringLiteral("3_"));
  // Seven records less the two deleted.
  EXPECT_EQ(rows().size(), 5u);
  EXPECT_FALSE(record(rows(), QStringLiteral("6_")));
}

TEST_F(OperativeCommandsTest, ClearingTheIncomingFolderWalksEveryDepthOnceAndCounts) {
  // A subfolder with a document, and two folders that are each other's parent below it.
  inst_.make_year(
      kBranch, 2025,
      {folder("1_", "0_", kShip), folder("2_", "0_", inst_.g.name_incoming, true),
       doc("3_", "2_", QStringLiteral("Письмо"), QDate(2025, 3, 7)),
       folder("4_", "2_", QStringLiteral("Старое")),
       doc("5_", "4_", QStringLiteral("Акт"), QDate(2025, 3, 8)),
       folder("6_", "7_", QStringLiteral("Петля А")), folder("7_", "6_", QStringLiteral("Петля Б")),
       folder("8_", "4_", QStringLiteral("Вход в петлю")),
       folder("9_", "1_", QStringLiteral("Своя"))});
  // 7_ also hangs below 8_: the cycle 6_ <-> 7_ is reached from the incoming folder.
  {
    auto t = xbase::Table::open(inst_.userdocs(kBranch, 2025).toStdString(), {});
    ASSERT_TRUE((*t)->go(7).ok());
    // A record has one parent field, so 8_ takes the place of 6_ as the parent of 7_. From the
    // incoming folder the walk is then 2_ > 4_ > 8_ > 7_ > 6_, with 3_ beside 4_ and 5_ beside 8_.
    ASSERT_TRUE((*t)->replace((*t)->field_index("doc_parent"), std::string("8_")).ok());
    // Closed before the command runs, so that the changed parent is in the file and no second
    // handle stays open.
    ASSERT_TRUE((*t)->close().ok());
  }
  OperativeCommands c = commands();
  prompter_.answer(Button::No);
  EXPECT_EQ(c.clear_incoming().outcome, Outcome::Declined);
  EXPECT_EQ(rows().size(), 9u);
  prompter_.clear();
  prompter_.answer(Button::Yes);
  const CommandResult r = c.clear_incoming();
  EXPECT_TRUE(r.done());
  // Folders count as well as documents: 3_, 4_, 5_, 6_, 7_ and 8_. The incoming folder itself is
  // kept and not counted.
  EXPECT_EQ(r.count, 6);
  // The extra parentheses are needed because the preprocessor would otherwise split the braced
  // list at its commas.
  EXPECT_EQ(prompter_.dialogs(), (QStringList{QStringLiteral("Очистить Папку ВХОДЯЩАЯ ПОЧТА ?"),
                                              QStringLiteral("Удалено 6 Документов ...")}));
  QStringList left;
  for (const auto& row : rows()) left << row.doc_key.trimmed();
  // 9_ hangs below the vessel's root and not below the incoming folder, so it survives.
  EXPECT_EQ(left, (QStringList{"1_", "2_", "9_"}));
  // Nothing more to clear: no message.
  prompter_.clear();
  prompter_.answer(Button::Yes);
  // The question is asked even when the folder is empty; that is the single dialog counted below.
  EXPECT_EQ(c.clear_incoming().outcome, Outcome::Nothing);
  EXPECT_EQ(prompter_.dialogs().size(), 1);
}

// Editing goes through a buffer: read fills it, the test changes fields, and edit writes it back
// under the same key. What is stored depends on the record, so the results are read again from the
// file.
TEST_F(OperativeCommandsTest, RenamingKeepsTemplateNamesAndSystemFolders) {
  OperativeCommands c = commands();
  auto buffer = c.read(QStringLiteral("2_"));
  ASSERT_TRUE(buffer);
  EXPECT_FALSE(buffer->can_save());  // the incoming folder
  buffer = c.read(QStringLiteral("5_"));
  ASSERT_TRUE(buffer);
  buffer->doc_note = QStringLiteral("Журналы 2025");
  EXPECT_TRUE(c.edit(QStringLiteral("5_"), *buffer).done());
  buffer = c.read(QStringLiteral("6_"));
  // All three fields are changed in one buffer, which shows that edit ignores the new name of this
  // document but still saves its number and num_dp rather than refusing the whole edit.
  buffer->doc_note = QStringLiteral("чужое имя");
  buffer->doc_numb = QStringLiteral("17");
  buffer->num_dp = 3;
  EXPECT_TRUE(c.edit(QStringLiteral("6_"), *buffer).done());
  const auto after = rows();
  EXPECT_EQ(record(after, QStringLiteral("5_"))->doc_note.trimmed(),
            QStringLiteral("Журналы 2025"));
  EXPECT_EQ(record(after, QStringLiteral("6_"))->doc_note.trimmed(), QStringLiteral("Отчёт"));
  EXPECT_EQ(record(after, QStringLiteral("6_"))->doc_numb.trimmed(), QStringLiteral("17"));
  EXPECT_EQ(c.read(QStringLiteral("6_"))->num_dp, 3);
}

}  // namespace
}  // namespace ism
