// The operative side of the documents window, without its widgets: the chosen vessel and branch
// (`mves`, `mbranch`), the working year (`change_year`), the month filter, the operative tree
// (`refresh_oleuser`), its selection (`init_f_user`), the marking of documents for moving
// (`mark_parent`, `mark_qty`, `select_mode`) and the enabled state of every control of the side.
// The widget shows what this object holds and hands every user action to one of its methods;
// other windows call the same methods through the documents window.
//
// The side reads and writes its tables through the data layer of the DataEnv it is given (the
// documents window's). What lies outside the side (the year check, the vessels reference, the
// operative document viewer of the application object, the template tree's selection) comes
// in through OperativeHooks; every hook has a working default.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "documents/MonthFilter.h"
#include "documents/OperativeFolders.h"
#include "documents/OperativeTreeModel.h"

namespace ism {

class PrintBuffer;

// The controls of the side whose enabled state the rules decide.
enum class OperativeControl {
  // First command row.
  Row1_ComGenBmp,
  Row1_ComDEL,
  Row1_comRcvd,
  Row1_ComEDIT,
  Row1_ComSend,
  Row1_ComGenWord,
  Row1_ComDelMail,
  // Second command row.
  Row2_ComGenBmp,
  Row2_ComEDIT,
  Row2_ComGenWord,
  Row2_ComNewFol,
  Row2_ComOutMail,
  Row2_ComNConf,
  ComClearRed,  // "Unselect Docs"
  ComPrintMsg,  // the mail and documents journal
  Check5,       // "VIEW Window"
  Check2,       // "Window UP"
  Spinner1,     // year
  Combo1,       // month
  Ref_callTYP,  // vessel lookup field
  Count
};
inline constexpr int kOperativeControls = static_cast<int>(OperativeControl::Count);

// The tooltip of a control ("Move & Copy", "Unselect Docs", ...); empty for the vessel field.
QString operative_tooltip(OperativeControl control);
// True for the buttons of the two command rows.
bool is_command_button(OperativeControl control);

struct OperativeHooks {
  // The installation runs on board (isShip of the application object). Default: Globals.
  std::function<bool()> is_ship;
  // The year check of the branch `cur_year` for `cur_year_fixt`; true when the year may be used.
  // Default: NEW_YEAR of the data layer.
  std::function<bool()> year_check;
  // The branch directory of a vessel (office only). Default: the vessels reference VESSEL.
  std::function<QString(const QString& mves)> branch_of;
  // The companion windows take the new year (init_pic).
  std::function<void()> init_pic;
  // The operative document viewer of the application object.
  std::function<bool()> viewer_is_open;
  std::function<void(bool open)> viewer_open;     // open (single instance) or close it
  std::function<void(bool up)> viewer_window_up;  // full height or half height
  std::function<void(qint64 recno, const QString& key)> viewer_show;
  std::function<QString()> viewer_kind;  // typ_doc of the record it shows
  // The template tree has a selected node (the commands that make documents need one).
  std::function<bool()> template_selected;
  // The word-processor checklist tool is active (it blocks editing commands).
  std::function<bool()> tool_active;
};

// The records of a year's file once the first use of the year and the special folders were
// seen to (what the tree is built from); nullopt when the file cannot be read or written.
std::optional<std::vector<OperativeRecord>> prepare_operative_file(
    DataEnv& env, const QString& branch, const QString& year, const QString& vessel, bool on_board);

class OperativeSide final : public QObject {
  Q_OBJECT
 public:
  // env must outlive the side.
  explicit OperativeSide(DataEnv& env, OperativeHooks hooks = {}, QObject* parent = nullptr);
  ~OperativeSide() override;

  // --- Vessel -----------------------------------------------------------------------------
  // Opening of the window: on board the vessel is the installation's own (SPR_city, branch
  // "VES_DATA") and fixed; then the vessel handling runs as after the lookup field's "CHECK".
  void open();
  // The vessel handling that follows the lookup field's own step (storclas), which stored the
  // vessel's name. An empty name leaves no branch: the side empties and is disabled.
  void storclas(const QString& mves);
  const QString& mves() const { return mves_; }
  const QString& mbranch() const { return mbranch_; }
  bool has_branch() const { return !mbranch_.isEmpty(); }
  bool vessel_fixed() const { return on_board(); }  // on board

  // --- Year -------------------------------------------------------------------------------
  // Sets cur_year_fixt to year; when the year changed or `force`, checks the branch's year
  // directory; a refused year restores the previous one. Returns the year in force.
  int change_year(int year, bool force);
  int working_year() const;
  int year_minimum() const;
  int year_maximum() const;
  // The spinner's value was confirmed (Enter or double click): change_year, then the tree.
  int confirm_year(int year);

  // --- Month filter -----------------------------------------------------------------------
  QStringList month_entries() const;
  // From the list's entry number (1 = "ALL"); rebuilds the tree.
  void set_month_entry(int entry);
  int month_entry() const { return month_.month() + 1; }

  // --- Tree -------------------------------------------------------------------------------
  // Rebuilds the tree ("REFRESH") selecting `key`, or fills `print` with the rows of the mail
  // and documents journal ("PRINT").
  void refresh_oleuser(const QString& key = {}, const QString& mode = QStringLiteral("REFRESH"),
                       PrintBuffer* print = nullptr);
  OperativeTreeModel& model() { return model_; }
  const OperativeTreeModel& model() const { return model_; }
  // The selected node (-1 none) and its key.
  int current() const { return current_; }
  QString current_key() const;
  // Nodes the view expands after a rebuild (node 1, a selected folder).
  const std::vector<int>& expand_after_build() const { return expand_; }
  const QString& cnextkey2() const { return cnextkey2_; }

  // A click on a node: the viewer shows it; the command states follow (only the selection
  // picture while something is marked).
  void click(int node);
  // Takes over the selection: the selected node shows "current", the one before its own
  // picture again.
  void init_f_user();
  const QString& old_oleuser_item() const { return old_oleuser_item_; }
  const QString& old_oleuser_image() const { return old_oleuser_image_; }

  // --- Marking ----------------------------------------------------------------------------
  // The "+" key on the selected node.
  void plus_key();
  // The unmark button: every mark cleared ("CLEAR_SELECT"), then the command states.
  void unmark();
  // "CLEAR", "CLEAR_SELECT" (the unmark button) or "SELECT".
  void select_mode(const QString& mode);
  const QString& mark_parent() const { return mark_parent_; }
  int mark_qty() const { return mark_qty_; }

  // --- Viewer toggles ---------------------------------------------------------------------
  void set_viewer(bool on);     // Check5
  void set_window_up(bool on);  // Check2
  bool viewer_on() const { return check5_; }
  bool window_up() const { return check2_; }

  // --- Control states ---------------------------------------------------------------------
  bool enabled(OperativeControl control) const { return enabled_[static_cast<size_t>(control)]; }
  // checkbutt_user: the command states after a selection or a rebuild.
  void checkbutt_user();

 signals:
  // Enabled states, toggles or the year changed.
  void states_changed();
  // The tree was rebuilt (the model was reset): expand and select as told.
  void tree_rebuilt();
  // The selection moved without a click (after "+", after a rebuild).
  void current_changed(int node);

 private:
  bool on_board() const { return hooks_.is_ship(); }
  void set(OperativeControl control, bool on) { enabled_[static_cast<size_t>(control)] = on; }
  void set_command_rows(bool on);
  void apply_branch_enabling();
  void set_current(int node);
  // The year's records after the first use of the year and the special folders were seen to;
  // nullopt when the file cannot be read or written.
  std::optional<std::vector<OperativeRecord>> load_prepared();
  void show_in_viewer(const QString& key);

  DataEnv& env_;
  Globals& g_;
  Prompter& prompter_;
  const Clock& clock_;
  OperativeHooks hooks_;
  OperativeTreeModel model_;
  QString mves_;
  QString mbranch_;
  MonthFilter month_;
  int current_ = -1;
  std::vector<int> expand_;
  QString cnextkey2_;
  QString old_oleuser_item_;
  QString old_oleuser_image_;
  QString mark_parent_;
  int mark_qty_ = 0;
  bool check5_ = false;
  bool check2_ = false;
  std::array<bool, kOperativeControls> enabled_{};
};

}  // namespace ism
