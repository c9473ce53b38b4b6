// The window `non_conf`, published as oFormNon_conf: the nonconformities or the crew of the
// vessel and year the documents window shows, in Russian or English, with the editors
// `ed_conf` and `ed_offic`, deletion (Del) and editing (Enter) on the list, and the print
// control for the reports "NONCONF" and "OFFICER". It follows the documents window: a change
// of vessel or year there refills it.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "quality/NonconfRegister.h"
#include "reports/PrintBuffer.h"

class QPlainTextEdit;
class QToolButton;
class QTreeWidget;

namespace ism {

class AppHost;
class PrintCom;

class NonConfWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit NonConfWindow(AppHost& host, QWidget* parent = nullptr);
  ~NonConfWindow() override;

  // Refills the list from the table: rebuilt (in_place false) or overwritten row by row while
  // the rows are still the same entries; otherwise rebuilt, keeping the selected entry.
  void refresh_exp(bool in_place = false);

  RegisterMode typ_swi() const { return mode_; }
  bool english() const { return english_; }
  void set_mode(RegisterMode mode);
  void set_english(bool english);
  // Add / edit through the editor of the mode; delete with the question.
  void add_entry();
  void edit_entry();
  void delete_entry_selected();

  QTreeWidget* list() const { return list_; }
  QPlainTextEdit* text_box() const { return text_; }
  int selected_row() const;
  void select_row(int row);
  const std::vector<RegisterRow>& rows() const { return rows_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply_language();
  void show_selected();
  void follow_documents_window();
  QString vessel_name() const;

  AppHost& host_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  RegisterMode mode_ = RegisterMode::Nonconf;
  bool english_ = false;
  std::vector<RegisterRow> rows_;
  std::unique_ptr<PrintBuffer> print_rows_;
  QString shown_branch_, shown_year_;
  QToolButton* nonconf_ = nullptr;
  QToolButton* crew_ = nullptr;
  QToolButton* language_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  PrintCom* print_ = nullptr;
};

}  // namespace ism
