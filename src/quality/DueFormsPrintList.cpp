/*
 * Turns the collected due forms into the rows of a print buffer, one block per vessel.
 * fill_due_forms_print_list empties the buffer, then walks each vessel's run of forms twice: first
 * the dated forms under section headings, then the forms by event under one heading of their own.
 * It sorts nothing, so the input must already be grouped by vessel, base and section, as
 * collect_due_forms returns it.
 */
#include "quality/DueFormsPrintList.h"

namespace ism {
namespace {

// An invalid date, such as the next date of an event form, becomes an empty cell.
QString date_text(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// nm() is read after new_pnam, so the replacements address the row just added.
void form_row(const DueForm& f, PrintBuffer& out) {
  out.new_pnam(QStringLiteral("LEVEL1"));
  const int nm = out.nm();
  const DueVerdict& v = f.verdict;
  out.replace(nm, QStringLiteral("textM1"), f.name);
  out.replace(nm, QStringLiteral("text1"), f.periodicity_name);
  out.replace(nm, QStringLiteral("text2"), date_text(v.last));
  out.replace(nm, QStringLiteral("text3"), date_text(v.next));
  out.replace(nm, QStringLiteral("text4"),
              v.days_overdue > 0 ? QString::number(v.days_overdue) : QString());
  out.replace(nm, QStringLiteral("text5"), QString::number(f.count));
  out.replace(nm, QStringLiteral("text6"), QString::number(v.plan_min));
  out.replace(nm, QStringLiteral("text7"),
              due_state_caption(v.state) + (v.flagged ? QStringLiteral(" !") : QString()));
}

void heading(const QString& kind, const QString& text, PrintBuffer& out) {
  out.new_pnam(kind);
  out.replace(out.nm(), QStringLiteral("text"), text);
}

}  // namespace

QString due_state_caption(DueState state) {
  switch (state) {
    case DueState::Overdue:
      return QStringLiteral("Просрочено");
    case DueState::Due:
      return QStringLiteral("Подходит срок");
    case DueState::Ahead:
      return QStringLiteral("В графике");
    case DueState::Event:
      return QStringLiteral("По событию");
  }
  return {};
}

QString due_forms_heading(const QDate& day, int horizon) {
  return QStringLiteral("На %1, горизонт %2 дн.").arg(date_text(day)).arg(horizon);
}

void fill_due_forms_print_list(const std::vector<DueForm>& forms, PrintBuffer& out) {
  out.zap_print_rp();
  size_t i = 0;
  // Forms are grouped by adjacent equal vessel names; a name that returned later in the list would
  // open a second block.
  while (i < forms.size()) {
    size_t end = i;
    while (end < forms.size() && forms[end].vessel == forms[i].vessel) ++end;
    heading(QStringLiteral("DIR"), QStringLiteral("Судно: ") + forms[i].vessel, out);
    // Bases and sections count from 1, so the zeros make the first dated form open a heading.
    int base = 0, section = 0;
    for (size_t k = i; k < end; ++k) {
      const DueForm& f = forms[k];
      // Skipped before the heading test, so a section holding nothing but event forms gets no
      // empty heading.
      if (f.verdict.state == DueState::Event) continue;
      if (f.base != base || f.section != section) {
        base = f.base;
        section = f.section;
        heading(QStringLiteral("ZAG"), f.section_title, out);
      }
      form_row(f, out);
    }
    bool events = false;
    for (size_t k = i; k < end; ++k) {
      if (forms[k].verdict.state != DueState::Event) continue;
      if (!events) heading(QStringLiteral("ZAG"), QStringLiteral("Формы по событию"), out);
      events = true;
      form_row(forms[k], out);
    }
    i = end;
  }
}

}  // namespace ism
