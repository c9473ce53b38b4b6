// The journal viewer `jour` (caption "Журнал"): the user filter, the year field, the period
// check box with the "ОТ" and "ДО" dates, the grid of entries and the print buttons of the
// report "Journal". The rules are JournalView's; the window shows its rows.
#pragma once

#include <QDialog>
#include <memory>

#include "app/JournalView.h"
#include "data/DataEnv.h"

class QCheckBox;
class QDateEdit;
class QSpinBox;
class QTableWidget;

namespace ism {

class Application;
class PrintCom;
class RefCall;

class JourWindow final : public QDialog {
  Q_OBJECT
 public:
  JourWindow(Application& app, QWidget* parent = nullptr);
  ~JourWindow() override;

  JournalView& view() { return *view_; }
  // The print buttons: "VIEW" previews the report "Journal", any other action prints it.
  bool print(const QString& what_do);
  QTableWidget* grid() const { return grid_; }
  RefCall* user_field() const { return user_; }

 private:
  void show_rows();
  void show_period();

  Application& app_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  std::unique_ptr<JournalView> view_;
  RefCall* user_ = nullptr;  // the users reference "V_NJUR"
  QSpinBox* year_ = nullptr;
  QCheckBox* period_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QTableWidget* grid_ = nullptr;
  PrintCom* print_ = nullptr;
  MemoryReportSource report_rows_;
};

}  // namespace ism
