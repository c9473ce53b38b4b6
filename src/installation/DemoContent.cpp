/*
 * Holds ready-made demonstration data for a ship safety management system as compile-time tables,
 * and derives the label lists and factor codes that go with it. Factors join key areas by the area
 * code, and form rows cite factors as a run of four-character codes in the shape factor_code()
 * builds. The template trees are flat arrays of Element rows, gathered by kSections under a pair
 * of numbers. Callers read the tables through spans, then pass a row's kind to form_fields() and
 * the row itself to form_columns(). Nothing here changes at run time, so the functions may be
 * called in any order.
 */
#include "installation/DemoContent.h"

namespace ism::demo {

namespace {

// --- Key areas: the sections of the Code that a company's documents serve. ---
constexpr KeyArea kAreas[] = {
    {" 1", "Цели и функциональные требования СУБ", "Objectives and functional requirements"},
    {" 2", "Политика в области безопасности и защиты среды", "Safety and environmental policy"},
    {" 3", "Ответственность и полномочия Компании", "Company responsibilities and authority"},
    {" 4", "Назначенное лицо", "Designated person(s)"},
    {" 5", "Ответственность и полномочия капитана", "Master's responsibility and authority"},
    {" 6", "Ресурсы и персонал", "Resources and personnel"},
    {" 7", "Операции на судне", "Shipboard operations"},
    {" 8", "Готовность к аварийным ситуациям", "Emergency preparedness"},
    {" 9", "Несоответствия, аварии и опасные происшествия",
     "Non-conformities, accidents and hazardous occurrences"},
    {"10", "Техническое обслуживание судна и оборудования",
     "Maintenance of the ship and equipment"},
    {"11", "Документация", "Documentation"},
    {"12", "Проверка, анализ и оценка Компанией", "Company verification, review and evaluation"},
};

// --- Factors: the Code's concrete requirements, one per factor. ---
constexpr Factor kFactors[] = {
    {" 1", "1", "Безопасная практика эксплуатации судна и безопасные условия труда",
     "Safe practices in ship operation and a safe working environment"},
    {" 1", "2", "Оценка всех выявленных рисков для судна, персонала и среды, меры защиты",
     "Assessment of all identified risks to ships, personnel and the environment, "
     "appropriate safeguards"},
    {" 1", "3",
     "Постоянное совершенствование навыков управления безопасностью на берегу и на "
     "судах, включая подготовку к аварийным ситуациям",
     "Continuous improvement of safety management skills ashore and aboard, including "
     "preparation for emergencies"},
    {" 1", "4", "Соблюдение обязательных правил и учёт применимых кодексов и рекомендаций",
     "Compliance with mandatory rules and regulations; applicable codes and guidelines "
     "taken into account"},

    {" 2", "1", "Политика Компании описывает, как достигаются цели СУБ",
     "The Company's policy describes how the objectives will be achieved"},
    {" 2", "2", "Политика внедрена и поддерживается на всех уровнях на берегу и на судах",
     "The policy is implemented and maintained at all levels ashore and afloat"},

    {" 3", "1",
     "Ответственность, полномочия и взаимоотношения персонала определены и "
     "документированы",
     "Responsibility, authority and interrelation of all personnel are defined and documented"},
    {" 3", "2", "Достаточные ресурсы и поддержка с берега для работы назначенного лица",
     "Adequate resources and shore-based support for the designated person"},
    {" 3", "3",
     "Сведения о Компании, принявшей ответственность за эксплуатацию судна, "
     "сообщены Администрации",
     "The Company that assumed responsibility for operating the ship is reported to the "
     "Administration"},

    {" 4", "1", "Назначенное лицо имеет прямой доступ к высшему руководству",
     "The designated person has direct access to the highest level of management"},
    {" 4", "2", "Контроль аспектов безопасности и предотвращения загрязнения на каждом судне",
     "Monitoring of the safety and pollution-prevention aspects of each ship"},
    {" 4", "3", "Обеспечение ресурсов и поддержки с берега по мере необходимости",
     "Adequate resources and shore-based support applied as required"},

    {" 5", "1", "Капитан проводит политику Компании на судне",
     "The master implements the Company's safety and environmental policy"},
    {" 5", "2", "Капитан мотивирует экипаж соблюдать политику",
     "The master motivates the crew in the observation of that policy"},
    {" 5", "3", "Приказы и инструкции отдаются ясно и просто",
     "Orders and instructions are issued in a clear and simple manner"},
    {" 5", "4", "Капитан проверяет выполнение установленных требований",
     "The master verifies that specified requirements are observed"},
    {" 5", "5", "Капитан периодически анализирует СУБ и сообщает о недостатках на берег",
     "The master periodically reviews the SMS and reports its deficiencies ashore"},

    {" 6", "1", "Капитан имеет квалификацию и знает СУБ Компании",
     "The master is properly qualified and fully conversant with the Company's SMS"},
    {" 6", "2", "Судно укомплектовано квалифицированными и годными по здоровью моряками",
     "The ship is manned with qualified, certificated and medically fit seafarers"},
    {" 6", "3", "Ознакомление нового персонала с его обязанностями",
     "Familiarization of new personnel and personnel transferred to new assignments"},
    {" 6", "4", "Персонал понимает применимые правила, кодексы и рекомендации",
     "Personnel have an adequate understanding of relevant rules, codes and guidelines"},
    {" 6", "5", "Выявление потребностей в подготовке и её проведение",
     "Training needs in support of the SMS are identified and training is provided"},
    {" 6", "6", "Эффективное общение экипажа при выполнении обязанностей",
     "The ship's personnel communicate effectively in the execution of their duties"},

    {" 7", "1", "Планы и инструкции, включая чек-листы, для основных операций на судне",
     "Procedures, plans and instructions, including checklists, for key shipboard operations"},
    {" 7", "2", "Задачи определены и поручены квалифицированному персоналу",
     "The tasks involved are defined and assigned to qualified personnel"},
    {" 7", "3", "Несение вахты и безопасность мореплавания", "Watchkeeping and safe navigation"},
    {" 7", "4", "Грузовые операции и бункеровка", "Cargo operations and bunkering"},

    {" 8", "1", "Выявлены возможные аварийные ситуации и порядок действий при них",
     "Potential emergency situations are identified and responses are established"},
    {" 8", "2", "Программа учений и тренировок по действиям в аварийных ситуациях",
     "Programmes for drills and exercises to prepare for emergency actions"},
    {" 8", "3", "Организация Компании может в любое время реагировать на аварию",
     "The Company's organization can respond at any time to emergencies"},

    {" 9", "1", "Несоответствия, аварии и опасные ситуации сообщаются в Компанию",
     "Non-conformities, accidents and hazardous situations are reported to the Company"},
    {" 9", "2", "Расследование и анализ для повышения безопасности",
     "They are investigated and analysed with the objective of improving safety"},
    {" 9", "3", "Корректирующие действия и меры против повторения",
     "Corrective action is implemented, including measures to prevent recurrence"},

    {"10", "1", "Техническое обслуживание по правилам и требованиям Компании",
     "The ship is maintained in conformity with the rules and the Company's requirements"},
    {"10", "2", "Осмотры через установленные промежутки времени",
     "Inspections are held at appropriate intervals"},
    {"10", "3", "О каждом несоответствии сообщается с указанием причины",
     "Every non-conformity is reported, with its possible cause if known"},
    {"10", "4", "Записи о техническом обслуживании ведутся",
     "Records of maintenance activities are maintained"},
    {"10", "5", "Регулярные проверки резервного и критического оборудования",
     "Regular testing of stand-by arrangements and critical equipment"},

    {"11", "1", "Контроль всех документов и данных СУБ",
     "Control of all documents and data relevant to the SMS"},
    {"11", "2", "Действующие документы имеются во всех нужных местах",
     "Valid documents are available at all relevant locations"},
    {"11", "3", "Изменения документов рассматриваются и утверждаются",
     "Changes to documents are reviewed and approved by authorized personnel"},
    {"11", "4", "Устаревшие документы своевременно изымаются",
     "Obsolete documents are promptly removed"},

    {"12", "1", "Внутренние проверки на берегу и на судах не реже раза в 12 месяцев",
     "Internal safety audits on board and ashore at intervals not exceeding twelve months"},
    {"12", "2", "Периодическая оценка эффективности СУБ",
     "The efficiency of the SMS is periodically evaluated"},
    {"12", "3", "Проверяющие независимы от проверяемой области",
     "Auditors are independent of the areas being audited"},
    {"12", "4", "Результаты проверок доводятся до ответственного персонала",
     "Audit results are brought to the attention of all personnel responsible"},
    {"12", "5", "Руководство своевременно принимает корректирующие меры",
     "Management personnel take timely corrective action on deficiencies found"},
};

// --- Positions on board, with the two common additions to the frame's ten. ---
constexpr Position kPositions[] = {
    {"Captain", "Капитан", 1},          {"Ch.mate", "Ст.пом.капитана", 2},
    {"2d mate", "2ой пом.капитана", 3}, {"3d mate", "3ий пом.капитана", 4},
    {"Ch.engin", "Ст.механик", 5},      {"2d engin", "2ой механик", 6},
    {"3d engin", "3ий механик", 7},     {"El.engin", "Электро-механик", 8},
    {"Boatswain", "Боцман", 9},         {"Sailor", "Матрос-мот.", 10},
    {"Motorman", "Моторист", 11},       {"Cook", "Повар", 12},
};

// The last value is true for the two ships and false for the shore office, so a new row has to set
// it by what the department is and not by its place in the list. The first two strings are the
// same name in Russian and in Latin letters.
constexpr Department kDepartments[] = {
    {"КАПИТАН ВОРОНИН", "KAPITAN VORONIN", "Сухогруз, IMO 9301234, флаг Мальта", true},
    {"СЕВЕРНАЯ ЗВЕЗДА", "SEVERNAYA ZVEZDA", "Танкер-продуктовоз, IMO 9405678, флаг Кипр", true},
    {"ОТДЕЛ БЕЗОПАСНОСТИ", "SAFETY DEPARTMENT", "Служба безопасности мореплавания, офис", false},
};

// The numbers run from 7 down to 1 and none repeats, so each row stands for a different level. The
// first row takes its name and its last value from shared constants instead of literals, so a
// change to those constants reaches this table at the next build.
constexpr User kUsers[] = {
    {kAdminName, 7, kAdminPassword}, {"DPA", 6, "DPA"},         {"EDITOR", 5, "EDITOR"},
    {"MASTER", 4, "MASTER"},         {"OFFICER", 3, "OFFICER"}, {"USER1", 2, "USER1"},
    {"GUEST", 1, "GUEST"},
};

// --- Template trees. Helpers keep one element per line. ---
constexpr Element fold(int depth, const char* name, const char* lat) {
  // Nesting is given by row order and depth alone, with no link to a parent: a row of depth 1
  // belongs to the nearest fold of depth 0 above it. In kCompanyD1 the first two texts and the
  // image lie under "Общие сведения о Компании", and the next fold of depth 0 starts a new group.
  // Moving a fold without the rows after it would therefore put those rows under another heading.
  // A fold has no pages of its own, hence the 0.
  return Element{depth, name, lat, true, false, 0};
}
constexpr Element text(int depth, const char* name, const char* lat, int pages) {
  // Both flags are false, as they are for a form; what tells the two apart is the kind and the
  // filling data that only form() passes. The members after pages are left out and take the
  // defaults of Element.
  return Element{depth, name, lat, false, false, pages};
}
constexpr Element image(int depth, const char* name, const char* lat, int pages) {
  // The second flag alone marks a picture, so image() and text() differ in that one value. Pages
  // still counts: the fire control plan has 2.
  return Element{depth, name, lat, false, true, pages};
}
// A form to be filled: periodicity, who fills, where and how long kept, importance, planned
// copies a year, factors, the kind of template and (optionally) its table columns.
constexpr Element form(int depth, const char* name, const char* lat, int n5, int n4, int n3, int n2,
                       int importance, int min, int max, const char* factors, Form kind,
                       const char* columns = "") {
  // The arguments go in by position, and seven plain integers stand side by side, so two swapped
  // values still compile. For the DPA report, "5, 1, 2, 1, 8, 2, 2" gives n5 = 5, n4 = 1, n3 = 2,
  // n2 = 1, importance = 8, min = 2 and max = 2. The page count is fixed at 1. In the tables min
  // is never above max; the watch handover checklist, for one, plans 300 to 365 copies a year.
  // Rows with n5 = 13 go together with a negative importance and a plan of 0 to 0.
  return Element{depth, name, lat,        false, false, 1,       n5,   n4,
                 n3,    n2,   importance, min,   max,   factors, kind, columns};
}

// COMPANY, D1 Company's description.
constexpr Element kCompanyD1[] = {
    fold(0, "Общие сведения о Компании", "General information"),
    text(1, "Политика в области безопасности и защиты окружающей среды",
         "Safety and environmental protection policy", 2),
    text(1, "Сведения о Компании и её судах", "Company and fleet particulars", 3),
    image(1, "Организационная структура Компании", "Company organization chart", 1),
    fold(0, "Назначенное лицо", "Designated person"),
    text(1, "Приказ о назначении DPA", "Order on DPA appointment", 1),
    form(1, "Отчёт DPA высшему руководству", "DPA report to top management", 5, 1, 2, 1, 8, 2, 2,
         "_41__42_122_", Form::Report),
    form(1, "Журнал связи с DPA", "DPA contact log", 12, 1, 2, 1, 3, 0, 12, "_42__83_", Form::Log,
         "Дата|Судно|Тема обращения|Принятые меры"),
    fold(0, "Ответственность и полномочия", "Responsibility and authority"),
    text(1, "Должностные инструкции берегового персонала", "Shore staff job descriptions", 4),
    form(1, "Лист ознакомления с должностной инструкцией", "Job description acknowledgement", 16, 2,
         1, 1, 4, 1, 10, "_31__63_", Form::Record),
};

// COMPANY, D3 Company's schemes.
constexpr Element kCompanyD3[] = {
    image(0, "Схема связи при аварии", "Emergency communication scheme", 1),
    image(0, "Схема документооборота СУБ", "SMS document flow scheme", 2),
    image(0, "Схема взаимодействия судно - берег", "Ship - shore interaction scheme", 1),
};

// COMPANY, D4 Company's SMS forms workflow.
constexpr Element kCompanyD4[] = {
    fold(0, "Внутренние проверки", "Internal audits"),
    form(1, "План внутренних проверок на год", "Annual internal audit plan", 6, 1, 2, 2, 6, 1, 1,
         "121_123_", Form::Record),
    form(1, "Отчёт о внутренней проверке", "Internal audit report", 5, 1, 1, 1, 9, 2, 2,
         "121_122_124_", Form::Report),
    form(1, "Анализ СУБ руководством", "Management review of the SMS", 6, 3, 2, 1, 7, 1, 1,
         "122_125__22_", Form::Report),
    fold(0, "Документация", "Documentation"),
    form(1, "Лист регистрации изменений", "Change record sheet", 15, 1, 1, 1, 4, 0, 12, "113_114_",
         Form::Log, "№|Документ|Изменение|Дата|Утвердил"),
    form(1, "Перечень действующих документов", "List of valid documents", 6, 1, 1, 2, 3, 1, 1,
         "111_112_", Form::Record),
};

// COMPANY, D5 Vessel's SMS forms workflow.
constexpr Element kCompanyD5[] = {
    fold(0, "Отчёты судна", "Vessel reports"),
    form(1, "Отчёт капитана об анализе СУБ", "Master's review of the SMS", 5, 5, 1, 1, 8, 2, 2,
         "_55_122_", Form::Report),
    form(1, "Ежемесячный отчёт капитана", "Master's monthly report", 3, 5, 1, 1, 5, 12, 12,
         "_51__54__42_", Form::Report),
    form(1, "Рейсовое донесение", "Voyage report", 8, 5, 1, 2, 2, 6, 24, "_73__74_", Form::Record),
    fold(0, "Несоответствия", "Non-conformities"),
    form(1, "Отчёт о несоответствии", "Non-conformity report", 14, 2, 1, 1, 6, 1, 12,
         "_91__92_103_", Form::Report),
    form(1, "Акт о происшествии", "Accident report", 13, 5, 1, 1, -4, 0, 0, "_91__92__12_",
         Form::Report),
    form(1, "Отчёт об опасной ситуации", "Near-miss report", 12, 6, 1, 1, 4, 2, 12, "_91__93__12_",
         Form::Report),
    fold(0, "Персонал", "Personnel"),
    form(1, "Лист ознакомления нового члена экипажа", "Familiarization of a new crew member", 7, 4,
         3, 1, 7, 4, 20, "_63__64_", Form::Checklist),
    form(1, "Оценка члена экипажа", "Crew member appraisal", 9, 5, 1, 1, 3, 4, 20, "_62__65_",
         Form::Record),
};

// IMO, P1 List of certificates and documents on board.
constexpr Element kImoP1[] = {
    text(0, "Перечень судовых свидетельств", "List of ship's certificates", 3),
    form(0, "Проверка сроков действия свидетельств", "Certificate validity check", 3, 4, 3, 2, 4,
         12, 12, "111_112_", Form::Checklist, "№|Свидетельство|Выдано|Действительно до|Отметка"),
    image(0, "Плакат: документы на мостике", "Poster: documents on the bridge", 1),
};

// IMO, P3 Critical equipment.
constexpr Element kImoP3[] = {
    text(0, "Перечень критического оборудования", "List of critical equipment", 2),
    form(0, "Проверка аварийного дизель-генератора", "Emergency generator test", 2, 8, 3, 2, 6, 40,
         52, "105_104_", Form::Checklist),
    form(0, "Проверка рулевого устройства", "Steering gear test", 8, 4, 3, 2, 6, 6, 24, "105__73_",
         Form::Checklist),
    form(0, "Отказ критического оборудования", "Critical equipment failure", 13, 8, 1, 1, -3, 0, 0,
         "103_105_", Form::Report),
};

// IMO, P6 Drills and trainings.
constexpr Element kImoP6[] = {
    fold(0, "Учения", "Drills"),
    form(1, "Учение по оставлению судна", "Abandon ship drill", 3, 5, 3, 1, 8, 12, 12, "_82__65_",
         Form::Report),
    form(1, "Учение по борьбе с пожаром", "Fire drill", 3, 5, 3, 1, 8, 12, 12, "_82__81_",
         Form::Report),
    form(1, "Учение по борьбе с разливом нефти", "Oil spill drill", 4, 5, 3, 1, 5, 3, 4, "_82__83_",
         Form::Report),
    fold(0, "Обучение", "Training"),
    form(1, "Журнал занятий с экипажем", "Crew training log", 2, 4, 3, 1, 4, 40, 52, "_65__64_",
         Form::Log, "Дата|Тема занятия|Проводил|Присутствовали"),
    image(1, "Плакат: спасательный жилет", "Poster: life jacket", 1),
};

// SCHEMA, S1 Security Code.
constexpr Element kSchemaS1[] = {
    text(0, "План охраны судна (выдержки)", "Ship security plan (extracts)", 2),
    form(0, "Декларация об охране", "Declaration of security", 8, 5, 3, 1, 3, 0, 24, "_71_",
         Form::Record),
    form(0, "Учение по охране судна", "Ship security drill", 4, 5, 3, 1, 5, 4, 4, "_82_",
         Form::Report),
    image(0, "Схема зон ограниченного доступа", "Restricted areas plan", 1),
};

// OFFICE, C1 Main safety company manual: one chapter per section of the Code.
constexpr Element kOfficeC1[] = {
    fold(0, "Руководство по СУБ", "SMS manual"),
    text(1, "Глава 1. Общие положения", "Chapter 1. General", 2),
    text(1, "Глава 2. Политика Компании", "Chapter 2. Company policy", 1),
    text(1, "Глава 5. Ответственность капитана", "Chapter 5. Master's responsibility", 2),
    text(1, "Глава 8. Готовность к аварийным ситуациям", "Chapter 8. Emergency preparedness", 3),
    text(1, "Глава 12. Проверки и анализ", "Chapter 12. Verification and review", 2),
    fold(0, "Формы руководства", "Manual forms"),
    form(1, "Заявка на изменение документа СУБ", "SMS document change request", 15, 2, 2, 1, 4, 0,
         12, "113_", Form::Record),
    form(1, "Отчёт о корректирующем действии", "Corrective action report", 14, 1, 1, 1, 6, 1, 12,
         "_93_125_", Form::Report),
};

// OFFICE, C2 Shore based emergency plan.
constexpr Element kOfficeC2[] = {
    text(0, "Состав береговой аварийной группы", "Shore emergency team", 1),
    image(0, "Схема оповещения береговой группы", "Shore team alert scheme", 1),
    form(0, "Журнал аварийной вахты офиса", "Office emergency watch log", 13, 1, 2, 1, -2, 0, 0,
         "_83_", Form::Log, "Дата|Время|Сообщение|Действия"),
    form(0, "Учение береговой аварийной группы", "Shore emergency team drill", 6, 1, 2, 1, 6, 1, 2,
         "_83__82_", Form::Report),
};

// VESSEL, V1 Training and drill manual.
constexpr Element kVesselV1[] = {
    fold(0, "Программа обучения", "Training programme"),
    text(1, "Годовой план тренировок", "Annual drill plan", 1),
    form(1, "Инструктаж по охране труда", "Safety briefing", 7, 4, 3, 1, 5, 4, 20, "_63__11_",
         Form::Record),
    form(1, "Тренировка по спуску спасательной шлюпки", "Lifeboat launching drill", 3, 5, 3, 1, 7,
         10, 12, "_82_", Form::Checklist),
};

// VESSEL, V5 Shipboard emergency plan.
constexpr Element kVesselV5[] = {
    text(0, "Расписание по тревогам", "Muster list", 1),
    image(0, "План пожарной безопасности", "Fire control plan", 2),
    fold(0, "Действия при аварии", "Emergency actions"),
    text(1, "Пожар в машинном отделении", "Engine room fire", 2),
    text(1, "Столкновение", "Collision", 1),
    text(1, "Посадка на мель", "Grounding", 1),
    form(1, "Донесение об аварии", "Emergency report", 13, 5, 1, 1, -5, 0, 0, "_81__91_",
         Form::Report),
};

// VESSEL, V9 Shipboard check-lists.
constexpr Element kVesselV9[] = {
    fold(0, "Навигация", "Navigation"),
    form(1, "Чек-лист подготовки к отходу", "Pre-departure checklist", 8, 3, 3, 2, 6, 6, 24,
         "_71__73_", Form::Checklist),
    form(1, "Чек-лист приёма-сдачи вахты", "Watch handover checklist", 10, 7, 3, 2, 3, 300, 365,
         "_73__66_", Form::Checklist),
    form(1, "Проверка навигационного оборудования", "Navigation equipment test", 2, 3, 3, 2, 5, 40,
         52, "105__73_", Form::Checklist),
    fold(0, "Машинное отделение", "Engine room"),
    form(1, "Чек-лист подготовки главного двигателя", "Main engine preparation checklist", 8, 8, 3,
         2, 5, 6, 24, "_71_101_", Form::Checklist),
    form(1, "Журнал технического обслуживания", "Maintenance log", 3, 8, 1, 1, 7, 12, 12,
         "101_102_104_", Form::Log, "Дата|Механизм|Выполненная работа|Исполнитель"),
    fold(0, "Грузовые операции", "Cargo operations"),
    form(1, "Чек-лист бункеровки", "Bunkering checklist", 12, 2, 3, 2, 6, 4, 12, "_74__12_",
         Form::Checklist),
    form(1, "Чек-лист грузовых операций", "Cargo operations checklist", 8, 2, 3, 2, 5, 6, 24,
         "_74__72_", Form::Checklist),
};

// The first number is the group named in the comment above each array (1 COMPANY, 2 IMO, 3 SCHEMA,
// 4 OFFICE, 5 VESSEL) and the second is the digit in that section's code, so P6 of IMO is {2, 6,
// kImoP6}. The second numbers have gaps, for example COMPANY goes from 1 to 3, so look a section
// up by its pair of numbers and not by its index. A new template array has to be defined above
// this table and entered here, or sections() will not give it out.
constexpr Section kSections[] = {
    {1, 1, kCompanyD1}, {1, 3, kCompanyD3}, {1, 4, kCompanyD4}, {1, 5, kCompanyD5},
    {2, 1, kImoP1},     {2, 3, kImoP3},     {2, 6, kImoP6},     {3, 1, kSchemaS1},
    {4, 1, kOfficeC1},  {4, 2, kOfficeC2},  {5, 1, kVesselV1},  {5, 5, kVesselV5},
    {5, 9, kVesselV9},
};

}  // namespace

// The spans returned by this and the next five functions point straight into the constant tables,
// which live as long as the program. Callers may keep them, own nothing and must copy a row to
// change it. The length comes from the array itself, so an added row needs no count updated.
std::span<const KeyArea> key_areas() { return kAreas; }
// A factor is known only by its area code and number together, because the numbers start again at
// 1 in each area: " 1" and " 2" both have a factor "1". The area code has to match the one in
// kAreas character for character, including the leading space of the one-digit areas.
std::span<const Factor> factors() { return kFactors; }
// Rows are numbered 1 to 12 in table order, with no gaps or repeats, so a new position takes the
// next free number.
std::span<const Position> positions() { return kPositions; }
std::span<const Department> departments() { return kDepartments; }
std::span<const User> users() { return kUsers; }
// Gives out the trees section by section, in ascending order of the first number and then the
// second. The rows inside each section must be read in their stored order, since that order
// carries the nesting.
std::span<const Section> sections() { return kSections; }

// Builds the key by which form rows cite a factor: two characters of area, then two of number,
// with blanks shown as '_'. Area " 4" and number "1" give "_41_"; area "12" and number "2" give
// "122_". The fixed width lets codes stand in a row without a separator: "_41__42_122_" reads in
// steps of four as "_41_", "_42_" and "122_". Splitting it at '_' would not work, because that
// character is part of the codes.
QString factor_code(const QString& kod_typ, const QString& name_ism) {
  // Each part is padded on the right or cut to exactly two characters, so the result is four long
  // for any input, even an empty part. Padding on the right does not line up a one-digit area: "4"
  // without its leading space would give "4_1_" and not match the "_41_" in the tables. A part
  // longer than two is cut without notice, "123" becoming "12".
  QString code = kod_typ.leftJustified(2, QLatin1Char(' '), true) +
                 name_ism.leftJustified(2, QLatin1Char(' '), true);
  // Replaces the blanks that came with the arguments as well as the padding: the first '_' of
  // "_41_" is the leading space of " 4", the last one is the filler after "1".
  return code.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Chooses the labels by kind alone, so two forms of the same kind get the same fields; a single
// element can vary only its table columns, through form_columns(). Each kind except None begins
// with the ship, "Судно". Code that relies on the position of a label has to be checked when a
// list is reordered, because the lists differ in length and in what follows.
QStringList form_fields(Form form) {
  switch (form) {
    case Form::None:
      return {};
    case Form::Record:
      return {QStringLiteral("Судно"), QStringLiteral("Дата"), QStringLiteral("Место"),
              QStringLiteral("Ответственное лицо")};
    // A log covers a period, so it has a start and an end, "Начат" and "Окончен", where the other
    // kinds have a single date.
    case Form::Log:
      return {QStringLiteral("Судно"), QStringLiteral("Начат"), QStringLiteral("Окончен")};
    case Form::Checklist:
      return {QStringLiteral("Судно"), QStringLiteral("Дата"), QStringLiteral("Порт / район"),
              QStringLiteral("Проверил")};
    // The only kind with a fifth field, a short description; the table of a report lists the
    // measures taken, so the event itself has to be told here.
    case Form::Report:
      return {QStringLiteral("Судно"), QStringLiteral("Дата"), QStringLiteral("Место"),
              QStringLiteral("Составил"), QStringLiteral("Краткое описание")};
  }
  // Reached only by a value that is none of the enumerators. The switch has no default on purpose
  // of this kind: a compiler with switch warnings on can then point out a new Form that has no
  // list yet.
  return {};
}

// Gives the table headings of one element. Its own list comes first, whatever its kind, and
// replaces the standard headings as a whole; they are not merged. The certificate validity check
// is a Checklist, yet it gets its five headings from "№" to "Отметка" instead of the four standard
// ones below.
QStringList form_columns(const Element& element) {
  // The headings are Cyrillic text stored as bytes, so they must be decoded as UTF-8 before
  // splitting. A null pointer decodes to an empty string and so leads to the standard headings
  // too.
  const QString custom = QString::fromUtf8(element.columns);
  // One heading for each piece between bars: "Дата|Судно|Тема обращения|Принятые меры" gives four.
  // Pieces are neither trimmed nor dropped when empty, so a bar at the end would add a column
  // without a heading, and spaces around a bar would stay in the text. A heading cannot itself
  // contain '|'.
  if (!custom.isEmpty()) return custom.split(QLatin1Char('|'));
  switch (element.form) {
    case Form::None:
      return {};
    case Form::Record:
      return {QStringLiteral("№"), QStringLiteral("Содержание"), QStringLiteral("Отметка")};
    // Serves a log whose row names no columns. One that does, such as the maintenance log with its
    // mechanism and work done, has already returned above.
    case Form::Log:
      return {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Запись"),
              QStringLiteral("Подпись")};
    case Form::Checklist:
      return {QStringLiteral("№"), QStringLiteral("Пункт проверки"), QStringLiteral("Да / Нет"),
              QStringLiteral("Примечание")};
    // Each table row is one measure with the person responsible, the term and whether it is done,
    // which complements the description field that form_fields() gives a report.
    case Form::Report:
      return {QStringLiteral("Мероприятие"), QStringLiteral("Ответственный"),
              QStringLiteral("Срок"), QStringLiteral("Выполнено")};
  }
  // As in form_fields(), a value outside the enumeration ends with an empty list, so callers must
  // be ready for a form without columns; Form::None gives the same result.
  return {};
}

}  // namespace ism::demo
