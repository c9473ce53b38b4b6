/*
 * Connects the window's controls to one OperativeSide and keeps the two in step. User input goes
 * from a control through a lambda or the event filter into a call on side_. Changes come back
 * through the side's three signals to apply_states, tree_rebuilt and show_current, which write to
 * the controls. Because those writes raise the same control signals as a user does, syncing_ is
 * set around them and the handlers that call the side test it first. The constructor skips a
 * control that is null, and the destructor undoes the hooks, since the controls live longer than
 * the binding.
 */
#include "documents/ui/OperativeBinding.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include "platform/Paths.h"
#include "references/ui/RefCall.h"
#include "settings/Globals.h"

namespace ism {
namespace {

using C = OperativeControl;

// Describes one command button. The same object name occurs in both rows, for example ComGenBmp,
// so a button is identified by control and not by its name.
struct RowButton {
  C control;
  const char* name;     // the button's object name
  const char* picture;  // file in SPR_pict
  QStyle::StandardPixmap fallback;
};

// The order of the entries is the order of the buttons from left to right.
const RowButton kRow1[] = {
    {C::Row1_ComGenBmp, "ComGenBmp", "newim_16.bmp", QStyle::SP_FileDialogNewFolder},
    {C::Row1_ComDEL, "ComDEL", "del_16.bmp", QStyle::SP_TrashIcon},
    {C::Row1_comRcvd, "comRcvd", "move16.bmp", QStyle::SP_ArrowRight},
    {C::Row1_ComEDIT, "ComEDIT", "edit_16.bmp", QStyle::SP_FileDialogContentsView},
    {C::Row1_ComSend, "ComSend", "find_16.bmp", QStyle::SP_FileDialogInfoView},
    {C::Row1_ComGenWord, "ComGenWord", "add2_16.bmp", QStyle::SP_FileIcon},
    {C::Row1_ComDelMail, "ComDelMail", "del_m16.bmp", QStyle::SP_DialogDiscardButton},
};
const RowButton kRow2[] = {
    {C::Row2_ComGenBmp, "ComGenBmp", "newim_16.bmp", QStyle::SP_FileDialogNewFolder},
    {C::Row2_ComEDIT, "ComEDIT", "udocum16.bmp", QStyle::SP_FileLinkIcon},
    {C::Row2_ComGenWord, "ComGenWord", "add2_16.bmp", QStyle::SP_FileIcon},
    {C::Row2_ComNewFol, "ComNewFol", "new_16.bmp", QStyle::SP_DirIcon},
    {C::Row2_ComOutMail, "ComOutMail", "exp_16.bmp", QStyle::SP_ArrowUp},
    {C::Row2_ComNConf, "ComNConf", "reviz16.bmp", QStyle::SP_DialogApplyButton},
};

// Takes the picture from the SPR_pict folder when the file exists there. The existence test
// matters because a QIcon made from a missing file shows nothing instead of reporting an error,
// and the button would stay blank.
QIcon picture(const Globals& g, const char* file, QStyle::StandardPixmap fallback) {
  const QString path = resolve_path(join_path(g.SPR_pict.trimmed(), QString::fromLatin1(file)));
  if (!path.isEmpty() && QFile::exists(path)) return QIcon(path);
  return QApplication::style()->standardIcon(fallback);
}

}  // namespace

OperativeBinding::OperativeBinding(const Globals& g, const OperativeControls& controls,
                                   OperativeSide& side, QObject* parent)
    : QObject(parent), g_(g), c_(controls), side_(side) {
  // The rows come first so that buttons_ is filled when apply_states runs at the end of the
  // constructor.
  build_rows();

  if (RefCall* ref = c_.Ref_callTYP) {
    vessel_field_ = ref;
    // Code and name are both the vessel's name, 20 characters, kept in mVes; the box shows it.
    LookupField& field = ref->field();
    field.len_code = 20;
    field.isuppername = false;
    // Names are matched exactly, but a name typed in another case that fits one vessel is
    // taken as that vessel rather than silently cleared.
    field.match_any_case = true;
    // The field reads and writes mVes_ through these two functions, which capture this. They must
    // therefore be cleared before the binding goes away.
    field.code_target.kind = LookupTarget::Variable;
    field.code_target.get = [this] { return mVes_; };
    field.code_target.set = [this](const QString& v) { mVes_ = v; };
    ref->ref_name()->setToolTip(operative_tooltip(C::Ref_callTYP));
    ref->ref_name()->setMaxLength(20);
    connect(ref, &RefCall::stored, this,
            [this](const QString& mode, bool) { vessel_stored(mode); });
  }
  if (c_.Spinner1) {
    // The range is set before the value, because a spin box clamps a value to the range it has at
    // that moment.
    c_.Spinner1->setRange(side_.year_minimum(), side_.year_maximum());
    c_.Spinner1->setValue(side_.working_year());
    c_.Spinner1->setKeyboardTracking(false);
    c_.Spinner1->installEventFilter(this);
    // A double click on the digits goes to the spinner's inner line edit and not to the spinner,
    // so the filter is installed on both.
    spin_edit_ = c_.Spinner1->findChild<QLineEdit*>();
    if (spin_edit_) spin_edit_->installEventFilter(this);
    // Leaving the spinner shows the working year again: only Enter or a double click (the
    // event filter) changes the year.
    connect(c_.Spinner1, &QSpinBox::editingFinished, this, [this] {
      // While confirm_year or apply_states is writing to the spinner, the reset must not run, or
      // it could replace the year being confirmed.
      if (syncing_) return;
      const QSignalBlocker block(c_.Spinner1);
      c_.Spinner1->setValue(side_.working_year());
    });
  }
  if (c_.Combo1) {
    // Adding items to an empty combo box selects index 0 by itself. The blocker hides that passing
    // state until the side's month entry is set.
    const QSignalBlocker block(c_.Combo1);
    c_.Combo1->clear();
    c_.Combo1->addItems(side_.month_entries());
    // The side counts month entries from 1 and the combo box from 0, so entry 3 is index 2, and
    // choosing index 2 reports entry 3.
    c_.Combo1->setCurrentIndex(side_.month_entry() - 1);
    connect(c_.Combo1, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (!syncing_) side_.set_month_entry(index + 1);
    });
  }
  if (c_.Check5) {
    c_.Check5->setCheckable(true);
    c_.Check5->setToolTip(operative_tooltip(C::Check5));
    // toggled is also emitted when apply_states calls setChecked, so without the syncing_ test the
    // side's own state would be sent back to it as a user action.
    connect(c_.Check5, &QToolButton::toggled, this, [this](bool on) {
      if (!syncing_) side_.set_viewer(on);
    });
  }
  if (c_.Check2) {
    c_.Check2->setCheckable(true);
    c_.Check2->setToolTip(operative_tooltip(C::Check2));
    connect(c_.Check2, &QToolButton::toggled, this, [this](bool on) {
      if (!syncing_) side_.set_window_up(on);
    });
  }
  if (c_.ComClearRed) {
    c_.ComClearRed->setToolTip(operative_tooltip(C::ComClearRed));
    connect(c_.ComClearRed, &QToolButton::clicked, this, [this] {
      // The side unmarks before the signal goes out, so receivers of the command run after that
      // step.
      side_.unmark();
      emit command(C::ComClearRed);
    });
  }
  if (c_.ComPrintMsg) {
    c_.ComPrintMsg->setToolTip(operative_tooltip(C::ComPrintMsg));
    connect(c_.ComPrintMsg, &QToolButton::clicked, this, [this] { emit command(C::ComPrintMsg); });
  }
  if (c_.OleTreeUser) {
    QTreeView* tree = c_.OleTreeUser;
    // The model goes in first: setModel gives the view a new selection model, which is connected
    // below, and the resize mode needs column 0 to exist.
    tree->setModel(&side_.model());
    tree->setHeaderHidden(true);
    // Long folder names keep their " (n Docs)": the column is as wide as its widest caption
    // and the tree scrolls sideways; the tooltip shows the whole caption.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->installEventFilter(this);
    // clicked also reports a click on the row that is already current, which currentChanged does
    // not.
    connect(tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
      if (!syncing_) side_.click(side_.model().node_of(index));
    });
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
              // Keyboard moves select as a click does.
              if (!syncing_ && side_.model().node_of(index) != side_.current())
                side_.click(side_.model().node_of(index));
            });
  }

  connect(&side_, &OperativeSide::states_changed, this, &OperativeBinding::apply_states);
  connect(&side_, &OperativeSide::tree_rebuilt, this, &OperativeBinding::tree_rebuilt);
  connect(&side_, &OperativeSide::current_changed, this, &OperativeBinding::show_current);
  apply_states();
}

// Cuts the links in both directions. The side's signals are disconnected first, so nothing done
// below can call back into a half-destroyed binding.
OperativeBinding::~OperativeBinding() {
  disconnect(&side_, nullptr, this, nullptr);
  if (vessel_field_) {
    disconnect(vessel_field_, nullptr, this, nullptr);
    LookupField& field = vessel_field_->field();
    field.code_target.get = nullptr;
    field.code_target.set = nullptr;
  }
  // spin_edit_ is null when there is no spinner, as are controls the window did not supply, so
  // each pointer is tested.
  for (QObject* o : {static_cast<QObject*>(c_.Spinner1), static_cast<QObject*>(spin_edit_),
                     static_cast<QObject*>(c_.OleTreeUser)})
    if (o) o->removeEventFilter(this);
  if (c_.OleTreeUser) {
    // The selection handler is removed before the model, so that taking the model away cannot end
    // in a click on the side. The model belongs to the side and is only detached here.
    disconnect(c_.OleTreeUser->selectionModel(), nullptr, this, nullptr);
    c_.OleTreeUser->setModel(nullptr);
  }
}

// An absent row has no entries in the map, so its controls give nullptr too.
QToolButton* OperativeBinding::button(OperativeControl control) const {
  return buttons_.value(control);
}

// Builds the buttons of both rows from the tables. A missing row is skipped without entries in
// buttons_. The row widget owns its layout and buttons, which is why buttons_ holds guarded
// pointers.
void OperativeBinding::build_rows() {
  auto fill = [this](QWidget* row, const RowButton* list, size_t n) {
    if (!row) return;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (size_t i = 0; i < n; ++i) {
      const RowButton& b = list[i];
      auto* button = new QToolButton(row);
      button->setObjectName(QString::fromLatin1(b.name));
      button->setToolTip(operative_tooltip(b.control));
      button->setIcon(picture(g_, b.picture, b.fallback));
      button->setIconSize(QSize(20, 20));
      button->setFixedSize(32, 32);
      layout->addWidget(button);
      buttons_.insert(b.control, button);
      // The click handler captures this copy by value, as the loop's variables are gone when the
      // button is pressed.
      const C control = b.control;
      connect(button, &QToolButton::clicked, this, [this, control] { emit command(control); });
    }
    // The stretch takes the spare width, so the buttons stay together at the left.
    layout->addStretch(1);
  };
  fill(c_.CommandMain1, kRow1, std::size(kRow1));
  fill(c_.CommandMain2, kRow2, std::size(kRow2));
}

// With a lookup field, the side is reached when the field emits stored, which runs vessel_stored.
// Without one, the name held in mVes_ goes straight to the side and counts as acceptable.
bool OperativeBinding::storclas(const QString& mode) {
  if (!c_.Ref_callTYP) {
    side_.storclas(mVes_);
    return true;
  }
  return c_.Ref_callTYP->storclas(mode);
}

// Passes the name the field has just written into mVes_ to the side. The early return needs mode
// CHECK, an unchanged name and a branch that is present exactly when the name is not empty. An
// unchanged name without a branch therefore still goes to the side, and so does a pick made with
// CALL.
void OperativeBinding::vessel_stored(const QString& mode) {
  if (syncing_) return;
  const QString name = mVes_.trimmed();
  // Leaving the box on the vessel already in force changes nothing: the tree and its
  // selection stay.
  if (mode == QLatin1String("CHECK") && name == side_.mves() &&
      side_.has_branch() == !name.isEmpty())
    return;
  side_.storclas(name);
}

void OperativeBinding::set_year(int year) {
  if (!c_.Spinner1) return;
  {
    // Signals are held back here because the year takes effect in confirm_year, not through the
    // change of value.
    const QSignalBlocker block(c_.Spinner1);
    c_.Spinner1->setValue(year);
  }
  confirm_year();
}

// Hands the spinner's year to the side and shows the year the side returns, which may differ from
// the one entered.
void OperativeBinding::confirm_year() {
  if (!c_.Spinner1) return;
  syncing_ = true;
  // Keyboard tracking is off, so typed digits are not yet in value(). interpretText reads them in
  // before the value is used.
  c_.Spinner1->interpretText();
  syncing_ = false;
  // syncing_ is false during this call. It is a plain flag, not a counter, and slots such as
  // apply_states clear it when they finish, so it is set again afterwards.
  const int year = side_.confirm_year(c_.Spinner1->value());
  syncing_ = true;
  c_.Spinner1->setValue(year);
  syncing_ = false;
}

bool OperativeBinding::eventFilter(QObject* watched, QEvent* event) {
  // Only input events are handled here, and the controls are told apart by address alone:
  // nothing else reaches a control while it is being destroyed.
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick)
    return QObject::eventFilter(watched, event);
  const bool spinner = watched == c_.Spinner1 || (spin_edit_ && watched == spin_edit_);
  if (spinner) {
    if (type == QEvent::MouseButtonDblClick) {
      confirm_year();
      return true;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      confirm_year();
      // Enter is consumed here, so the spinner does not go on to finish the edit itself.
      return true;
    }
    // Other keys go on to the spinner, so typing and the arrow keys work as usual.
    return false;
  }
  if (type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The test is on the text and not the key code, so the plus of the main keyboard and of the
  // number pad both count. Consuming the key stops the tree view from expanding the current row
  // with it.
  if (watched == c_.OleTreeUser && key->text() == QLatin1String("+")) {
    side_.plus_key();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Copies the side's states to the controls under syncing_. A spinner or vessel box that has the
// focus keeps its text, so a refresh cannot overwrite what the user is typing; mVes_ is updated in
// either case.
void OperativeBinding::apply_states() {
  syncing_ = true;
  for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
    if (it.value()) it.value()->setEnabled(side_.enabled(it.key()));
  auto set = [this](QWidget* w, C control) {
    if (w) w->setEnabled(side_.enabled(control));
  };
  set(c_.Spinner1, C::Spinner1);
  set(c_.Combo1, C::Combo1);
  set(c_.Check5, C::Check5);
  set(c_.Check2, C::Check2);
  set(c_.ComClearRed, C::ComClearRed);
  set(c_.ComPrintMsg, C::ComPrintMsg);
  set(c_.Ref_callTYP, C::Ref_callTYP);
  // The rows' containers stay enabled; their buttons carry the states.
  for (QWidget* row : {c_.CommandMain1, c_.CommandMain2})
    if (row) row->setEnabled(true);
  if (c_.Check5) c_.Check5->setChecked(side_.viewer_on());
  if (c_.Check2) c_.Check2->setChecked(side_.window_up());
  if (c_.Spinner1 && !c_.Spinner1->hasFocus()) c_.Spinner1->setValue(side_.working_year());
  if (c_.Combo1) c_.Combo1->setCurrentIndex(side_.month_entry() - 1);
  mVes_ = side_.mves();
  if (c_.Ref_callTYP && !c_.Ref_callTYP->ref_name()->hasFocus()) {
    // The name from its beginning: the box is narrower than a long vessel name.
    c_.Ref_callTYP->ref_name()->setText(side_.mves());
    c_.Ref_callTYP->ref_name()->setCursorPosition(0);
  }
  syncing_ = false;
}

// Expands the nodes the side names and then selects its current node. show_current clears syncing_
// at its end, so it is called after the loop and not inside it.
void OperativeBinding::tree_rebuilt() {
  if (!c_.OleTreeUser) return;
  syncing_ = true;
  for (int node : side_.expand_after_build())
    c_.OleTreeUser->expand(side_.model().index_of_node(node));
  syncing_ = false;
  show_current(side_.current());
}

void OperativeBinding::show_current(int node) {
  if (!c_.OleTreeUser) return;
  syncing_ = true;
  const QModelIndex index = side_.model().index_of_node(node);
  if (index.isValid()) {
    c_.OleTreeUser->setCurrentIndex(index);
    c_.OleTreeUser->scrollTo(index);
  } else {
    // A node without a valid index leaves the tree with no selection. The side is not told, as
    // syncing_ is set.
    c_.OleTreeUser->clearSelection();
  }
  syncing_ = false;
}

}  // namespace ism
