// The window `analys` ("Analysis"): the three pages "ПЛАН", "ФАКТ" and "ОЦЕНКА" (modes FACT,
// CHECKL, AREAS), the output "ОТЧЕТ" or "ДИАГРАММА", the vessel and year, "  START" and the
// page-print control. START collects TMP_STAT and fills the print list (KeyAreaAnalysis,
// KeyAreaPrintList), enables printing and previews the report at once.
#pragma once

#include <QWidget>
#include <memory>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "quality/KeyAreaAnalysis.h"
#include "reports/PrintBuffer.h"

class QRadioButton;
class QSpinBox;
class QTabWidget;
class QPushButton;

namespace ism {

class AppHost;
class PrintComPg;
class TmpStatTable;
class RefCall;

class AnalysWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit AnalysWindow(AppHost& host, QWidget* parent = nullptr);
  ~AnalysWindow() override;

  AnalysisMode typ_swi() const { return mode_; }
  // The page (0 ПЛАН, 1 ФАКТ, 2 ОЦЕНКА) and the mode that follows it.
  void set_page(int page);
  // START; `preview` false leaves out the preview (scripts, tests). False when nothing was
  // computed (a message was shown).
  bool start(bool preview = true);

  QTabWidget* pages() const { return pages_; }
  RefCall* vessel() const { return vessel_; }
  QSpinBox* year() const { return year_; }
  QRadioButton* report_choice() const { return report_; }
  QRadioButton* charts_choice() const { return charts_; }
  PrintComPg* print_com() const { return print_; }
  const PrintBuffer& print_list() const { return *rows_; }

 private:
  void set_print_enabled(bool on);
  void remember_session();
  QString branch();

  AppHost& host_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  AnalysisMode mode_ = AnalysisMode::Fact;
  std::unique_ptr<TmpStatTable> tmp_stat_;  // TMP_STAT, for the window's life
  std::unique_ptr<PrintBuffer> rows_;
  QTabWidget* pages_ = nullptr;
  QRadioButton* report_ = nullptr;
  QRadioButton* charts_ = nullptr;
  RefCall* vessel_ = nullptr;
  QSpinBox* year_ = nullptr;
  QPushButton* start_ = nullptr;
  PrintComPg* print_ = nullptr;
};

}  // namespace ism
