// The window of the shared record editor: bound boxes change the buffer, cmdOK follows
// check_save, OK saves and closes only on success, Cancel writes nothing, and the main window
// cannot be closed while the editor is open.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "app/EditForm.h"
#include "app/ui/Application.h"
#include "app/ui/EditFormDialog.h"
#include "app/ui/Txt.h"
#include "data/Counters.h"
#include "data/DataFixture.h"

namespace ism {
namespace {

// The smallest editor over NONCONF: it names the table and its key and adds one rule for saving,
// leaving the rest to EditForm.
class CaptainForm final : public EditForm {
 public:
  CaptainForm(DataEnv& env, const QString& what_do, const QString& key = {})
      : EditForm(env, QStringLiteral("NONCONF"), what_do) {
    Yes_no1.ali_bas = QStringLiteral("NONCONF");
    Yes_no1.ali_tag = QStringLiteral("c_kod");
    // Empty for ADD. EDIT needs the c_kod of an existing record, and open() fails when none has
    // it.
    Yes_no1.ali_code = key;
    Yes_no1.ali_year = QStringLiteral("VES_DATA\\2005");
    Yes_no1.ali_add = QStringLiteral("NCON");
    Yes_no1.ali_add_fld = QStringLiteral("c_kod");
  }
  // Only the date decides: a captain without a valid date cannot be saved, a date without a
  // captain can.
  bool check_save() override { return buffer().value(QStringLiteral("c_date")).toDate().isValid(); }
};

class EditFormDialogTest : public test::DataFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(create_table(acc_inf_path(env), catalogue::acc_inf_structure()).ok());
  }
  // The entries as "date|captain", read by another open of the file.
  QStringList entries() {
    QStringList out;
    auto t = xbase::Table::open(path("USER/VES_DATA/2005/NONCONF.dbf").toStdString());
    // A table that does not open gives the empty list too, so isEmpty() also holds when there is
    // no file.
    if (!t.ok()) return out;
    // Record numbers start at 1, and deleted records are skipped, so only live entries are
    // compared.
    for (uint32_t n = 1; n <= *(*t)->record_count(); ++n) {
      (void)(*t)->go(n);
      if ((*t)->deleted()) continue;
      const xbase::Date d = *(*t)->get_date((*t)->field_index("c_date"));
      // The stored day number is the one Qt counts by: 2453444 becomes 14.03.2005. Trimming drops
      // the blanks that pad a character field.
      out << QDate::fromJulianDay(d.jdn).toString("dd.MM.yyyy") + "|" +
                 QString::fromStdString(*(*t)->get_string((*t)->field_index("c_captain")))
                     .trimmed();
    }
    return out;
  }
  // Key presses as the user types them (textEdited is only raised for those).
  static void keys(QWidget* w, const QString& text) {
    for (QChar c : text) {
      // The key code is 0 because the edit box inserts the event's text. sendEvent() delivers at
      // once, so the event can live on the stack and the caller sees the result on return.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
    }
  }
  static void type(Txt* box, const QString& text) {
    // Selecting first makes the first character replace the old content; keys() alone continues at
    // the cursor.
    box->selectAll();
    keys(box, text);
  }
  static void escape(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
};

TEST_F(EditFormDialogTest, TypingEnablesOkAndOkSavesAndCloses) {
  CaptainForm form(env, QStringLiteral("ADD"));
  ASSERT_TRUE(form.open());
  EditFormDialog d(form);
  Txt* date = d.add_text(QStringLiteral("Дата"), QStringLiteral("c_date"));
  Txt* captain = d.add_text(QStringLiteral("Капитан"), QStringLiteral("c_captain"));
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral(" << ADD >>"));
  EXPECT_EQ(captain->maxLength(), 30);
  EXPECT_FALSE(d.cmdOK()->isEnabled());

  type(captain, QStringLiteral("Иванов"));
  // Eight characters of ten: the buffer must not take 14.03.20 for a date with a short year. The
  // next keys() call completes it to 14.03.2005.
  type(date, QStringLiteral("14.03.20"));
  EXPECT_FALSE(d.cmdOK()->isEnabled()) << "an unfinished date is no date";
  keys(date, QStringLiteral("05"));
  EXPECT_TRUE(d.cmdOK()->isEnabled());
  EXPECT_TRUE(d.waschanged());
  EXPECT_TRUE(entries().isEmpty()) << "typing writes nothing to the table";

  d.cmdOK()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(entries(), QStringList{"14.03.2005|Иванов"});
}

TEST_F(EditFormDialogTest, EditShowsTheRecordAndCancelOrEscWriteNothing) {
  QString key;
  {
    // The block ends this form before the loop opens the same record for editing.
    CaptainForm add(env, QStringLiteral("ADD"));
    ASSERT_TRUE(add.open());
    add.buffer().set(QStringLiteral("c_date"), QDate(2005, 3, 1));
    add.buffer().set(QStringLiteral("c_captain"), QStringLiteral("Иванов"));
    ASSERT_TRUE(add.save());
    key = add.buffer().text(QStringLiteral("c_kod"));
  }
  // Each way out gets a fresh form on the same record, so the second pass also shows that the
  // first left it unchanged.
  for (bool esc : {false, true}) {
    CaptainForm form(env, QStringLiteral("EDIT"), key);
    ASSERT_TRUE(form.open());
    EditFormDialog d(form);
    Txt* date = d.add_text(QStringLiteral("Дата"), QStringLiteral("c_date"));
    Txt* captain = d.add_text(QStringLiteral("Капитан"), QStringLiteral("c_captain"));
    // Nothing has been typed yet, so the state of cmdOK is brought up to date by an explicit call.
    d.check_save();
    d.show();
    EXPECT_EQ(date->text(), QStringLiteral("01.03.2005"));
    EXPECT_EQ(captain->text(), QStringLiteral("Иванов")) << "right blanks are not shown";
    EXPECT_TRUE(d.cmdOK()->isEnabled());
    // Gives the buffer a change to discard; without it the unchanged table would prove nothing.
    type(captain, QStringLiteral("Петров"));
    if (esc)
      escape(&d);
    else
      d.cmdCan()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(entries(), QStringList{"01.03.2005|Иванов"}) << (esc ? "Esc" : "Cancel");
  }
}

TEST_F(EditFormDialogTest, AFailedSaveKeepsTheDialogOpen) {
  CaptainForm form(env, QStringLiteral("ADD"));
  // open() still succeeds with this name; the missing field is met only when the record is saved.
  form.Yes_no1.ali_add_fld = QStringLiteral("no_such_field");
  ASSERT_TRUE(form.open());
  EditFormDialog d(form);
  // The valid date is needed to enable cmdOK, as click() on a disabled button does nothing.
  type(d.add_text(QStringLiteral("Дата"), QStringLiteral("c_date")), QStringLiteral("14.03.2005"));
  d.show();
  d.cmdOK()->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(prompter.dialogs(), QStringList{"no field no_such_field"});
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(EditFormDialogTest, RunHoldsBackClosingTheProgramAndReportsTheOutcome) {
  Application app(g, prompter, clock, ApplicationOptions{}, root);
  bool could_close_while_open = true;
  // Must be called before run_edit_form(), which blocks until the dialog closes: the zero timer
  // fires inside the dialog's own event loop. ok is captured by value because the parameter is
  // gone by then.
  const auto answer = [&](bool ok) {
    QTimer::singleShot(0, [&, ok] {
      auto* d = qobject_cast<EditFormDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      could_close_while_open = app.can_close();
      // The box is found by its field name, which add_text() gives it as object name.
      type(d->findChild<Txt*>(QStringLiteral("c_date")), QStringLiteral("14.03.2005"));
      (ok ? d->cmdOK() : d->cmdCan())->click();
    });
  };
  const auto build = [](EditFormDialog& d) {
    d.add_text(QStringLiteral("Дата"), QStringLiteral("c_date"));
  };

  CaptainForm cancelled(env, QStringLiteral("ADD"));
  answer(false);
  EXPECT_FALSE(run_edit_form(app, cancelled, build));
  // The variable started as true, so false can only come from the check made while the dialog was
  // open.
  EXPECT_FALSE(could_close_while_open);
  EXPECT_TRUE(app.can_close());

  CaptainForm saved(env, QStringLiteral("ADD"));
  answer(true);
  EXPECT_TRUE(run_edit_form(app, saved, build));
  EXPECT_TRUE(app.can_close());
  // One entry after two runs: the cancelled form added none, and the saved one has a date but no
  // captain.
  EXPECT_EQ(entries(), QStringList{"14.03.2005|"});
  EXPECT_EQ(ws.open_count(), 0);

  // No answer is queued here because no dialog may appear; one that did would block the test.
  CaptainForm missing(env, QStringLiteral("EDIT"), QStringLiteral("none"));
  EXPECT_FALSE(run_edit_form(app, missing, build)) << "a form that cannot open shows nothing";
  EXPECT_TRUE(app.can_close());
}

}  // namespace
}  // namespace ism
