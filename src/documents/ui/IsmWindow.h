// The documents window `ism` ("List of SMS documents"), published as oFormIsm: the template
// tree of one section of one base above, the operative tree of one vessel and year below.
// This file pair holds the frame (opening, placement, bases, sections, language, closing);
// IsmTemplateSide.cpp the template tree; IsmLayout.cpp the splitter and the positions of the
// operative controls, which keep their distance below the template tree.
//
// Other windows call the methods named as the program names them: refresh_head, refresh_ole,
// init_f, init_pic, checkbuttons, newkey. The menu conditions read the properties mbranch,
// mves and template_node_selected.
#pragma once

#include <QWidget>
#include <memory>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "documents/DocumentBases.h"
#include "documents/DocumentTreeModel.h"
#include "documents/OperativeCommands.h"
#include "documents/OperativeSide.h"
#include "documents/SelectionPicture.h"
#include "documents/TreeSplit.h"
#include "documents/ui/OperativeBinding.h"
#include "references/ui/ShipPageHooks.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QTreeView;

namespace ism {

class IsmHost;
class RefCall;

class IsmWindow final : public QWidget, public ShipPageDocuments {
  Q_OBJECT
  Q_PROPERTY(QString mbranch READ mbranch)
  Q_PROPERTY(QString mves READ mves)
  Q_PROPERTY(bool template_node_selected READ template_node_selected)
  Q_PROPERTY(int mcolor READ mcolor)
  Q_PROPERTY(QString mkod_prj READ mkod_prj)
  Q_PROPERTY(QString mkod_fix READ mkod_fix)
  Q_PROPERTY(bool chrl READ chrl)
  // How the window opens again as it is now: "base=N;section=M[;vessel=NAME];year=YYYY".
  Q_PROPERTY(QString session_mode READ session_mode)

 public:
  static constexpr int kWidth = 304;

  // Opening: base 1, its first section, Russian names; on board the installation's vessel.
  // The host must outlive the window.
  explicit IsmWindow(IsmHost& host, QWidget* parent = nullptr);
  // The same with a host the window owns (the program's application host).
  explicit IsmWindow(std::unique_ptr<IsmHost> host, QWidget* parent = nullptr);
  ~IsmWindow() override;

  // --- methods other windows call ------------------------------------------------------------
  // Section list of the current base, row 1, selection picture forgotten; is_new: rebuild the
  // tree only, otherwise the section change (tree, then init_pic).
  void refresh_head(bool is_new);
  // "REFRESH" rebuilds the tree and selects node 1; "NO_INIT" leaves the selection to the
  // caller.
  void refresh_ole(const QString& mode = QStringLiteral("REFRESH"));
  void init_f();
  void init_pic(const QString& mode = {});
  void checkbuttons();
  // "HEAD" (section of the tree) or "USER" (operative file of the branch and year).
  QString newkey(const QString& kind = QStringLiteral("HEAD"));
  // Selects the template node of key (expanding node 1 when it is that node) and runs init_f.
  // False when the tree has no such node.
  bool select_template_key(const QString& key);

  // Printing (IsmPrint.cpp): the list of templates of every base ("Печать Списка Шаблонов")
  // and the mail and documents journal of the chosen vessel and year (ComPrintMsg), previewed.
  void print_tree();
  void print_messages();
  // Every page of the selected template element ("Печать Всего Документа"), previewed; the
  // first page of the selected operative document while its viewer is open (Print_com2):
  // what_do "VIEW" previews, any other prints.
  void print_pages();
  void print_first_page(const QString& what_do);

  // --- what the user does ----------------------------------------------------------------
  // Base button k; the ISPS base asks its function password first. False when refused (the
  // button of the current base is checked again).
  bool choose_base(int k);
  // Section row (1-based) of the section list; 0 for none.
  void choose_section(int row);
  // The "Rus/Eng" switch.
  void set_english(bool english);
  // Clicking a template node.
  void click_template_node(const QString& key);
  // The pages viewer toggle (Check1).
  void set_pages_viewer(bool on);
  // The splitter: > 0 up, < 0 down, 0 rebalance.
  void move_splitter(int direction);

  // --- document and folder commands (IsmCommands.cpp) --------------------------------------
  // A button of the command rows (OperativeBinding::command).
  void run_operative_command(ism::OperativeControl control);
  void new_from_template();            // "New SM Form", "Создать Документ"
  void new_from_file(bool pdf);        // "NEW Image" / "NEW Adobe Document"
  void doc_fold(const QString& mode);  // "ADD" a folder, "IMAGE" its picture
  void rename_doc();
  void delete_document();  // "Delete SMF"
  void del_income();       // "Clear Incoming MAIL"

  // --- state ---------------------------------------------------------------------------------
  QString mbranch() const { return mbranch_; }
  QString mves() const { return mves_; }
  bool template_node_selected() const { return !mkod_fix_.trimmed().isEmpty(); }
  int mcolor() const { return mcolor_; }
  QString mkod_prj() const { return mkod_prj_; }
  QString mkod_fix() const { return mkod_fix_; }
  bool chrl() const { return chrl_; }
  QString session_mode() const;
  QString cnextkey() const { return cnextkey_; }
  const QString& fil_doc() const { return fil_doc_; }
  const QString& fil_ext() const { return fil_ext_; }
  int current_section() const;  // row of the section list, 0 for none
  const TreeSplit& split() const { return split_; }

  DataEnv& env() { return env_; }
  DocumentTreeModel& template_model() { return template_model_; }
  QTreeView* oleTree() const { return oleTree_; }
  QTreeView* OleTreeUser() const { return OleTreeUser_; }
  QComboBox* ComboHead() const { return ComboHead_; }
  QToolButton* base_button(int k) const;
  QToolButton* Check1() const { return Check1_; }
  QToolButton* Check3() const { return Check3_; }
  QWidget* ComGrTree() const { return ComGrTree_; }
  QToolButton* ComGrTree_button(const QString& name) const;
  QSpinBox* Spinner2() const { return Spinner2_; }
  RefCall* Ref_callTYP() const { return Ref_callTYP_; }

 signals:
  // The state that the menu conditions and the companion windows follow has changed.
  void state_changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_controls();
  void build_operative_controls();
  void place();
  void layout_trees();
  void names_head();
  void set_language_picture();
  void report_problems(const DocumentTree& tree);
  void close_companions();
  void set_command_states();
  void notify();
  OperativeCommands operative_commands();
  // The header dialog ed_ttrep; the key it saved, empty when cancelled.
  QString header_dialog(const QString& mode, const QString& display_name, const QString& kod_head,
                        const QString& file, const QString& kind, int orientation);
  void show_new_record(const QString& key);

  std::unique_ptr<IsmHost> owned_host_;
  IsmHost& host_;
  Globals& g_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;

  // Window state, named as the program names it.
  bool chrl_ = false;
  int mcolor_ = 1;
  QString mkod_prj_;
  QString mkod_fix_;
  QString cnextkey_;
  QString cnextkey2_;
  QString mves_;
  QString mbranch_;
  QString dir_klas_;
  QString shown_year_;  // the year the operative document viewer was last started for
  QString fil_doc_;
  QString fil_ext_;
  bool placed_ = false;
  bool closed_ = false;

  DocumentTreeModel template_model_;
  DocumentTreeModel operative_model_;
  SelectionPicture template_selection_;
  TreeSplit split_;

  // Template side.
  QButtonGroup* OpCompany_ = nullptr;
  QComboBox* ComboHead_ = nullptr;
  QTreeView* oleTree_ = nullptr;
  QToolButton* Check1_ = nullptr;
  QToolButton* Check3_ = nullptr;
  QWidget* ComGrTree_ = nullptr;
  QWidget* header_ = nullptr;

  // Operative side: its controls keep their distance below the template tree.
  QFrame* frame_ = nullptr;
  RefCall* Ref_callTYP_ = nullptr;
  QSpinBox* Spinner1_ = nullptr;
  QComboBox* Combo1_ = nullptr;
  QToolButton* Check5_ = nullptr;
  QToolButton* Check2_ = nullptr;
  QWidget* CommandMain1_ = nullptr;
  QWidget* CommandMain2_ = nullptr;
  QToolButton* ComClearRed_ = nullptr;
  QToolButton* ComPrintMsg_ = nullptr;
  QTreeView* OleTreeUser_ = nullptr;
  QSpinBox* Spinner2_ = nullptr;  // the splitter

  // The operative side's state and rules, bound to the controls above. Declared last: both
  // go before the child widgets do.
  std::unique_ptr<OperativeSide> operative_side_;
  std::unique_ptr<OperativeBinding> operative_binding_;

 public:
  // The operative side (vessel, year, month, tree, marking): refresh_oleuser, change_year,
  // select_mode, storclas and init_f_user are its methods.
  OperativeSide& operative() { return *operative_side_; }

  // What the department page of the references asks of this window (ShipPageHooks.h).
  bool ship_page_viewer_on() override { return operative().viewer_on(); }
  void ship_page_viewer_off() override { operative().set_viewer(false); }
  bool ship_page_table_used(const QString& alias) override { return env().ws.used(alias); }
  OperativeBinding& operative_binding() { return *operative_binding_; }
};

}  // namespace ism
