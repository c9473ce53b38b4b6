// Copying documents to the outgoing folder on a vessel installation: which documents qualify,
// a range reaching into last year, a second run, and the keys the copies get.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "data/Opener.h"
#include "exchange/ExchangeSite.h"
#include "exchange/OperativeCopy.h"
#include "exchange/OutgoingCopy.h"
#include "installation/Installation.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// One document to be appended. The type, the system mark and the date decide whether it is copied;
// the note serves as its name in the checks and as the source of its bytes.
struct Doc {
  QDate date;
  const char* typ;
  const char* syst;
  const char* note;
};

class Outgoing : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallationOptions o;
    o.root = dir_.filePath("ship");
    o.ship = QStringLiteral("НОРД");
    o.admin_password = QStringLiteral("secret");
    Installation inst(prompter_, clock_);
    ASSERT_TRUE(inst.create(o).ok());
    g_ = inst.globals();
    // The tests' range runs from December 2025 into January 2026, so both year folders must exist
    // before documents are added.
    for (int year : {2025, 2026})
      ASSERT_TRUE(Installation::make_year_dir(g_, "VES_DATA", year).ok());
    site_ = std::make_unique<ExchangeSite>(g_, prompter_, clock_, QStringLiteral("НОРД"),
                                           QStringLiteral("VES_DATA"));
  }

  // Appends documents to a year's USERDOCS; the first call of a year makes the outgoing folder.
  void add(const QString& year, const std::vector<Doc>& docs) {
    DataEnv& env = site_->env();
    ASSERT_FALSE(
        opn_basa(env, "USERDOCS", OpenArgs().set_year_path(site_->year_path(year)).set_alias("T"))
            .isEmpty());
    // One key source serves the folder and the documents of this call, so they take their keys
    // from the same sequence.
    NextDocKey next;
    // A second call for the same year finds the folder and adds no other; the tests look it up by
    // its name and expect a single one.
    if (find_folder(env.ws.find("T")->table(), g_.name_outgoing).isEmpty()) {
      ASSERT_TRUE(append_system_folder(env, "T", next, g_.name_outgoing));
    }
    for (const Doc& d : docs) {
      RecordValues v;
      v.set("doc_parent", std::string("50_"));  // some folder of the tree
      // The table's date is a Julian day number, the same count QDate uses: 3 January 2026 is
      // 2461044.
      v.set("doc_date", xbase::Date{int32_t(d.date.toJulianDay())});
      v.set("typ_doc", std::string(d.typ));
      v.set("doc_syst", std::string(d.syst));
      v.set("doc_note", std::string(d.note));
      // The content is derived from the note, "january report bytes" for example, so a copy can be
      // checked without keeping the original at hand.
      v.set("doc_g", xbase::Bytes{std::string(d.note) + " bytes"});
      ASSERT_TRUE(append_document(env, "T", next, v));
    }
    // Frees the alias T for the next call and leaves the table closed before the copying starts.
    env.ws.close("T");
  }

  struct Row {
    QString key, parent, note, bytes;
  };
  // Reads a year's USERDOCS in full, folders included, so the sizes the tests compare count the
  // outgoing folder as a record.
  std::vector<Row> rows(const QString& year) {
    std::vector<Row> out;
    DataEnv& env = site_->env();
    EXPECT_FALSE(
        opn_basa(env, "USERDOCS", OpenArgs().set_year_path(site_->year_path(year)).set_alias("R"))
            .isEmpty());
    xbase::Table& t = env.ws.find("R")->table();
    for (auto st = t.top(); st.ok() && !t.eof(); st = t.skip()) {
      auto g = t.get_bytes(t.field_index("doc_g"));
      out.push_back({field_text(t, "doc_key"), field_text(t, "doc_parent"),
                     field_text(t, "doc_note"), g ? QString::fromStdString(*g) : QString()});
    }
    env.ws.close("R");
    return out;
  }

  QTemporaryDir dir_;
  ScriptedPrompter prompter_;
  // The clock stands on the last day of the range used below, so the result does not depend on the
  // day the tests run.
  FixedClock clock_{QDateTime(QDate(2026, 1, 10), QTime(9, 0))};
  Globals g_;
  // Declared last and so destroyed first, while the prompter, the clock and the globals it was
  // built with still exist.
  std::unique_ptr<ExchangeSite> site_;
};

TEST_F(Outgoing, CopiesQualifyingDocumentsOfBothYearsWithNewKeys) {
  // Of these three only the report of 5 December qualifies: 30 November is one day before the
  // range, and type F is a folder.
  add("2025", {{QDate(2025, 12, 5), "D", "", "december report"},
               {QDate(2025, 11, 30), "D", "", "too early"},
               {QDate(2025, 12, 6), "F", "", "a folder"}});
  add("2026", {{QDate(2026, 1, 3), "D", "", "january report"},
               {QDate(2026, 1, 4), "I", "S", "received picture"},
               {QDate(2026, 1, 9), "A", "", "manual pdf"}});
  const QDate from(2025, 12, 1), to(2026, 1, 10);
  EXPECT_EQ(count_outgoing(*site_, from, to), 3);
  EXPECT_EQ(count_outgoing(*site_, to, from), 0) << "a range ending before it begins";

  prompter_.answer(Button::Yes);
  const ExchangeResult r = copy_to_outgoing(*site_, from, to);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(prompter_.dialogs().value(0), copy_question(g_, 3));
  const auto after = rows("2026");
  QString outgoing;
  // The folder is a record like the documents, known by its note; its key is what the copies carry
  // as their parent.
  for (const Row& row : after)
    if (row.note == g_.name_outgoing) outgoing = row.key;
  QSet<QString> keys;
  QStringList copied;
  for (const Row& row : after) {
    // Keys must be unique over the whole year table: the folder, three originals and three copies
    // give seven different ones.
    EXPECT_FALSE(keys.contains(row.key)) << row.key.toStdString();
    keys.insert(row.key);
    if (row.parent == outgoing) {
      copied << row.note;
      EXPECT_EQ(row.bytes, row.note + " bytes") << "the document itself travels";
    }
  }
  copied.sort();
  EXPECT_EQ(copied, (QStringList{"december report", "january report", "manual pdf"}));
  // The folder and the three documents added above.
  EXPECT_EQ(rows("2025").size(), 4u) << "the sources stay where they are";

  // A second run copies the originals once more, never the copies already in the folder.
  prompter_.answer(Button::Yes);
  EXPECT_EQ(copy_to_outgoing(*site_, from, to).count, 3);
  int in_folder = 0;
  for (const Row& row : rows("2026")) in_folder += row.parent == outgoing;
  // Three copies from each run. Had the second run taken the folder's contents as sources too,
  // there would be nine.
  EXPECT_EQ(in_folder, 6);
}

TEST_F(Outgoing, NoMeansNothingIsCopied) {
  add("2026", {{QDate(2026, 1, 3), "D", "", "january report"}});
  const auto before = rows("2026").size();
  prompter_.answer(Button::No);
  // A declined question is reported as not ok, and the record count below shows that nothing was
  // appended before the answer.
  EXPECT_FALSE(copy_to_outgoing(*site_, QDate(2026, 1, 1), QDate(2026, 1, 10)).ok);
  EXPECT_EQ(rows("2026").size(), before);
}

}  // namespace
}  // namespace ism
