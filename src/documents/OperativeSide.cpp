/*
 * Keeps the state behind the operative controls: vessel and branch, year, month filter, tree,
 * marks and viewer toggles. A change of vessel, year or month ends in refresh_oleuser(), which
 * gets the records through prepare_operative_file(), builds the tree and then resets marks and
 * buttons. The globals carry the choice: cur_year holds the branch and cur_year_fixt the year, so
 * both must be set before the year check or the file is used. The viewer and other outside parts
 * are reached through hooks_.
 */
#include "documents/OperativeSide.h"

#include "data/Messages.h"
#include "data/Years.h"
#include "documents/OperativeKeys.h"
#include "documents/OperativeVessels.h"
#include "documents/OperativeYear.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "reports/PrintBuffer.h"
#include "settings/Globals.h"

namespace ism {
namespace {

using C = OperativeControl;

constexpr const char* kOnBoardBranch = "VES_DATA";

}  // namespace

// Reads the file once without a lock and returns at once when nothing is missing, the usual case.
// Otherwise it locks, reads again and decides anew, since another workstation may have added the
// folders in between. There is no return between lock() and unlock(), so failures are carried in
// ok until the lock is released. nullopt means the file could not be opened, locked, read or
// written.
std::optional<std::vector<OperativeRecord>> prepare_operative_file(DataEnv& env,
                                                                   const QString& branch_in,
                                                                   const QString& year_text,
                                                                   const QString& vessel,
                                                                   bool on_board) {
  // The first use of a year and the special folders write to the file: the keys are read and
  // the folders appended under the table lock, so another workstation's append cannot take
  // the same keys in between, nor seed the year a second time.
  const Globals& g = env.g;
  const QString branch = branch_in.trimmed();
  const int year = year_text.trimmed().toInt();
  auto file = OperativeFile::open(env, branch, year_text);
  if (!file) return std::nullopt;
  OperativeFile& f = *file;

  const SpecialFolderNames names{g.name_incoming, g.name_outgoing, g.name_ControlDocs,
                                 g.name_Office};
  // Takes a copy because plan_special_folders() adds the planned folders to its argument, and the
  // records read first may be returned as they are.
  auto needs_work = [&](std::vector<OperativeRecord> records) {
    if (records.empty()) return true;
    return !plan_special_folders(records, names, on_board).empty();
  };
  auto first = f.records();
  if (!first.ok()) return std::nullopt;
  if (!needs_work(*first)) return std::move(*first);

  if (!f.lock()) return std::nullopt;
  auto records = f.records();
  bool ok = records.ok();
  if (ok && records->empty()) {
    std::vector<OperativeRecord> neighbour;
    // The previous year is preferred: for 2024 the order is 2023, then 2025. The search ends at
    // the first file that exists; if it gives no rows, first_year_folders() falls back to the root
    // folder.
    for (int other : {year - 1, year + 1}) {
      const QString other_year = QString::number(other);
      if (!file_exists(userdocs_path(g, branch, other_year))) continue;
      // A second alias leaves the working table open under its own.
      if (auto o = OperativeFile::open(env, branch, other_year, QStringLiteral("USERDOCS2"),
                                       OperativeFile::Use::ReadOnly))
        if (auto rows = o->records(); rows.ok()) neighbour = std::move(*rows);
      break;
    }
    ok = f.append_folders(first_year_folders(neighbour, vessel));
    if (ok) {
      // The plan below needs the real record numbers and keys of the rows just appended.
      records = f.records();
      ok = records.ok();
    }
  }
  if (ok) {
    const FolderPlan plan = plan_special_folders(*records, names, on_board);
    // The first failure stops the remaining writes, as ok is tested before each call.
    for (const auto& r : plan.renames) ok = ok && f.rename(r.recno, r.caption);
    ok = ok && f.append_folders(plan.appends);
  }
  f.unlock();
  if (!ok) return std::nullopt;
  // Read back from the file, because the planned records carry foretold record numbers.
  auto after = f.records();
  if (!after.ok()) return std::nullopt;
  return std::move(*after);
}

QString operative_tooltip(OperativeControl control) {
  switch (control) {
    case C::Row1_ComGenBmp:
    case C::Row2_ComGenBmp:
      return QStringLiteral("NEW Image");
    case C::Row1_ComDEL:
      return QStringLiteral("Delete SMF");
    case C::Row1_comRcvd:
      return QStringLiteral("Move & Copy");
    case C::Row1_ComEDIT:
      return QStringLiteral("Edit SMF/ Full View SMF");
    case C::Row1_ComSend:
      return QStringLiteral("Find SMF");
    case C::Row1_ComGenWord:
    case C::Row2_ComGenWord:
      return QStringLiteral("New SM Form");
    case C::Row1_ComDelMail:
      return QStringLiteral("Clear Incoming MAIL");
    case C::Row2_ComEDIT:
      return QStringLiteral("NEW Adobe Document");
    case C::Row2_ComNewFol:
      return QStringLiteral("NEW Folder");
    case C::Row2_ComOutMail:
      return QStringLiteral("TO OutGoing FOLDER");
    case C::Row2_ComNConf:
      return QStringLiteral("Non-conformities, Vessel's Crew");
    case C::ComClearRed:
      return QStringLiteral("Unselect Docs");
    case C::ComPrintMsg:
      return QStringLiteral("I/O Mail & Docs Journal");
    case C::Check5:
      return QStringLiteral("VIEW Window");
    case C::Check2:
      return QStringLiteral("Window UP");
    case C::Ref_callTYP:
      return QStringLiteral("Select Ship");
    case C::Spinner1:
    // Controls without a hint give an empty string.
    case C::Combo1:
    case C::Count:
      break;
  }
  return {};
}

bool is_command_button(OperativeControl control) {
  // Relies on the order of the enum: the row buttons come first and Row2_ComNConf is the last of
  // them.
  return static_cast<int>(control) <= static_cast<int>(C::Row2_ComNConf);
}

OperativeSide::OperativeSide(DataEnv& env, OperativeHooks hooks, QObject* parent)
    : QObject(parent),
      env_(env),
      g_(env.g),
      prompter_(env.prompter),
      clock_(env.clock),
      hooks_(std::move(hooks)) {
  // Hooks the caller left empty get a default here, so the methods call them without testing.
  if (!hooks_.is_ship) hooks_.is_ship = [this] { return g_.is_ship; };
  if (!hooks_.year_check) {
    // The year directory of the branch: SPR_soft \ branch \ year, where the opener finds it
    // under SPR_user (an installation has both naming the same directory).
    hooks_.year_check = [this] {
      const QString branch = g_.cur_year.trimmed();
      // Without a branch or a year the check fails, and change_year() then puts the former year
      // back.
      if (branch.isEmpty() || g_.cur_year_fixt.trimmed().isEmpty()) return false;
      return NEW_YEAR(env_, false, QStringLiteral("cur_year_fixt"), u'\\' + branch);
    };
  }
  if (!hooks_.branch_of)
    hooks_.branch_of = [this](const QString& name) { return vessel_branch(env_, name); };
  if (!hooks_.init_pic) hooks_.init_pic = [] {};
  if (!hooks_.viewer_is_open) hooks_.viewer_is_open = [] { return false; };
  if (!hooks_.viewer_open) hooks_.viewer_open = [](bool) {};
  if (!hooks_.viewer_window_up) hooks_.viewer_window_up = [](bool) {};
  if (!hooks_.viewer_show) hooks_.viewer_show = [](qint64, const QString&) {};
  if (!hooks_.viewer_kind) hooks_.viewer_kind = [] { return QString(); };
  if (!hooks_.template_selected) hooks_.template_selected = [] { return false; };
  if (!hooks_.tool_active) hooks_.tool_active = [] { return false; };
  set(C::Ref_callTYP, !on_board());
}

OperativeSide::~OperativeSide() = default;

// --- Vessel ---------------------------------------------------------------------------------

void OperativeSide::open() {
  // Emptying the global makes storclas() see a changed branch, so the year is checked even when
  // the same vessel is opened again.
  g_.cur_year.clear();
  if (on_board()) {
    mves_ = g_.SPR_city.trimmed();
    mbranch_ = QLatin1String(kOnBoardBranch);
  }
  set(C::Ref_callTYP, !on_board());
  storclas(mves_);
}

// Settles the branch first, then the controls, then the globals, and rebuilds the tree last, since
// each step reads what the one before has set. On board the argument is ignored and the ship's own
// name and fixed branch are used.
void OperativeSide::storclas(const QString& mves) {
  if (on_board()) {
    mves_ = g_.SPR_city.trimmed();
    mbranch_ = QLatin1String(kOnBoardBranch);
  } else {
    // A cleared or unknown vessel leaves no branch, rather than the previous vessel's.
    mves_ = mves.trimmed();
    mbranch_ = mves_.isEmpty() ? QString() : hooks_.branch_of(mves_).trimmed();
  }
  apply_branch_enabling();
  if (!has_branch()) {
    if (check5_ || hooks_.viewer_is_open()) hooks_.viewer_open(false);
    check5_ = false;
    check2_ = false;
    set(C::Check2, false);
  }
  // Choosing the same branch again only rebuilds the tree. The global is set before change_year()
  // because the default year check reads the branch from it.
  if (g_.cur_year != mbranch_) {
    g_.cur_year = mbranch_;
    // Without a branch there is no year directory to check or create.
    if (has_branch()) change_year(working_year(), true);
  }
  refresh_oleuser();
  emit states_changed();
}

void OperativeSide::apply_branch_enabling() {
  // Gives the coarse state by branch alone; checkbutt_user() later narrows the buttons that depend
  // on the current node, the viewer or a template.
  const bool on = has_branch();
  set_command_rows(on);
  set(C::Check5, on);
  set(C::Spinner1, on);
  set(C::Combo1, on);
  set(C::ComPrintMsg, on);
  set(C::ComClearRed, false);
  set(C::Check2, on && check5_);
}

void OperativeSide::set_command_rows(bool on) {
  for (int i = 0; i < kOperativeControls; ++i) {
    const auto c = static_cast<OperativeControl>(i);
    if (is_command_button(c)) set(c, on);
  }
}

// --- Year -----------------------------------------------------------------------------------

int OperativeSide::working_year() const {
  // Text that is no number converts to 0, and then the clock's year is taken.
  const int year = g_.cur_year_fixt.trimmed().toInt();
  return year > 0 ? year : clock_.today().year();
}

int OperativeSide::year_minimum() const { return ism::year_minimum(); }

int OperativeSide::year_maximum() const { return ism::year_maximum(clock_.today()); }

int OperativeSide::change_year(int year, bool force) {
  // The new year is stored before the check, which reads it from the global, and taken back if the
  // check fails: from "2023" to 2024 the global holds "2024" during the check and "2023" again
  // after a refusal. force runs the check for an unchanged year, as a new branch needs. The return
  // value is the year really in force.
  const QString kept = g_.cur_year_fixt;
  g_.cur_year_fixt = QString::number(year).rightJustified(4, u'0');
  if (year != kept.trimmed().toInt() || force) {
    if (hooks_.year_check())
      hooks_.init_pic();
    else
      g_.cur_year_fixt = kept;
  }
  emit states_changed();
  return working_year();
}

int OperativeSide::confirm_year(int year) {
  // The tree is rebuilt even after a refusal, then for the former year.
  const int in_force = change_year(year, false);
  refresh_oleuser();
  return in_force;
}

// --- Month filter ---------------------------------------------------------------------------

QStringList OperativeSide::month_entries() const { return month_list(); }

void OperativeSide::set_month_entry(int entry) {
  month_ = MonthFilter::from_entry(entry);
  refresh_oleuser();
}

// --- Tree -----------------------------------------------------------------------------------

QString OperativeSide::current_key() const {
  return current_ >= 0 ? model_.tree().node(current_).key : QString();
}

std::optional<std::vector<OperativeRecord>> OperativeSide::load_prepared() {
  return prepare_operative_file(env_, g_.cur_year, g_.cur_year_fixt, mves_, on_board());
}

// Builds the tree from the file, either for the screen or, in mode PRINT, into the print buffer.
// Printing leaves the shown model, current node and marks alone and returns before any signal. For
// the screen the old state is dropped first, so a missing or unreadable file leaves an empty tree
// rather than the previous branch's.
void OperativeSide::refresh_oleuser(const QString& key, const QString& mode, PrintBuffer* print) {
  const bool printing = mode.trimmed().toUpper() == QLatin1String("PRINT");
  if (printing) {
    if (print) print->zap_print_rp();
  } else {
    model_.clear();
    current_ = -1;
    expand_.clear();
    old_oleuser_item_.clear();
    old_oleuser_image_.clear();
  }

  const QString branch = g_.cur_year.trimmed();
  const QString path = userdocs_path(g_, branch, g_.cur_year_fixt);
  // A missing file is not created here; seeding a year's folders works on a file that exists but
  // holds no records.
  if (!branch.isEmpty() && !path.isEmpty() && file_exists(path)) {
    const std::optional<std::vector<OperativeRecord>> records = load_prepared();
    if (!records) {
      prompter_.message(msg::cant_be_used(path), Icon::Stop);
    } else {
      OperativeTreeOptions options;
      options.filter = month_;
      options.key_to_select = key;
      options.name_incoming = g_.name_incoming;
      options.name_outgoing = g_.name_outgoing;
      OperativeTree tree = OperativeTree::build(*records, options);
      if (printing) {
        if (print) {
          for (const auto& node : tree.nodes()) {
            // A node of depth 2 goes out as LEVEL2 followed by its text.
            print->new_pnam(QStringLiteral("LEVEL") + QString::number(node.depth));
            print->new_plist({node.text});
          }
        }
      } else {
        for (const OperativeProblem& p : tree.problems())
          prompter_.message(msg::err_tree(p.message(), p.key, p.parent, p.recno), Icon::Stop);
        // With a largest key of 41 this is "42_". The tree is read here and in the next lines
        // because it is moved into the model afterwards.
        cnextkey2_ = operative_key_after(tree.largest_key());
        current_ = tree.selected();
        if (current_ >= 0 && tree.node(current_).folder) expand_.push_back(current_);
        model_.set_tree(std::move(tree));
      }
    }
  }
  if (printing) return;

  if (model_.node_count() > 0) {
    // Without a selected node the first one becomes current; it is expanded in either case.
    if (current_ < 0) current_ = 0;
    expand_.push_back(0);
  }
  emit tree_rebuilt();
  emit current_changed(current_);
  // The order matters: CLEAR sets the mark count to 0, without which checkbutt_user() leaves the
  // buttons alone, and the viewer is supplied before checkbutt_user() asks what kind it shows.
  select_mode(QStringLiteral("CLEAR"));
  show_in_viewer(key.trimmed().isEmpty() ? current_key() : key.trimmed());
  checkbutt_user();
}

void OperativeSide::show_in_viewer(const QString& key) {
  if (!hooks_.viewer_is_open()) return;
  const int node = model_.tree().find(key);
  // A key that is not in the tree is passed on with record number 0.
  hooks_.viewer_show(node >= 0 ? model_.tree().node(node).recno : 0, key);
}

void OperativeSide::set_current(int node) {
  if (node == current_) return;
  current_ = node;
  emit current_changed(node);
}

void OperativeSide::click(int node) {
  // An index outside the tree counts as no selection. While documents are marked only the current
  // picture moves and the buttons stay as select_mode() set them.
  current_ = node >= 0 && node < model_.node_count() ? node : -1;
  show_in_viewer(current_key());
  if (mark_qty_ == 0)
    checkbutt_user();
  else
    init_f_user();
}

// Moves the "current" picture to the current node and gives the node that had it its own picture
// back. The former node is remembered by key and looked up again; if it is no longer in the tree,
// nothing is restored.
void OperativeSide::init_f_user() {
  const QString current = QLatin1String(operative_pictures::kCurrent);
  if (current_ < 0) {
    old_oleuser_item_.clear();
    old_oleuser_image_.clear();
    return;
  }
  if (model_.shown_picture(current_) == current) return;
  if (!old_oleuser_item_.isEmpty() && !old_oleuser_image_.isEmpty()) {
    const int old = model_.tree().find(old_oleuser_item_);
    if (old >= 0) model_.set_shown_picture(old, old_oleuser_image_);
  }
  const auto& node = model_.tree().node(current_);
  old_oleuser_item_ = node.key;
  // The node's own picture is kept, not the one shown at the moment.
  old_oleuser_image_ = node.picture;
  model_.set_shown_picture(current_, current);
}

// --- Marking --------------------------------------------------------------------------------

void OperativeSide::plus_key() {
  // Toggles the mark on the current document and steps to its next sibling. All marks lie under
  // one folder, set by the first: after a mark under "5_", a document under "6_" is not marked,
  // though the step is still made. Once the last mark is taken off, another folder may be chosen.
  const int n = current_;
  if (n < 0) return;
  const OperativeTree& tree = model_.tree();
  const auto& node = tree.node(n);
  // Judged by the record's kind: a selected node shows "current", whatever it is.
  if (node.folder || node.parent < 0) return;
  const auto& parent = tree.node(node.parent);
  if (model_.marked(n)) {
    model_.set_marked(n, false);
    --mark_qty_;
  } else {
    if (mark_qty_ == 0) mark_parent_ = parent.key;
    if (parent.key == mark_parent_) {
      model_.set_marked(n, true);
      ++mark_qty_;
    }
  }
  // On the last child the current node stays where it is.
  if (node.row + 1 < static_cast<int>(parent.children.size())) {
    set_current(parent.children[static_cast<size_t>(node.row + 1)]);
    init_f_user();
  }
  if (mark_qty_ > 0) {
    select_mode(QStringLiteral("SELECT"));
  } else {
    select_mode(QStringLiteral("CLEAR"));
    checkbutt_user();
  }
}

void OperativeSide::unmark() {
  select_mode(QStringLiteral("CLEAR_SELECT"));
  // Every row button is enabled again; those that need a selection or the viewer follow it.
  checkbutt_user();
}

void OperativeSide::select_mode(const QString& mode) {
  const QString m = mode.trimmed().toUpper();
  if (m == QLatin1String("CLEAR") || m == QLatin1String("CLEAR_SELECT")) {
    mark_qty_ = 0;
    mark_parent_.clear();
    if (m == QLatin1String("CLEAR_SELECT")) model_.clear_marks();
    // The state of ComClearRed tells whether selection mode is on, so the rows are switched only
    // on entering or leaving it. A CLEAR outside selection mode leaves the button states alone,
    // and a second mark does not disable the rows again.
    if (enabled(C::ComClearRed)) {
      set(C::ComClearRed, false);
      if (has_branch()) set_command_rows(true);
    }
  } else if (m == QLatin1String("SELECT")) {
    if (!enabled(C::ComClearRed)) {
      set(C::ComClearRed, true);
      set_command_rows(false);
      set(C::Row1_comRcvd, true);
    }
  }
  emit states_changed();
}

// --- Viewer toggles -------------------------------------------------------------------------

void OperativeSide::set_viewer(bool on) {
  if (!on) {
    if (hooks_.viewer_is_open()) hooks_.viewer_open(false);
  } else {
    // The viewer opens with window-up off, whatever it was before.
    if (check2_) set_window_up(false);
    hooks_.viewer_open(true);
  }
  check5_ = on;
  set(C::Check2, on && has_branch());
  if (on) show_in_viewer(current_key());
  checkbutt_user();
}

void OperativeSide::set_window_up(bool on) {
  // The choice is kept even while no viewer is open to receive it.
  check2_ = on;
  if (hooks_.viewer_is_open()) hooks_.viewer_window_up(on);
  emit states_changed();
}

// --- Command states -------------------------------------------------------------------------

void OperativeSide::checkbutt_user() {
  // Sets the buttons only with a branch and no marks; otherwise they stay as
  // apply_branch_enabling() or select_mode() left them. With a current node, no active tool and a
  // viewer showing kind "D", both Row1_ComEDIT and Row1_ComDEL are enabled; with the viewer closed
  // only Row1_ComDEL is.
  if (has_branch() && mark_qty_ == 0) {
    const bool node = current_ >= 0;
    const bool tool = hooks_.tool_active();
    const QString kind = hooks_.viewer_kind().trimmed();
    const bool shows_document =
        hooks_.viewer_is_open() && (kind == QLatin1String("D") || kind == QLatin1String("A"));
    set(C::Row1_ComEDIT, node && !tool && shows_document);
    set(C::Row1_ComDEL, node && !tool);
    const bool from_template = hooks_.template_selected() && !tool;
    set(C::Row2_ComGenWord, from_template);
    set(C::Row2_ComGenBmp, from_template);
    set(C::Row2_ComEDIT, from_template);
  }
  // The current picture is brought up to date and listeners are told even when the buttons were
  // left alone.
  init_f_user();
  emit states_changed();
}

}  // namespace ism
