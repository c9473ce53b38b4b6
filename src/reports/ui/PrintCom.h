// The shared print controls of the windows. `print_com` holds the buttons `ComPrint` and
// `comPreview`; `filrep` names the report and `do_rep` prints it ("PRINT") or previews it
// ("VIEW") over the rows the window prepared. `print_com_pg` (PrintComPg) adds `opGrAll`, the
// choice between all pages and a page range.
//
// A window gives the control its rows (set_source) and sets the layout's properties; a window
// that must prepare something first (fill the print buffer, choose the layout) sets `prepare`,
// which do_rep calls with the action before the report is made and which may refuse it.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/Prompter.h"
#include "reports/ReportSource.h"
#include "reports/ReportWriter.h"

class QRadioButton;
class QSpinBox;
class QToolButton;

namespace ism {

class PrintCom : public QWidget {
  Q_OBJECT

 public:
  explicit PrintCom(QWidget* parent = nullptr);

  QString filrep;  // the report name
  ReportProperties& properties() { return props_; }
  // REQUIRES: rows outlive the control or are replaced before the next do_rep.
  void set_source(const ReportSource* rows) { rows_ = rows; }
  void set_prompter(Prompter* prompter) { prompter_ = prompter; }
  std::function<bool(const QString& what_do)> prepare;

  // Makes the report and previews it ("VIEW") or prints it (any other action). False when
  // nothing was shown or printed.
  bool do_rep(const QString& what_do);

  QToolButton* ComPrint = nullptr;
  QToolButton* comPreview = nullptr;

 protected:
  // The page range to print; all pages here.
  virtual void page_range(int* from, int* to) const;
  // Shows or prints the composed report; tests replace it.
  virtual bool present(const ReportWriter& writer, const ReportDocument& doc, int from, int to,
                       bool preview);

 private:
  ReportProperties props_;
  const ReportSource* rows_ = nullptr;
  Prompter* prompter_ = nullptr;
};

class PrintComPg : public PrintCom {
  Q_OBJECT

 public:
  explicit PrintComPg(QWidget* parent = nullptr);

  // `opGrAll`: true prints all pages, false the range of the two spin boxes.
  void set_all_pages(bool all);
  void set_range(int from, int to);

 protected:
  void page_range(int* from, int* to) const override;

 private:
  QRadioButton* all_ = nullptr;
  QRadioButton* range_ = nullptr;
  QSpinBox* from_ = nullptr;
  QSpinBox* to_ = nullptr;
};

}  // namespace ism
