#include "reports/ReportLayouts.h"

#include "reports/ReportAnalysisLayout.h"
#include "reports/ReportChartsLayout.h"
#include "reports/ReportIsmremLayout.h"
#include "reports/ReportPictureLayout.h"
#include "reports/ReportRegisterLayout.h"

namespace ism {

void ReportLayouts::add(const QString& name, std::shared_ptr<const ReportLayout> layout) {
  layouts_[name.trimmed().toUpper()] = std::move(layout);
}

const ReportLayout* ReportLayouts::find(const QString& name) const {
  const auto it = layouts_.find(name.trimmed().toUpper());
  return it == layouts_.end() ? nullptr : it->second.get();
}

QStringList ReportLayouts::names() const {
  QStringList list;
  for (const auto& entry : layouts_) list << entry.first;
  return list;
}

const ReportLayouts& ReportLayouts::program() {
  static const ReportLayouts layouts = [] {
    ReportLayouts l;
    // Key-area factors (menu "Факторы Ключевых Областей").
    l.add(QStringLiteral("ISMREM"), std::make_shared<IsmremLayout>());
    // A picture document and the first page of a document, book and album.
    for (const char* name : {"IMAGE", "DOCUMENT"})
      l.add(QString::fromLatin1(name),
            std::make_shared<ReportPictureLayout>(QPageLayout::Portrait));
    for (const char* name : {"IMAGEHOR", "DOCUMHOR"})
      l.add(QString::fromLatin1(name),
            std::make_shared<ReportPictureLayout>(QPageLayout::Landscape));
    // The analysis of key areas: plan, fact per checklist, assessment.
    l.add(QStringLiteral("FACTORS"),
          std::make_shared<ReportAnalysisLayout>(ReportAnalysisLayout::Kind::Plan));
    l.add(QStringLiteral("ANALYS"),
          std::make_shared<ReportAnalysisLayout>(ReportAnalysisLayout::Kind::Fact));
    l.add(QStringLiteral("TOT_AN"),
          std::make_shared<ReportAnalysisLayout>(ReportAnalysisLayout::Kind::Assessment));
    // The nonconformities register and the crew list.
    l.add(QStringLiteral("NONCONF"),
          std::make_shared<ReportRegisterLayout>(ReportRegisterLayout::Kind::Nonconf));
    l.add(QStringLiteral("OFFICER"),
          std::make_shared<ReportRegisterLayout>(ReportRegisterLayout::Kind::Officer));
    // Charts of the analysis of key areas: plan, fact per checklist, assessment.
    l.add(QStringLiteral("FACTORSG"),
          std::make_shared<ReportChartsLayout>(QStringLiteral("Анализ ключевых областей: план"),
                                               QStringList{QStringLiteral("Важность")}));
    l.add(QStringLiteral("ANALYSG"),
          std::make_shared<ReportChartsLayout>(
              QStringLiteral("Анализ ключевых областей: факт"),
              QStringList{QStringLiteral("План"), QStringLiteral("Факт")}));
    l.add(QStringLiteral("TOT_ANG"),
          std::make_shared<ReportChartsLayout>(QStringLiteral("Анализ ключевых областей: оценка"),
                                               QStringList{QStringLiteral("Оценка")}));
    return l;
  }();
  return layouts;
}

}  // namespace ism
