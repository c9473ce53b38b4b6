// The fixed tables of init_public: section names of the five bases, periodicities, performers
// and ship positions. The texts are the program's own and are used exactly, blanks included.
#include "installation/InitPublic.h"

namespace ism {

namespace {

// The order is Russian name, Russian kind, English name, English kind. All four are plain char
// literals, so this source must stay in UTF-8 or the Cyrillic text is garbled.
SectionName row(const char* ru, const char* kind_ru, const char* en, const char* kind_en) {
  return {QString::fromUtf8(ru), QString::fromUtf8(kind_ru), QString::fromUtf8(en),
          QString::fromUtf8(kind_en)};
}

}  // namespace

// Assigns each list whole, so a second call replaces the rows instead of doubling them. Each name
// starts with its section code, the same in both languages, followed by a blank. The kind in r is
// Russian for "section" and also fills the English kind of the company rows.
void names_head(Globals& g) {
  const char* r = "Раздел";
  g.company_docs = {
      row("D1 Описание Компании", r, "D1 Company's description", r),
      row("D2 Описание Судов", r, "D2 Vessel's Descriptions", r),
      row("D3 Схемы Компании", r, "D3 Company's schemes", r),
      row("D4 Документооборот Компании", r, "D4 Company's SMS forms workflow", r),
      row("D5 Документооборот Судна", r, "D5 Vessel's SMS forms workflow", r),
      row("D6 Переписка Компании", r, "D6 Company's correspondence", r),
  };
  // Only the IMO rows use this starred form, and only as their English kind; their Russian kind is
  // the plain one.
  const char* rr = "**Раздел";
  g.imo_docs = {
      row("P1 Перечень Судовых Свидетельств и Документов на Борту Судна", r,
          "P1 List Of Major Documentation Related To The Safety Management System Required On "
          "Board",
          rr),
      row("P2 Критические Области", r, "P2 Critical Areas", rr),
      row("P3 Критическое Оборудование", r, "P3 Critical Equipment", rr),
      row("P4 Борьба за Живучесть", r, "P4 Damage Control of the Ship ", rr),
      row("P5 Предотвращение Загрязнения Моря", r, "P5 Pollution Prevention", rr),
      row("P6 Тренировки и Обучение", r, "P6 Drills and Trainings", rr),
  };
  // From S2 on, the English name is the bare code with no blank after it, so code that splits a
  // name at the first blank must cope with finding none.
  g.schema_docs = {
      row("S1 Кодекс по Охране", r, "S1 Security Code", r),
      row("S2 Международные документы по внедрению ОСПС", r, "S2", r),
      row("S3 Международные документы по подготовке ОСПС", r, "S3", r),
      row("S4 Национальные документы по подготовке ОСПС", r, "S4", r),
      row("S5 Рекомендации", r, "S5", r),
  };
  // Russian for "procedure" and "instruction". In the next two lists the kind differs from row to
  // row, so a new row needs the right one chosen, for both languages.
  const char* p = "Процедура";
  const char* i = "Инструкция";
  g.office_docs = {
      row("C1 Руководство по Системе Управления Безопасностью", r, "C1 Main Safety Company Manual",
          r),
      row("C2 Береговой Аварийный План ", p, "C2 Shore Based Emergency Plan", p),
      row("C3 Руководство по Технической Эксплуатации Судов", i, "C3 Vessel's Maintenance Manual",
          i),
      row("C4 Папка Общесистемных Процедур и Информации", i,
          "C4 File Of System Procedures And Information", i),
      row("C5 Грузовое Руководство (Сухогрузное)", i, "C5 Cargo Manual", i),
      row("C6 Краткий Справочник ПТЭ", i, "C6 ISM - Questions - Answers", i),
      row("C7 Краткий Справочник МКУБ", i, "C7 Short reference book of safety technique", i),
  };
  // V10 is the one code with three characters. Taking the first two characters of a name would
  // turn it into V1, and sorting the names as text would put V10 before V2; the list keeps the
  // numeric order.
  g.vessel_docs = {
      row("V1 SOLAS-Руководство по Обучению и Тренировкам", r,
          "V1 Training And Drill Manual SOLAS-74)", r),
      row("V2 Руководство по Техническому Обслуживанию Спасательных Средств на Судах", p,
          "V2 Instruction For On Board Maintenance Of Life-Saving Appliances", p),
      row("V3 Руководство Службы на Судах Компании", i, "V3 Vessel's personal management", i),
      row("V4 Руководство по Погрузке-Выгрузке и Транспортировке Груза", i,
          "V4 Cargo's loading - unloading and transportation instruction", i),
      row("V5 Судовой Аварийный План", i, "V5 Shipboard Emergency Plan", i),
      row("V6 Процедура По Техническому Обслуживанию Судовых Технических Средств и Конструкций", i,
          "V6 Maintenance's procedure", i),
      row("V7 Папка Судовых Процедур и Информации", i,
          "V7 File Of Shipboard Procedures And Information", i),
      row("V8 Буклет. Основные Потенциально Возможные Аварийные Ситуации", i,
          "V8 Booklet. General Potential Shipboard Emergency Situations", i),
      row("V9 Судовые Чек-Листы", i, "V9 Shipboard Control Lists (Check-Lists)", i),
      row("V10 Руководство по Технике Безопасности", i, "V10 Safety Techniquie Manual", i),
  };
}

// Each row holds the kind, the wording shown and the norm in days. The first six rows repeat at a
// fixed interval; the others depend on an event and carry 0, which means no interval, so code that
// divides by the days or adds them to a date must treat 0 separately. Kind and wording differ in
// some rows ("Ежемесячное" against "Ежемесячно"), so one cannot stand in for the other in a
// comparison. The Latin letter in the quarterly kind makes it unequal to the same word typed
// wholly in Cyrillic.
QList<Periodicity> templ_when_table() {
  const auto p = [](const char* kind, const char* shown, int days) {
    return Periodicity{QString::fromUtf8(kind), QString::fromUtf8(shown), days};
  };
  return {
      p("Ежедневное", "Ежедневно", 1),
      p("Еженедельное", "Еженедельно", 7),
      p("Ежемесячное", "Ежемесячно", 30),
      // The quarterly norm is 120 days, and the kind ends in a Latin "e": both as the
      // program has always had them.
      p("Ежеквартальноe", "Ежеквартально", 120),
      p("По полугодию", "По полугодию", 180),
      p("Ежегодное", "Ежегодно", 365),
      p("По прибытии на судно", "По прибытии на судно", 0),
      p("По прибытии в порт", "По прибытии в порт", 0),
      p("По убытию с судна", "По убытию с судна", 0),
      p("Повахтенно", "Повахтенно", 0),
      p("При инспекции", "При инспекции", 0),
      p("По событию", "По событию", 0),
      p("По происшествию", "По происшествию", 0),
      p("По замечанию", "По замечанию", 0),
      p("При изменении", "При изменении", 0),
      p("При приеме на работу", "При приеме на работу", 0),
  };
}

// The performers are in the instrumental case, "by the captain" rather than "captain". "Капитаном"
// here therefore does not equal "Капитан" in position_table, and the two tables cannot be matched
// by text.
QStringList templ_who_table() {
  return {
      QStringLiteral("Назначенным лицом"),
      QStringLiteral("Сотрудником/членом экипажа"),
      QStringLiteral("Техническим менеджером"),
      QStringLiteral("Старшим помощником"),
      QStringLiteral("Капитаном"),
      QStringLiteral("Членом экипажа"),
      QStringLiteral("Вахтенным"),
      QStringLiteral("Старшим механиком"),
  };
}

// Codes are padded to four digits so that text order equals numeric order: "0009" sorts before
// "0010", while "9" would sort after "10". They are plain ASCII, hence fromLatin1, whereas the
// names need fromUtf8. A new position should take the next free code, in the same width.
QList<ShipPosition> position_table() {
  const auto p = [](const char* code, const char* ru, const char* en) {
    return ShipPosition{QString::fromLatin1(code), QString::fromUtf8(ru), QString::fromUtf8(en)};
  };
  return {
      p("0001", "Капитан", "Captain"),          p("0002", "Ст.пом.капитана", "Ch.mate"),
      p("0003", "2ой пом.капитана", "2d mate"), p("0004", "Ст.механик", "Ch.engin"),
      p("0005", "2ой механик", "2d engin"),     p("0006", "3ий механик", "3d engin"),
      p("0007", "Электро-механик", "El.engin"), p("0008", "Боцман", "Boatswain"),
      p("0009", "Матрос-мот.", "Sailor"),       p("0010", "Повар", "Cook"),
  };
}

}  // namespace ism
