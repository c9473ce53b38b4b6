#include "reports/ReportLayouts.h"

#include "reports/ReportAnalysisLayout.h"
#include "reports/ReportChartsLayout.h"
#include "reports/ReportIsmremLayout.h"
#include "reports/ReportJournalLayout.h"
#include "reports/ReportPagesLayout.h"
#include "reports/ReportPictureLayout.h"
#include "reports/ReportRegisterLayout.h"
#include "reports/ReportTableLayout.h"

namespace ism {

void ReportLayouts::add(const QString& name, std::shared_ptr<const ReportLayout> layout) {
  layouts_[name.trimmed()] = std::move(layout);
}

// Two reports may differ only in case: the user action journal "Journal" and the mail centre's
// "JOURNAL". The name as written wins; otherwise a name in another case finds the one layout of
// that name.
const ReportLayout* ReportLayouts::find(const QString& name) const {
  const QString wanted = name.trimmed();
  if (const auto it = layouts_.find(wanted); it != layouts_.end()) return it->second.get();
  const ReportLayout* found = nullptr;
  for (const auto& [key, layout] : layouts_) {
    if (key.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    if (found) return nullptr;
    found = layout.get();
  }
  return found;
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
    // Every page of a template element ("Печать Всего Документа"), book and album.
    l.add(QStringLiteral("PAGES"), std::make_shared<ReportPagesLayout>(QPageLayout::Portrait));
    l.add(QStringLiteral("PAGESHOR"), std::make_shared<ReportPagesLayout>(QPageLayout::Landscape));
    // The list of templates with their filling rules (menu "Печать Списка Шаблонов").
    l.add(QStringLiteral("PROJECT"),
          std::make_shared<ReportTableLayout>(
              QStringLiteral("Список шаблонов"), QPageLayout::Landscape,
              std::vector<ReportTableColumn>{
                  {QStringLiteral("Наименование"), QStringLiteral("text"), 34},
                  {QStringLiteral("Периодичность"), QStringLiteral("text1"), 12},
                  {QStringLiteral("Кто заполняет"), QStringLiteral("text2"), 14},
                  {QStringLiteral("Где хранится"), QStringLiteral("text3"), 9},
                  {QStringLiteral("Срок хранения"), QStringLiteral("text4"), 12},
                  {QStringLiteral("Шаблон"), QStringLiteral("text5"), 5, Qt::AlignHCenter}}));
    // The mail and documents journal of a vessel's year (button "I/O Mail & Docs Journal").
    l.add(QStringLiteral("USERDOCS"),
          std::make_shared<ReportTableLayout>(
              QStringLiteral("Журнал почты и документов"), QPageLayout::Portrait,
              std::vector<ReportTableColumn>{
                  {QStringLiteral("Папки и документы"), QStringLiteral("text"), 1}}));
    // The user action journal (the journal window's print buttons).
    l.add(QStringLiteral("Journal"),
          std::make_shared<ReportTableLayout>(
              QStringLiteral("Журнал действий пользователей"), QPageLayout::Portrait,
              std::vector<ReportTableColumn>{
                  {QStringLiteral("Дата     Время"), QStringLiteral("text1"), 15},
                  {QStringLiteral("Пользователь"), QStringLiteral("zag"), 13},
                  {QStringLiteral("Действия"), QStringLiteral("text"), 50}}));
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
    // The mail centre's journal of packages.
    l.add(QStringLiteral("JOURNAL"), std::make_shared<ReportJournalLayout>());
    return l;
  }();
  return layouts;
}

}  // namespace ism
