/*
 * Provides a print and a preview button that share one path, do_rep(): it runs the prepare hook,
 * composes the report named by filrep, asks page_range() for the pages and passes the document to
 * present(). PrintComPg adds controls for choosing the pages and answers page_range() from them.
 */
#include "reports/ui/PrintCom.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "reports/ui/ReportPreview.h"

namespace ism {

PrintCom::PrintCom(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ComPrint = new QToolButton(this);
  ComPrint->setObjectName(QStringLiteral("ComPrint"));
  ComPrint->setText(QStringLiteral("Печать"));
  ComPrint->setToolTip(QStringLiteral("Печать"));
  comPreview = new QToolButton(this);
  comPreview->setObjectName(QStringLiteral("comPreview"));
  comPreview->setText(QStringLiteral("Просмотр"));
  comPreview->setToolTip(QStringLiteral("Просмотр"));
  layout->addWidget(ComPrint);
  layout->addWidget(comPreview);
  layout->addStretch();
  connect(ComPrint, &QToolButton::clicked, this, [this] { do_rep(QStringLiteral("PRINT")); });
  connect(comPreview, &QToolButton::clicked, this, [this] { do_rep(QStringLiteral("VIEW")); });
}

void PrintCom::page_range(int* from, int* to) const {
  *from = 0;
  *to = 0;
}

bool PrintCom::do_rep(const QString& what_do) {
  // The hook runs before the name, rows and properties are read, so it can still set them;
  // returning false cancels the output.
  if (prepare && !prepare(what_do)) return false;
  static const MemoryReportSource no_rows;
  const ReportWriter writer = program_report_writer();
  if (props_.printed_at.isNull()) props_.printed_at = QDateTime::currentDateTime();
  auto doc = writer.compose(filrep, rows_ ? *rows_ : no_rows, props_);
  if (!doc) {
    if (prompter_)
      prompter_->message(QStringLiteral("Отчет %1 не найден").arg(filrep.trimmed()), Icon::Stop);
    return false;
  }
  int from = 0, to = 0;
  page_range(&from, &to);
  // Only "VIEW", in any case and with blanks around it, opens the preview; any other word prints.
  return present(writer, *doc, from, to, what_do.trimmed().toUpper() == QLatin1String("VIEW"));
}

bool PrintCom::present(const ReportWriter& writer, const ReportDocument& doc, int from, int to,
                       bool preview) {
  if (preview) {
    preview_report(writer, doc, from, to, this);
    return true;
  }
  return print_report(writer, doc, from, to, this);
}

PrintComPg::PrintComPg(QWidget* parent) : PrintCom(parent) {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("opGrAll"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  all_ = new QRadioButton(QStringLiteral("Все страницы"), box);
  range_ = new QRadioButton(QStringLiteral("Страницы с"), box);
  from_ = new QSpinBox(box);
  to_ = new QSpinBox(box);
  from_->setRange(1, 9999);
  to_->setRange(1, 9999);
  auto* group = new QButtonGroup(box);
  group->addButton(all_);
  group->addButton(range_);
  row->addWidget(all_);
  row->addWidget(range_);
  row->addWidget(from_);
  row->addWidget(new QLabel(QStringLiteral("по"), box));
  row->addWidget(to_);
  // The base constructor left the two buttons at 0 and 1 and the stretch at 2, so index 2 puts the
  // page choice right after the buttons. The cast relies on that constructor installing a
  // QHBoxLayout.
  static_cast<QHBoxLayout*>(layout())->insertWidget(2, box);
  connect(range_, &QRadioButton::toggled, this, [this](bool on) {
    from_->setEnabled(on);
    to_->setEnabled(on);
  });
  set_all_pages(true);
}

void PrintComPg::set_all_pages(bool all) {
  (all ? all_ : range_)->setChecked(true);
  // Set directly, because range_ emits toggled only when its state changes: at construction it is
  // already off and the handler would not run.
  from_->setEnabled(!all);
  to_->setEnabled(!all);
}

void PrintComPg::set_range(int from, int to) {
  from_->setValue(from);
  // The end is never below the start: (5, 2) becomes 5..5. This fills the boxes without selecting
  // the range option.
  to_->setValue(std::max(from, to));
}

void PrintComPg::page_range(int* from, int* to) const {
  if (all_->isChecked()) {
    *from = 0;
    *to = 0;
  } else {
    *from = from_->value();
    *to = std::max(from_->value(), to_->value());
  }
}

}  // namespace ism
