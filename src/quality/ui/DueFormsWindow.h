// The window `due_forms` ("Чек-Листы, требующие оперативного заполнения"), opened once by the
// menu item of that name: the forms due and overdue of the installation's vessel on board, of
// one vessel or of all in the office, grouped by vessel, base and section, coloured by state,
// sortable by any column and filtered by state. A double click goes to the form in the
// documents window; "Новый документ" makes the document from the chosen row's template at once;
// the print control prints the list as the report "DUEFORMS". The rule is DueForms'.
#pragma once

#include <QDate>
#include <QWidget>
#include <memory>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "quality/DueForms.h"
#include "reports/PrintBuffer.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace ism {

class AppHost;
class PrintComPg;
class RefCall;

class DueFormsWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit DueFormsWindow(AppHost& host, QWidget* parent = nullptr);
  ~DueFormsWindow() override;

  // Computes the list again for the chosen vessels, day and horizon. False (after a message)
  // when a table cannot be read.
  bool refresh();
  // Shows only the rows of one state; nullopt shows every row. flagged_only: only the rows
  // below their plan.
  void set_filter(std::optional<DueState> state, bool flagged_only = false);
  // The documents window on the row's element. False when the row is not a form.
  bool go_to_element(QTreeWidgetItem* item);
  // "Новый документ" on the current row.
  bool new_document();

  const std::vector<DueForm>& forms() const { return forms_; }
  QTreeWidget* table() const { return table_; }
  QCheckBox* all_vessels() const { return all_; }
  RefCall* vessel() const { return vessel_; }
  QDateEdit* day() const { return day_; }
  QSpinBox* horizon() const { return horizon_; }
  QComboBox* state_filter() const { return filter_; }
  PrintComPg* print_com() const { return print_; }
  // The form of a row; nullptr for a group row.
  const DueForm* form_of(QTreeWidgetItem* item) const;

 private:
  void fill_table();
  void apply_filter();
  void update_buttons();

  AppHost& host_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  std::vector<DueForm> forms_;
  QDate looked_at_;
  std::unique_ptr<PrintBuffer> rows_;
  RefCall* vessel_ = nullptr;
  QCheckBox* all_ = nullptr;
  QDateEdit* day_ = nullptr;
  QSpinBox* horizon_ = nullptr;
  QComboBox* filter_ = nullptr;
  QTreeWidget* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* new_doc_ = nullptr;
  PrintComPg* print_ = nullptr;
};

}  // namespace ism
