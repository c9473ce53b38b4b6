// The header dialog (ed_ttrep) and the version editor (ed_head) as the user sees them: which
// fields show and may be changed for each kind of record, when saving is possible, and what a
// save writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "documents/DocumentKeys.h"
#include "documents/StoreFixture.h"
#include "documents/ui/ElementDialog.h"
#include "documents/ui/HeaderDialog.h"
#include "documents/ui/VersionDialog.h"
#include "references/ui/RefCall.h"

namespace ism {
namespace {

HeaderBuffer buffer_of(const char* kind, bool system = false) {
  HeaderBuffer b;
  b.doc_date = QDate(2005, 3, 14);
  b.typ_doc = QLatin1String(kind);
  // Depends on typ_doc, which therefore has to be filled first: a folder gets a plain name, every
  // other kind a name that begins with its date.
  b.doc_note = b.is_folder() ? QStringLiteral("New Folder") : QStringLiteral("14.03.2005 Акт");
  b.doc_numb = QString(15, u' ');
  b.system = system;
  return b;
}

bool has_caption(const QWidget& w, const QString& text) {
  // Asks isHidden() and not isVisible(): the dialog is never shown here, so isVisible() would be
  // false for every label, whereas isHidden() is true only for those hidden on purpose.
  for (const QLabel* l : w.findChildren<QLabel*>())
    if (l->text() == text && !l->isHidden()) return true;
  return false;
}

TEST(HeaderDialogTest, FieldsFollowTheKindOfRecord) {
  // Each row pairs a kind of record with what the dialog must allow. The name is locked for "D"
  // alone, and the date group is missing for folders alone.
  struct Case {
    const char* kind;
    bool system;
    bool name_editable;
    bool dated;  // date, number and orientation shown
    bool can_save;
  } cases[] = {
      {"D", false, false, true, true}, {"I", false, true, true, true},
      {"A", false, true, true, true},  {"F", false, true, false, true},
      {"F", true, true, false, false},  // a system folder: no renaming, nothing made in it
      {"D", true, false, true, true},   // a document may go into a system folder
  };
  for (const Case& c : cases) {
    // Adds the kind to any failure message, since all rows run through the same checks.
    SCOPED_TRACE(std::string(c.kind) + (c.system ? " system" : ""));
    HeaderDialog d(QStringLiteral("ADD"), QStringLiteral("Акт"), QStringLiteral("Журналы"),
                   buffer_of(c.kind, c.system));
    EXPECT_EQ(d.windowTitle(), " << ADD >> Акт");
    EXPECT_TRUE(has_caption(d, "Вы добавляете элемент в группу\n<< Журналы >> ..."));
    // The name box stays editable even for a system folder; there it is the disabled save button
    // that prevents a change.
    EXPECT_EQ(!d.note()->isReadOnly(), c.name_editable);
    EXPECT_EQ(has_caption(d, "Дата"), c.dated);
    EXPECT_EQ(has_caption(d, "Номер"), c.dated);
    // findChildren() returns hidden widgets too, so a count of 0 means that a folder's dialog has
    // no orientation buttons at all, not that they are concealed.
    EXPECT_EQ(d.findChildren<QRadioButton*>().size(), c.dated ? 2 : 0);
    EXPECT_EQ(d.save_button()->isEnabled(), c.can_save);
  }
}

TEST(HeaderDialogTest, TheBufferCarriesWhatWasTyped) {
  HeaderDialog d(QStringLiteral("EDIT"), QStringLiteral("Фото"), QStringLiteral("NORD"),
                 buffer_of("I"));
  d.note()->setText(QStringLiteral("Фото палубы"));
  d.findChild<QSpinBox*>()->setValue(3);
  // The buttons come in the order they were added to the dialog, so index 1 is the second
  // orientation, which the buffer reports as 2.
  auto options = d.findChildren<QRadioButton*>();
  ASSERT_EQ(options.size(), 2);
  options[1]->setChecked(true);  // "Album"
  EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Image1"))->toolTip(), "album.bmp");
  const HeaderBuffer b = d.buffer();
  EXPECT_EQ(b.doc_note, "Фото палубы");
  EXPECT_EQ(b.num_dp, 3);
  EXPECT_EQ(b.vert_hor, 2);

  // A document made from a template keeps its name whatever the box holds.
  HeaderDialog t(QStringLiteral("EDIT"), QStringLiteral("Акт"), QStringLiteral("NORD"),
                 buffer_of("D"));
  // setText() gets past the read-only state, which stops only the user's typing. The box now holds
  // another name, so the next check proves that buffer() does not take it for a "D" record.
  t.note()->setText(QStringLiteral("другое"));
  EXPECT_EQ(t.buffer().doc_note, "14.03.2005 Акт");
}

class VersionDialogTest : public ::testing::Test, public test::StoreFixture {};

TEST_F(VersionDialogTest, SavingOnlyAfterAChangeAndWritesTheRecord) {
  add({{1, "1_", "0_", 0, "ISM", "ISM", true}, {1, "4_", "1_", 0, "Форма", "Form", false}});
  {
    // The dialog lives in its own block, so it is gone before the record is read back and HEAD is
    // checked to be closed.
    VersionDialog d(env, 1, "4_", QStringLiteral("Форма"));
    EXPECT_EQ(d.objectName(), "ed_head");
    EXPECT_EQ(d.windowTitle(), "Форма");
    EXPECT_FALSE(d.save_button()->isEnabled());  // nothing changed yet
    d.checkn()->setText(QStringLiteral("2.1"));
    d.checkdate()->setText(QStringLiteral("31.02.2005"));  // not a date
    // The version number did change, but one invalid field is enough to keep saving off.
    EXPECT_FALSE(d.save_button()->isEnabled());
    d.checkdate()->setText(QStringLiteral("01.03.2005"));
    ASSERT_TRUE(d.save_button()->isEnabled());
    d.save();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // Read from the table and not from the dialog, to prove that the save reached the record.
  const ElementVersion v = read_element_version(env, 1, "4_");
  EXPECT_EQ(v.checkn, "2.1");
  EXPECT_EQ(v.checkdate, QDate(2005, 3, 1));
  EXPECT_FALSE(ws.used(QStringLiteral("HEAD")));  // closed again

  // Typing the same values back is no change.
  VersionDialog again(env, 1, "4_", QStringLiteral("Форма"));
  // Typing 2.2 and then the stored 2.1 must leave saving off, so the fields have to be compared
  // with the stored values; a flag set on the first edit would fail here.
  again.checkn()->setText(QStringLiteral("2.2"));
  again.checkn()->setText(QStringLiteral("2.1"));
  EXPECT_FALSE(again.save_button()->isEnabled());
}

}  // namespace
}  // namespace ism

namespace ism {
namespace {

class ElementDialogTest : public ::testing::Test, public test::StoreFixture {
 protected:
  ElementDialogTest() {
    // The last value is the norm of times a year. 0 stands for no norm and leaves the minimum and
    // maximum to the user.
    g.aTempl_when = {{"D", "Ежедневно", 365}, {"E", "По событию", 0}, {"M", "Ежемесячно", 12}};
    g.aTempl_who = {QStringLiteral("Капитан"), QStringLiteral("Старпом")};
    // The same two elements are put into the stored records and, further down, into the in-memory
    // tree; the keys in both must agree.
    add({{1, "1_", "0_", 0, "ISM", "ISM", true}, {1, "4_", "1_", 0, "Форма", "Form", false}});
    const QString alias = opn_basa(env, QStringLiteral("ISM_REM"));
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_FALSE(alias.isEmpty());
    // Refers to the table inside the work area, so it may be used only until the alias is closed.
    xbase::Table& t = ws.find(alias)->table();
    for (const char* code : {"0101", "0102"}) {
      EXPECT_TRUE(t.append_blank().ok());
      set(t, "kod_ism", code);
      set(t, "kod_typ", "01");
      set(t, "NAME_ism", std::string(code).substr(2));
      // The note has a line break in it on purpose: the factor list must show it as one line with
      // a blank in its place.
      EXPECT_TRUE(t.replace(t.field_index("NOTE_ISM"), std::string("Первая\r\nстрока")).ok());
    }
    ws.close(alias);
    std::vector<TreeRecord> records{{"1_", "0_", 0, 0, "ISM", {}, true},
                                    {"4_", "1_", 0, 0, "Форма", {}, false}};
    tree = DocumentTree::build(records);
  }
  // Does what a user does in the reference field: types a code and has it checked. An accepted
  // code goes to the factor list and the field is emptied.
  void choose_factor(ElementDialog& d, const char* code) {
    d.factor_field()->ref_name()->setText(QLatin1String(code));
    d.factor_field()->storclas(QStringLiteral("CHECK"));
  }
  QStringList factor_codes(ElementDialog& d) {
    QStringList out;
    for (int i = 0; i < d.factors()->topLevelItemCount(); ++i)
      out << d.factors()->topLevelItem(i)->text(0);
    return out;
  }
  DocumentTree tree;
};

TEST_F(ElementDialogTest, PeriodicityFactorsAndARefusedSaveThatStaysOpen) {
  ElementEditor editor(env, 1, tree);
  ElementOpening o = editor.open(ElementMode::Edit, "4_");
  ASSERT_TRUE(o.ok);
  ElementDialog d(env, editor, ElementMode::Edit, o);
  EXPECT_EQ(d.windowTitle(), " << EDIT >> Document Detail");
  EXPECT_EQ(d.when()->currentIndex(), -1);  // no periodicity stored

  // A row with a norm fills and locks both spinners; one without unlocks them.
  d.when()->setCurrentIndex(2);
  // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by the
  // user, so the test emits it by hand.
  emit d.when()->activated(2);
  EXPECT_EQ(d.year_min()->value(), 12);
  EXPECT_EQ(d.year_max()->value(), 12);
  EXPECT_FALSE(d.year_min()->isEnabled());
  d.when()->setCurrentIndex(1);
  emit d.when()->activated(1);
  EXPECT_TRUE(d.year_max()->isEnabled());

  choose_factor(d, "0102");
  choose_factor(d, "0101");
  choose_factor(d, "0102");  // already there
  // The order is that of choosing, not of the codes, and the repeated 0102 adds no second row.
  EXPECT_EQ(factor_codes(d), (QStringList{"0102", "0101"}));
  EXPECT_EQ(d.factors()->topLevelItem(0)->text(4), "Первая строка");
  EXPECT_TRUE(d.factor_field()->ref_name()->text().isEmpty());
  d.factors()->setCurrentItem(d.factors()->topLevelItem(0));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(d.factors(), &del);
  EXPECT_EQ(factor_codes(d), QStringList{"0101"});

  // A minimum of 5 above a maximum of 3 must be refused, with the dialog left open for correction.
  d.year_min()->setValue(5);
  d.year_max()->setValue(3);
  d.save();
  EXPECT_EQ(prompter.dialogs().value(0), "Проверьте <Min/Max кол-во в году>, пожалуйста...");
  EXPECT_NE(d.result(), QDialog::Accepted);
  // The arrows stop at -5 and 10; a typed value may go further.
  d.importance()->setValue(9);
  // 9 and three steps would make 12, so the value stops at 10; below, -4 less 3 would make -7 and
  // stops at -5.
  d.importance()->stepBy(3);
  EXPECT_EQ(d.importance()->value(), 10);
  d.importance()->setValue(-4);
  d.importance()->stepBy(-3);
  EXPECT_EQ(d.importance()->value(), -5);
  d.importance()->setValue(18);
  EXPECT_EQ(d.importance()->value(), 18);
  // With 6 the maximum is no longer below the minimum of 5, so the same dialog can now be saved.
  d.year_max()->setValue(6);
  d.importance()->setValue(3);
  d.save();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The saved key is the section code followed by the element's key, not the bare 4_ that the
  // editor was opened with.
  EXPECT_EQ(d.saved_key(), full_key(section_code(1), u"4_"));

  // An empty name alone switches saving off, whatever the other fields hold.
  d.name()->clear();
  EXPECT_FALSE(d.save_button()->isEnabled());
}

}  // namespace
}  // namespace ism
