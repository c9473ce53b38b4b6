/*
 * Opens, switches and closes the documents window. The constructor builds the controls, links the
 * operative side to the viewer windows through hooks, then fills the section list. From there a
 * change of base, section or language follows one path: names_head refills the list, refresh_ole
 * rebuilds the template tree, and init_pic restarts the open viewers where the selection calls for
 * it. The current base is held twice, as mcolor_ here and as dir_bas in the shared Globals, and
 * the two have to change together. close_companions ends the session, from closeEvent or else from
 * the destructor, with closed_ as the guard.
 */
#include "documents/ui/IsmWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include "data/Messages.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "documents/DocumentKeys.h"
#include "documents/OperativeStore.h"
#include "documents/TemplateStore.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/PagesWindow.h"
#include "documents/ui/TechrepWindow.h"
#include "documents/ui/TreeImages.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"

namespace ism {

namespace {

// A missing file gives a null icon, not an error; set_language_picture tests for that and shows
// text instead.
QIcon picture(const Globals& g, const QString& file) {
  const QString path = resolve_path(join_path(g.SPR_pict.trimmed(), file));
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace

// env_ is built from ws_ and pause_, so the class has to keep declaring both before it.
IsmWindow::IsmWindow(IsmHost& host, QWidget* parent)
    : QWidget(parent), host_(host), g_(host.globals()), env_{host.globals(),  ws_,
                                                             host.prompter(), host.clock(),
                                                             pause_,          nullptr} {
  setObjectName(QStringLiteral("ism"));
  setWindowTitle(QStringLiteral("List of SMS documents"));
  // No branch yet.
  g_.cur_year.clear();
  build_controls();
  build_operative_controls();
  template_model_.set_images(template_images());
  operative_model_.set_images(operative_images());

  // A path without extension; close_companions appends fil_ext_ to it to delete the temporary
  // picture.
  fil_doc_ = join_path(g_.dir_tmp.trimmed(), QStringLiteral("I") + NAME_TMP(host.clock()));
  fil_ext_ = QStringLiteral(".JPG");
  // Kept so that close_companions can put SPR_klas back.
  dir_klas_ = g_.SPR_klas;
  g_.dir_bas = g_.dir_bas1;
  mcolor_ = 1;

  // The operative side: on board the installation's vessel, in the office none until chosen.
  OperativeHooks hooks;
  // The hooks look the viewer up by name on each call and keep no pointer, because it can be
  // opened or closed between calls. The cast of a null form is null, so a closed viewer simply
  // skips the action.
  hooks.is_ship = [this] { return host_.isShip(); };
  hooks.init_pic = [this] { init_pic(); };
  hooks.template_selected = [this] { return template_node_selected(); };
  hooks.viewer_is_open = [this] { return host_.form(QStringLiteral("techrep")) != nullptr; };
  hooks.viewer_open = [this](bool open) {
    if (!open)
      host_.releaseMasFrm({QStringLiteral("techrep")});
    else if (host_.window_available(QStringLiteral("techrep")))
      host_.DoSinglForm(QStringLiteral("techrep"), false, {});
  };
  hooks.viewer_show = [this](qint64, const QString& key) {
    if (auto* viewer = qobject_cast<TechrepWindow*>(host_.form(QStringLiteral("techrep"))))
      viewer->refresh_exp(key);
  };
  hooks.viewer_kind = [this] {
    auto* viewer = qobject_cast<TechrepWindow*>(host_.form(QStringLiteral("techrep")));
    return viewer ? viewer->what_show() : QString();
  };
  hooks.viewer_window_up = [this](bool up) {
    if (auto* viewer = qobject_cast<TechrepWindow*>(host_.form(QStringLiteral("techrep"))))
      viewer->set_window_up(up);
  };
  operative_side_ = std::make_unique<OperativeSide>(env_, hooks);
  operative_side_->model().set_images(operative_images());
  operative_binding_ = std::make_unique<OperativeBinding>(
      g_,
      OperativeControls{Ref_callTYP_, Spinner1_, Combo1_, Check5_, Check2_, CommandMain1_,
                        CommandMain2_, ComClearRed_, ComPrintMsg_, OleTreeUser_},
      *operative_side_);
  connect(operative_binding_.get(), &OperativeBinding::command, this,
          &IsmWindow::run_operative_command);
  // Connected before open() below, so a state change during opening is not lost. The comparison
  // has to come before the three assignments: with shown_year_ "2023" and cur_year_fixt "2024"
  // moved is true, but after copying it would be false every time.
  connect(operative_side_.get(), &OperativeSide::states_changed, this, [this] {
    const bool moved = mbranch_ != operative_side_->mbranch() || shown_year_ != g_.cur_year_fixt;
    mves_ = operative_side_->mves();
    mbranch_ = operative_side_->mbranch();
    shown_year_ = g_.cur_year_fixt;
    // Another vessel or year: the operative document viewer starts again.
    if (moved)
      if (auto* viewer = qobject_cast<TechrepWindow*>(host_.form(QStringLiteral("techrep"))))
        viewer->init_exp();
    notify();
  });
  connect(operative_binding_.get(), &OperativeBinding::command, this, [this](OperativeControl c) {
    if (c == OperativeControl::ComPrintMsg) print_messages();
  });
  operative_side_->open();
  refresh_head(true);
}

// The object behind the pointer keeps its address when ownership moves, so the host_ reference
// bound by the other constructor stays valid. owned_host_ is the first member declared and is
// therefore destroyed after the other members.
IsmWindow::IsmWindow(std::unique_ptr<IsmHost> host, QWidget* parent) : IsmWindow(*host, parent) {
  owned_host_ = std::move(host);
}

IsmWindow::~IsmWindow() {
  // Child widgets are destroyed later, in the QWidget destructor, when this class's eventFilter
  // and members are already gone.
  if (oleTree_) oleTree_->removeEventFilter(this);
  if (!closed_) close_companions();
}

QToolButton* IsmWindow::base_button(int k) const {
  return qobject_cast<QToolButton*>(OpCompany_->button(k));
}

// Matches the whole button text, leading spaces included: checkbuttons has to ask for "  Edit"
// with its two spaces. Null when no button matches.
QToolButton* IsmWindow::ComGrTree_button(const QString& name) const {
  for (auto* b : ComGrTree_->findChildren<QToolButton*>())
    if (b->text() == name) return b;
  return nullptr;
}

// --- bases and sections ----------------------------------------------------------------------

bool IsmWindow::choose_base(int k) {
  if (k < 1 || k > kBaseCount) return false;
  // A true answer from passw counts as refusal; nothing has been changed at that point, so only
  // the button needs restoring.
  if (k == kIspsBase && host_.passw(g_.SPR_p_ispscode)) {
    // Back to the button of the base whose directory is still current.
    const int current = base_of_directory(g_, g_.dir_bas);
    if (QAbstractButton* b = OpCompany_->button(current > 0 ? current : mcolor_))
      b->setChecked(true);
    return false;
  }
  // Directory and number are set before refresh_head, because names_head and refresh_ole read
  // mcolor_ for the rows, pictures and colour.
  g_.dir_bas = g_.base_dir(k);
  mcolor_ = k;
  if (QAbstractButton* b = OpCompany_->button(k)) b->setChecked(true);
  refresh_head(false);
  init_pic();
  return true;
}

void IsmWindow::names_head() {
  // Blocked so that clearing and refilling do not look like the user choosing a section. The old
  // row is lost here; callers set the row afterwards.
  const QSignalBlocker block(ComboHead_);
  ComboHead_->clear();
  for (const SectionRow& row : section_rows(g_, mcolor_, chrl_)) {
    ComboHead_->addItem(picture(g_, QString::fromLatin1(base_info(mcolor_).section_picture)),
                        row.title, row.page_table);
  }
}

// An empty choice is index -1 and gives 0, which refresh_ole treats as no section; index 2 gives
// section 3.
int IsmWindow::current_section() const { return ComboHead_->currentIndex() + 1; }

// Base 2, third section, a fixed vessel and year 2024 give "base=2;section=3;year=2024". The
// vessel is left out when it is fixed or blank, and the year when there is no branch.
QString IsmWindow::session_mode() const {
  QString mode = QStringLiteral("base=%1;section=%2").arg(mcolor_).arg(current_section());
  const OperativeSide& side = *operative_side_;
  if (!side.vessel_fixed() && !side.mves().trimmed().isEmpty())
    mode += QStringLiteral(";vessel=") + side.mves().trimmed();
  if (side.has_branch()) mode += QStringLiteral(";year=%1").arg(side.working_year());
  return mode;
}

void IsmWindow::refresh_head(bool is_new) {
  names_head();
  {
    const QSignalBlocker block(ComboHead_);
    ComboHead_->setCurrentIndex(ComboHead_->count() > 0 ? 0 : -1);
  }
  template_selection_.forget();
  if (is_new) {
    refresh_ole();
  } else {
    // Takes the longer way, which also runs init_pic. With an empty list the section is 0 and the
    // tree ends up empty.
    choose_section(current_section());
  }
}

void IsmWindow::choose_section(int row) {
  {
    const QSignalBlocker block(ComboHead_);
    // A row outside the list clears the choice: of five sections, row 5 gives index 4, while 0 and
    // 6 give -1.
    ComboHead_->setCurrentIndex(row >= 1 && row <= ComboHead_->count() ? row - 1 : -1);
  }
  template_selection_.forget();
  refresh_ole();
  init_pic();
}

// --- language --------------------------------------------------------------------------------

void IsmWindow::set_language_picture() {
  const QString file = chrl_ ? QStringLiteral("lat.bmp") : QStringLiteral("rus.bmp");
  const QIcon icon = picture(g_, file);
  Check3_->setIcon(icon);
  Check3_->setText(icon.isNull() ? (chrl_ ? QStringLiteral("Eng") : QStringLiteral("Rus"))
                                 : QString());
}

void IsmWindow::set_english(bool english) {
  chrl_ = english;
  {
    const QSignalBlocker block(Check3_);
    Check3_->setChecked(english);
  }
  set_language_picture();
  // Read before names_head clears the list, then put back, so the section survives the switch.
  const int row = current_section();
  names_head();
  {
    const QSignalBlocker block(ComboHead_);
    ComboHead_->setCurrentIndex(row >= 1 && row <= ComboHead_->count() ? row - 1 : -1);
  }
  // Taken before refresh_ole clears the model, and held as a key because an index does not survive
  // the rebuild. The tree itself is rebuilt because template_tree depends on chrl_.
  const QString selected = template_model_.key_of(oleTree_->currentIndex());
  refresh_ole(QStringLiteral("NO_INIT"));
  // When nothing was selected or the key is gone, the first node is chosen. NO_INIT left mkod_fix_
  // empty, so init_f has to run to set it.
  if (selected.isEmpty() || !select_template_key(selected)) {
    const QModelIndex first = template_model_.index_of_node(0);
    if (first.isValid()) {
      oleTree_->setCurrentIndex(first);
      oleTree_->expand(first);
    }
    init_f();
  }
}

// --- companions ------------------------------------------------------------------------------

void IsmWindow::init_pic(const QString& mode) {
  // The pages viewer follows the selection: a new element starts at its first page, a new
  // base or section also re-establishes the display kind; the operative document viewer
  // starts again after a base or section change.
  const bool detail = mode.trimmed().toUpper() == QLatin1String("DETAIL");
  if (auto* pages = qobject_cast<PagesWindow*>(host_.form(QStringLiteral("pages"))))
    pages->init_f(false, !detail);
  if (!detail)
    if (auto* viewer = qobject_cast<TechrepWindow*>(host_.form(QStringLiteral("techrep"))))
      viewer->init_exp();
  notify();
}

void IsmWindow::set_pages_viewer(bool on) {
  {
    const QSignalBlocker block(Check1_);
    Check1_->setChecked(on);
  }
  if (!on) {
    if (host_.form(QStringLiteral("pages"))) host_.releaseMasFrm({QStringLiteral("pages")});
  } else {
    // Signals are left on here, unlike for Check1_, so whatever listens to Check2_ reacts to its
    // being switched off.
    if (Check2_->isChecked()) Check2_->setChecked(false);
    if (host_.window_available(QStringLiteral("pages")))
      host_.DoSinglForm(QStringLiteral("pages"), false, QStringLiteral("ISM"));
  }
  notify();
}

void IsmWindow::notify() {
  emit state_changed();
  host_.state_changed();
}

// --- closing ---------------------------------------------------------------------------------

void IsmWindow::close_companions() {
  // Set before the companions are released, so a close event arriving meanwhile does not start the
  // cleanup again.
  closed_ = true;
  if (!fil_doc_.isEmpty()) QFile::remove(fil_doc_ + fil_ext_);
  host_.releaseMasFrm(
      {QStringLiteral("pages"), QStringLiteral("techrep"), QStringLiteral("non_conf")});
  // Tables are closed after the companions are released, not while those windows are still up.
  ws_.close_all();
  g_.SPR_klas = dir_klas_;
}

void IsmWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) close_companions();
  event->accept();
}

// --- keys ------------------------------------------------------------------------------------

QString IsmWindow::newkey(const QString& kind) {
  // Any kind other than "USER" gets a key for the section in mkod_prj_, which refresh_ole sets and
  // which is empty when no section is chosen.
  if (kind.trimmed().toUpper() == QLatin1String("USER")) return newkey_user(env_);
  return newkey_head(env_, mkod_prj_);
}

// refresh_ole calls this before moving the tree into the model; the problems are reported and the
// tree is still shown.
void IsmWindow::report_problems(const DocumentTree& tree) {
  for (const TreeProblem& p : tree.problems())
    err_tree(env_, p.message(), p.key, p.parent, p.recno);
}

}  // namespace ism
