/*
 * Runs one of three analyses for a vessel and year and turns the result into a printable list. The
 * chosen tab sets mode_, which decides what start() asks for and which report name it gives the
 * print control. start() collects the records, through the work table when there is one, writes
 * them into the shared buffer rows_ and then enables printing. Changing the tab disables printing
 * again, because rows_ still holds the previous mode's result until the next start().
 */
#include "quality/ui/AnalysWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/OperativeStore.h"
#include "documents/OperativeVessels.h"
#include "quality/KeyAreaPrintList.h"
#include "quality/TmpStatTable.h"
#include "references/ui/RefCall.h"
#include "reports/PrintBufferFile.h"
#include "reports/ui/PrintCom.h"
#include "settings/AppHost.h"

namespace ism {
namespace {

// Indexed by tab number, in step with kPageTexts, page_mode() and the words in remember_session();
// a change of tab order has to be made in all four.
const char* const kPageCaptions[] = {"ПЛАН", "ФАКТ", "ОЦЕНКА"};
const char* const kPageTexts[] = {
    "Для каждого фактора: шаблоны, связанные с ним, и доля каждого шаблона в важности фактора.",
    "Для каждого фактора и шаблона: документы года, созданные по шаблону, их средняя оценка, "
    "факт и план.",
    "Для каждой ключевой области: итоговая оценка каждого фактора."};

// The captions and the modes cross over: tab 0 "ПЛАН" runs Fact, and tab 1 "ФАКТ" runs Checkl.
AnalysisMode page_mode(int page) {
  return page == 0 ? AnalysisMode::Fact : page == 1 ? AnalysisMode::Checkl : AnalysisMode::Areas;
}

}  // namespace

AnalysWindow::AnalysWindow(AppHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_} {
  setObjectName(QStringLiteral("analys"));
  setWindowTitle(QStringLiteral("Analysis"));
  // A failure here leaves tmp_stat_ null and shows no message; start() then takes the records
  // straight from collect_analysis().
  if (auto table = TmpStatTable::create(env_.g, env_.clock)) tmp_stat_ = std::move(*table);
  auto buffer = print_bas(env_.g, env_.clock);
  // The print control keeps the raw pointer to this buffer, so start() refills the object in place
  // and must not replace it.
  rows_ =
      buffer ? std::make_unique<PrintBuffer>(std::move(*buffer)) : std::make_unique<PrintBuffer>();

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("pages"));
  for (int i = 0; i < 3; ++i) {
    auto* page = new QLabel(QString::fromUtf8(kPageTexts[i]));
    page->setWordWrap(true);
    page->setMargin(8);
    page->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    pages_->addTab(page, QString::fromUtf8(kPageCaptions[i]));
  }

  auto* output = new QGroupBox(this);
  report_ = new QRadioButton(QStringLiteral("ОТЧЕТ"), output);
  charts_ = new QRadioButton(QStringLiteral("ДИАГРАММА"), output);
  report_->setChecked(true);
  auto* out_layout = new QVBoxLayout(output);
  out_layout->addWidget(report_);
  out_layout->addWidget(charts_);

  vessel_ = new RefCall(env_, QStringLiteral("V_NSHIP"), this);
  vessel_->setObjectName(QStringLiteral("vessel"));
  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("year"));
  const int now = host.clock().today().year();
  // The range has to come before the value: a new QSpinBox ends at 99 and would clamp the year.
  // With today in 2024 the range is 1992 to 2029.
  year_->setRange(1992, now + 5);
  year_->setValue(now);
  if (host.isShip()) vessel_->ref_name()->setText(env_.g.SPR_city.trimmed());

  start_ = new QPushButton(QStringLiteral("  START"), this);
  start_->setObjectName(QStringLiteral("start"));
  start_->setToolTip(QStringLiteral("Generate Report"));
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  print_ = new PrintComPg(this);
  print_->set_prompter(&host.prompter());
  print_->set_source(rows_.get());

  auto* grid = new QGridLayout(this);
  grid->addWidget(pages_, 0, 0, 1, 4);
  grid->addWidget(output, 1, 0, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("СУДНО"), this), 1, 1);
  grid->addWidget(vessel_, 1, 2, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("ГОД"), this), 2, 1);
  grid->addWidget(year_, 2, 2);
  grid->addWidget(start_, 3, 0);
  grid->addWidget(print_, 3, 1, 1, 2);
  grid->addWidget(close, 3, 3);

  // Connected after the tabs are added, since the first addTab() already emits currentChanged and
  // set_page() uses controls that did not exist then. The explicit set_page(0) below makes up for
  // that missed signal.
  connect(pages_, &QTabWidget::currentChanged, this, &AnalysWindow::set_page);
  // The two radio buttons exclude each other, so charts_ toggles whichever one is clicked and one
  // connection is enough.
  connect(charts_, &QRadioButton::toggled, this, &AnalysWindow::remember_session);
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  connect(close, &QPushButton::clicked, this, [this] { host_.DoSinglForm(objectName(), true); });
  set_page(0);
  resize(560, 300);
}

// Defined here, where TmpStatTable is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
AnalysWindow::~AnalysWindow() = default;

// Called both by code and by the tab signal. When the index differs, setCurrentIndex() re-enters
// this method through the signal and the body runs twice with the same result.
void AnalysWindow::set_page(int page) {
  if (pages_->currentIndex() != page) pages_->setCurrentIndex(page);
  mode_ = page_mode(page);
  const bool fact = mode_ == AnalysisMode::Fact;
  year_->setEnabled(!fact);
  vessel_->setEnabled(!fact && !host_.isShip());
  set_print_enabled(false);
  remember_session();
}

void AnalysWindow::remember_session() {
  // Reopened in the next session on the same page and output, never started by itself.
  const char* const words[] = {"FACT", "CHECKL", "AREAS"};
  // Gives for example "CHECKL CHARTS" for tab 1 with charts chosen, and "AREAS" for tab 2 with the
  // report.
  QString mode = QLatin1String(words[pages_->currentIndex() < 0 ? 0 : pages_->currentIndex()]);
  if (charts_->isChecked()) mode += QStringLiteral(" CHARTS");
  setProperty("session_mode", mode);
}

void AnalysWindow::set_print_enabled(bool on) { print_->setEnabled(on); }

QString AnalysWindow::branch() {
  if (host_.isShip()) return QString::fromLatin1(kShipBranch);
  return vessel_branch(env_, vessel_->ref_name()->text().trimmed());
}

bool AnalysWindow::start(bool preview) {
  AnalysisRequest request{mode_, {}, {}};
  // Fact leaves branch and year empty, matching the controls that set_page() disables for it.
  if (mode_ != AnalysisMode::Fact) {
    request.branch = branch();
    request.year = QString::number(year_->value());
  }
  host_.prompter().status(QStringLiteral("Analysis ..."));
  const AnalysisResult result =
      tmp_stat_ ? start_analysis(env_, request, *tmp_stat_) : collect_analysis(env_, request);
  host_.prompter().status({});
  // Leaving here keeps rows_ and the report properties as the last successful run set them.
  if (!result.data) {
    host_.prompter().message(result.error, Icon::Stop);
    return false;
  }
  const bool charts = charts_->isChecked();
  fill_analysis_print_list(*result.data, charts, *rows_);
  print_->filrep = analysis_report_name(mode_, charts);
  ReportProperties& p = print_->properties();
  p.company = env_.g.SPR_comp.trimmed();
  p.printed_at = host_.clock().now();
  // The two-argument arg() fills both places in one pass, so a "%2" inside a vessel name would not
  // be taken for a placeholder.
  p.print_zag = mode_ == AnalysisMode::Fact
                    ? QString()
                    : QStringLiteral("Судно: %1. Год: %2")
                          .arg(vessel_->ref_name()->text().trimmed(), request.year);
  set_print_enabled(true);
  print_->set_all_pages(true);
  if (preview) {
    host_.prev_close(false);
    print_->do_rep(QStringLiteral("VIEW"));
    host_.prev_close(true);
  }
  return true;
}

}  // namespace ism
