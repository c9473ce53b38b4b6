// The lookup field as the user drives it: on a form the real picker hands its row back (or,
// cancelled, keeps or clears the value) and the focus moves on or back; in a grid column the
// cell's editor checks, picks and moves to the next cell of the row.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "references/RefFixture.h"
#include "references/ui/RefCall.h"
#include "references/ui/RefCallDelegate.h"
#include "references/ui/ViewKls.h"

namespace ism::test {
namespace {

void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, k, m, text);
  QApplication::sendEvent(w, &press);
}

// What the user does in the picker once it is up.
enum class PickerAction { Choose, Cancel };

class RefCallTest : public RefFixture {
 protected:
  RefCallTest() {
    add_rows(u8("USERLIST"), {{{"us_name", u8("ADMIN")}, {"us_code", u8("0001")}},
                              {{"us_name", u8("IVANOV")}, {"us_code", u8("0002")}}});
  }

  // Acts on the picker as soon as it is shown, moving first to the row named `row` (typed).
  void when_picker_opens(PickerAction action, const QString& row = {}) {
    QTimer::singleShot(0, [this, action, row] {
      auto* picker = qobject_cast<ViewKls*>(QApplication::activeModalWidget());
      if (!picker) return;
      picker_seen = true;
      for (QChar c : row) key(picker->grid(), c.unicode(), Qt::NoModifier, QString(c));
      if (action == PickerAction::Choose)
        key(picker->grid(), Qt::Key_Return, {}, u8("\r"));
      else
        picker->cancel_button()->click();
    });
  }

  // A form with the user field and a box after it.
  struct Form {
    QWidget host;
    RefCall* field = nullptr;
    QLineEdit* next = nullptr;
    QString code;
  };
  std::unique_ptr<Form> form() {
    auto f = std::make_unique<Form>();
    auto* layout = new QVBoxLayout(&f->host);
    f->field = new RefCall(env, u8("V_NJUR"), &f->host);
    f->next = new QLineEdit(&f->host);
    layout->addWidget(f->field);
    layout->addWidget(f->next);
    LookupField& lf = f->field->field();
    lf.code_target.get = [p = f.get()] { return p->code; };
    lf.code_target.set = [p = f.get()](const QString& v) { p->code = v; };
    f->host.show();
    f->host.activateWindow();
    f->field->ref_name()->setFocus();
    QApplication::processEvents();
    return f;
  }

  bool picker_seen = false;
};

TEST_F(RefCallTest, PickerOnAFormHandsBackItsRowOrKeepsTheValueWhenCancelled) {
  struct Case {
    const char* name;
    const char* box;  // typed before the picker opens
    PickerAction action;
    const char* row;  // typed in the picker
    const char* code;
    const char* shown;
    bool moves_on;
  };
  const Case cases[] = {
      {"pick", "", PickerAction::Choose, "I", "0002", "IVANOV", true},
      {"pick replaces a name", "admin", PickerAction::Choose, "I", "0002", "IVANOV", true},
      {"cancel keeps a known name", "admin", PickerAction::Cancel, "", "0001", "ADMIN", true},
      {"cancel on an unknown name", "zulu", PickerAction::Cancel, "", "    ", "", false},
      {"cancel on an empty box", "", PickerAction::Cancel, "", "    ", "", false},
  };
  for (const Case& c : cases) {
    auto f = form();
    f->code = u8("9999");
    f->field->ref_name()->setText(u8(c.box));
    f->field->field().box = u8(c.box);
    when_picker_opens(c.action, u8(c.row));
    picker_seen = false;
    key(f->field->ref_name(), Qt::Key_F1, Qt::AltModifier);  // Alt+F1 opens the picker
    ASSERT_TRUE(picker_seen) << c.name;
    EXPECT_EQ(f->code, u8(c.code)) << c.name;
    EXPECT_EQ(f->field->ref_name()->text(), u8(c.shown)) << c.name;
    EXPECT_EQ(f->host.focusWidget(),
              c.moves_on ? static_cast<QWidget*>(f->next) : f->field->ref_name())
        << c.name;
  }
}

TEST_F(RefCallTest, CheckMovesTheFocusOnOnlyAfterEnterOrDownWithAKnownName) {
  struct Case {
    const char* typed;
    int leave_key;  // 0: the box loses the focus by a click elsewhere
    const char* code;
    bool focus_on_next;
  };
  const Case cases[] = {
      {"ivanov", Qt::Key_Return, "0002", true},
      {"ivanov", Qt::Key_Down, "0002", true},
      {"zulu", Qt::Key_Return, "    ", true},  // the box is left all the same, emptied
      {"ivanov", 0, "0002", true},
  };
  for (const Case& c : cases) {
    auto f = form();
    f->field->ref_name()->setText(u8(c.typed));
    f->field->field().box = u8(c.typed);
    if (c.leave_key)
      key(f->field->ref_name(), c.leave_key);
    else
      f->next->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f->code, u8(c.code)) << c.typed;
    EXPECT_EQ(f->host.focusWidget() == f->next, c.focus_on_next) << c.typed;
    if (QString(u8(c.code)).trimmed().isEmpty()) {
      EXPECT_TRUE(f->field->ref_name()->text().isEmpty());
    }
  }
}

// A grid of two rows: the user's name (the lookup column), its code, and a note.
class RefCallGridTest : public RefCallTest {
 protected:
  RefCallGridTest() : model(2, 3) {
    model.setItem(0, 0, new QStandardItem(u8("ADMIN")));
    model.setItem(0, 1, new QStandardItem(u8("0001")));
    grid.setModel(&model);
    delegate = new RefCallDelegate(env, u8("V_NJUR"), &grid, 0);
    delegate->code_column = 1;
    grid.show();
    grid.activateWindow();
    QApplication::processEvents();
  }

  RefCall* edit(int row) {
    grid.setCurrentIndex(model.index(row, 0));
    grid.edit(model.index(row, 0));
    return qobject_cast<RefCall*>(grid.indexWidget(model.index(row, 0)));
  }
  QString cell(int row, int column) { return model.index(row, column).data().toString(); }

  QStandardItemModel model;
  QTableView grid;
  RefCallDelegate* delegate = nullptr;
};

TEST_F(RefCallGridTest, TypedNamesAreCheckedIntoTheRow) {
  struct Case {
    const char* typed;
    const char* name;
    const char* code;
    int current_column;  // after Enter
  };
  const Case cases[] = {
      {"ivanov", "IVANOV", "0002", 1},
      {"zulu", "", "    ", 0},  // unknown: cell and code emptied, the grid stays
  };
  for (const Case& c : cases) {
    RefCall* editor = edit(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field().cl_parent, u8("GRID"));
    EXPECT_EQ(editor->ref_name()->text(), u8("ADMIN"));  // the cell's name
    editor->ref_name()->setText(u8(c.typed));
    key(editor->ref_name(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(0, 0), u8(c.name)) << c.typed;
    EXPECT_EQ(cell(0, 1), u8(c.code)) << c.typed;
    EXPECT_EQ(grid.currentIndex(), model.index(0, c.current_column)) << c.typed;
    EXPECT_EQ(grid.indexWidget(model.index(0, 0)), nullptr) << c.typed;  // editor closed
    model.setData(model.index(0, 0), u8("ADMIN"));
  }
}

TEST_F(RefCallGridTest, ThePickerFillsTheRowAndTheGridMovesToTheNextCell) {
  when_picker_opens(PickerAction::Choose, u8("I"));
  delegate->call(model.index(1, 0));
  ASSERT_TRUE(picker_seen);
  QApplication::processEvents();
  EXPECT_EQ(cell(1, 0), u8("IVANOV"));
  EXPECT_EQ(cell(1, 1), u8("0002"));
  EXPECT_EQ(cell(0, 0), u8("ADMIN"));  // the other row untouched
  EXPECT_EQ(grid.currentIndex(), model.index(1, 1));

  // Cancelled on the row's known name: the row keeps it, and the grid moves on as well.
  when_picker_opens(PickerAction::Cancel);
  picker_seen = false;
  delegate->call(model.index(0, 0));
  ASSERT_TRUE(picker_seen);
  QApplication::processEvents();
  EXPECT_EQ(cell(0, 0), u8("ADMIN"));
  EXPECT_EQ(cell(0, 1), u8("0001"));
  EXPECT_EQ(grid.currentIndex(), model.index(0, 1));
}

TEST_F(RefCallGridTest, TheColumnHoldsBoxAndButton) {
  EXPECT_GE(grid.columnWidth(0), 150 + RefCallDelegate::kButtonWidth);
  QStyleOptionViewItem option;
  option.initFrom(&grid);
  const int plain = QStyledItemDelegate().sizeHint(option, model.index(0, 0)).width();
  EXPECT_EQ(delegate->sizeHint(option, model.index(0, 0)).width(),
            plain + RefCallDelegate::kButtonWidth);
}

}  // namespace
}  // namespace ism::test
