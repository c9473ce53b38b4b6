/*
 * Builds the demo installation's tables from the data of namespace demo. fill() sets today_,
 * writes the reference tables, then the template trees of the five bases, the keywords, and
 * finally the yearly documents and registers. The template pass collects two lists the later steps
 * read: places_ for the keyword links and forms_ for the documents of each branch, so it has to
 * run before them. Dates, counts and grades are computed from today_ and a form's position in
 * forms_, without random numbers, so the same day gives the same result. Each step returns a
 * status, and the first failure ends the run.
 */
#include "installation/DemoInstallation.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <optional>

#include "data/DataEnv.h"
#include "installation/DocxWriter.h"
#include "installation/Installation.h"
#include "installation/InstallationCodes.h"
#include "installation/InstallationTable.h"
#include "installation/PagePicture.h"
#include "platform/EmbeddedDocument.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "settings/Login.h"

namespace ism {

namespace {

using demo::Element;
using demo::Form;

// Indexed by n3 - 1, so the order must follow the values 1 to 3 of Element::n3.
const QStringList kKeptWhere = {QStringLiteral("Офис/Судно"), QStringLiteral("Офис"),
                                QStringLiteral("Судно")};
// Indexed by n2 - 1, in the order of the values of Element::n2.
const QStringList kKeptHowLong = {QStringLiteral("Постоянно"),
                                  QStringLiteral("До следующего заполнения")};
// Chosen by document number modulo the list size: number 7 gives index 2. The list must not be
// empty, because the modulo is taken even for a blank form.
const QStringList kPorts = {QStringLiteral("Санкт-Петербург"), QStringLiteral("Роттердам"),
                            QStringLiteral("Гамбург"), QStringLiteral("Антверпен"),
                            QStringLiteral("Усть-Луга")};
// Every checklist gets these same items, whatever its subject.
const QStringList kChecklistItems = {
    QStringLiteral("Документы и свидетельства на месте и действительны"),
    QStringLiteral("Средства связи проверены"), QStringLiteral("Оборудование осмотрено и исправно"),
    QStringLiteral("Экипаж проинструктирован"),
    QStringLiteral("Записи в судовых журналах сделаны")};
// Forms whose last document a vessel's demo year dates a number of days before the day the
// demo is made, so that the vessel has forms overdue, due and ahead on any day of the year.
struct PinnedForm {
  // Compared byte for byte with Element::name_lat. If the English name of the template changes and
  // this one does not, the form silently loses its fixed date and is dated like the others.
  const char* name_lat;
  int days_back;
};
constexpr PinnedForm kPinnedForms[] = {
    {"Navigation equipment test", 10},  // weekly: three days overdue
    {"Emergency generator test", 3},    // weekly: due in four days
    {"Master's monthly report", 2},     // monthly: ahead
};

// Returns the date the last document of a pinned form must bear, or nothing for other forms. Near
// the start of January the date can fall in the previous year, which branch_year() handles
// separately.
std::optional<QDate> pinned_last(const demo::Element& e, const QDate& today) {
  for (const PinnedForm& p : kPinnedForms)
    if (qstrcmp(e.name_lat, p.name_lat) == 0) return today.addDays(-p.days_back);
  return std::nullopt;
}

// The grades of the documents, in a repeating order: mostly good, some average.
constexpr int kGrades[] = {5, 5, 4, 5, 3, 5, 4, 5, 5, 4};

// Makes the tree keys used in both the template and the document tables: 12 gives "12_". The key
// "0_" never belongs to a row; it marks the parent of top-level rows.
QString key_text(int n) { return QString::number(n) + QLatin1Char('_'); }

// Right-aligns the section in four characters: 3 gives three blanks and "3", 12 gives two blanks
// and "12". The fixed width matters, because branch_year() and previous_year() cut the section
// back out of full_key with left(4).
QString section_code(int section) { return QString::number(section).rightJustified(4, u' '); }

QString from(const char* utf8) { return QString::fromUtf8(utf8); }

// The first section's table has no number: sections 1, 2 and 12 give DOCUM, DOCUM2 and DOCUM12.
QString page_table(int section) {
  return section == 1 ? QStringLiteral("DOCUM") : QStringLiteral("DOCUM%1").arg(section);
}

QString template_table(int section) {
  return section == 1 ? QStringLiteral("TEMPLAT") : QStringLiteral("TEMPLAT%1").arg(section);
}

// Search words of an element: the words of its name of four letters or more.
QString search_words(const QString& name) {
  QStringList words;
  for (const QString& w :
       name.toLower().split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
    if (w.size() >= 4 && !words.contains(w)) words << w;
  return words.join(u' ');
}

// The steps drawn on the page of a scheme; other picture pages show ruled lines.
QStringList scheme_steps(const QString& name) {
  // The kind of scheme is recognised by the start of its Russian name, so renaming an element in
  // the demo data can lose its steps.
  if (name.startsWith(QStringLiteral("Схема связи")) ||
      name.startsWith(QStringLiteral("Схема оповещения")))
    return {QStringLiteral("Вахтенный помощник"), QStringLiteral("Капитан"), QStringLiteral("DPA"),
            QStringLiteral("Береговая аварийная группа"), QStringLiteral("Спасательные службы")};
  if (name.startsWith(QStringLiteral("Схема документооборота")))
    return {QStringLiteral("Разработка документа"), QStringLiteral("Согласование"),
            QStringLiteral("Утверждение руководством"), QStringLiteral("Рассылка на суда"),
            QStringLiteral("Изъятие устаревших экземпляров")};
  if (name.startsWith(QStringLiteral("Схема взаимодействия")))
    return {QStringLiteral("Судно"), QStringLiteral("Назначенное лицо"),
            QStringLiteral("Технический менеджер"), QStringLiteral("Руководство Компании")};
  if (name.startsWith(QStringLiteral("Организационная")))
    return {QStringLiteral("Генеральный директор"), QStringLiteral("Назначенное лицо (DPA)"),
            QStringLiteral("Служба безопасности мореплавания"), QStringLiteral("Технический отдел"),
            QStringLiteral("Капитаны судов")};
  // An empty list means the picture is not one of the known schemes.
  return {};
}

// Picks the person who signs as having filled the form. The office flag wins over n4, and any n4
// without its own case, 0 included, falls to the second mate.
QString performer(int n4, bool office) {
  if (office) return QStringLiteral("Петрова Е.В., назначенное лицо");
  switch (n4) {
    case 5:
      return QStringLiteral("Соколов И.П., капитан");
    case 4:
      return QStringLiteral("Егоров А.В., старший помощник");
    case 8:
      return QStringLiteral("Кравец Н.Н., старший механик");
    default:
      return QStringLiteral("Ильин С.А., второй помощник");
  }
}

}  // namespace

namespace {

// The fill-in template of an element or, with a vessel and a date, a document filled from it.
QByteArray form_document(const Globals& g, const DemoInstallation::FormTemplate& f,
                         const QString& branch_name = {}, const QDate& date = {}, int number = 0,
                         bool office = false) {
  const Element& e = *f.element;
  // The vessel name alone switches between the blank template and a filled document. With an empty
  // name, date, number and office do not reach the fields or the table rows.
  const bool filled = !branch_name.isEmpty();
  DocxWriter w(filled ? QStringLiteral("%1 № %2").arg(from(e.name)).arg(number) : from(e.name));
  QString rules = f.section_title.trimmed();
  // n5 and n4 are row numbers counted from 1, and 0 means not set. The bounds check leaves the
  // phrase out for 0 or for a row beyond the loaded list, instead of indexing outside it.
  if (e.n5 >= 1 && e.n5 <= g.aTempl_when.size())
    rules += QStringLiteral(". Периодичность: ") + g.aTempl_when[e.n5 - 1].shown;
  if (e.n4 >= 1 && e.n4 <= g.aTempl_who.size())
    rules += QStringLiteral(". Заполняется: ") + g.aTempl_who[e.n4 - 1].toLower();
  if (e.n3 >= 1 && e.n3 <= 3) rules += QStringLiteral(". Хранится: ") + kKeptWhere[e.n3 - 1];
  if (e.n2 >= 1 && e.n2 <= 2) rules += QStringLiteral(", ") + kKeptHowLong[e.n2 - 1].toLower();
  w.add_paragraph(rules + QLatin1Char('.'));

  w.add_heading(QStringLiteral("Общие сведения"));
  const QString port = kPorts[number % kPorts.size()];
  for (const QString& label : demo::form_fields(e.form)) {
    if (!filled) {
      w.add_field(label);
      continue;
    }
    // Values are chosen by the text of the label, so these strings must agree with those of
    // demo::form_fields(). A label that matches no case gets the performer's name, which makes
    // this the place to extend when a new kind of field is added.
    QString value;
    if (label == QStringLiteral("Судно"))
      value = branch_name;
    else if (label == QStringLiteral("Дата") || label == QStringLiteral("Начат"))
      value = date.toString(QStringLiteral("dd.MM.yyyy"));
    else if (label == QStringLiteral("Окончен"))
      value = QStringLiteral("—");
    else if (label.startsWith(QStringLiteral("Место")) || label.startsWith(QStringLiteral("Порт")))
      value = office ? QStringLiteral("Офис Компании") : port;
    else if (label == QStringLiteral("Краткое описание"))
      value = QStringLiteral("Выполнено в соответствии с требованиями СУБ, замечаний нет.");
    else
      value = performer(e.n4, office);
    w.add_field(label, value);
  }

  // There must be at least one column: both the checklist and the filled table write row[0]
  // without testing for an empty list.
  const QStringList columns = demo::form_columns(e);
  w.add_heading(e.form == Form::Checklist ? QStringLiteral("Пункты проверки")
                                          : QStringLiteral("Записи"));
  QList<QStringList> rows;
  // A checklist lists its items in the blank form too, and only the "yes" answers depend on
  // filled. The other kinds have no rows until a document is filled.
  if (e.form == Form::Checklist) {
    for (int i = 0; i < kChecklistItems.size(); ++i) {
      QStringList row(columns.size());
      // The size is tested before columns[0] is read. With a number column first, the item text
      // moves to the second column and the answer to the third; otherwise the item takes the first
      // column and the rest of the row stays blank.
      if (columns.size() >= 2 && columns[0] == QStringLiteral("№")) {
        row[0] = QString::number(i + 1);
        row[1] = kChecklistItems[i];
        if (filled && columns.size() >= 3) row[2] = QStringLiteral("Да");
      } else {
        row[0] = kChecklistItems[i];
      }
      rows << row;
    }
  } else if (filled) {
    // A filled log, record or report gets one row. The first cell is the date if that column is
    // headed so, otherwise "1".
    QStringList row(columns.size());
    row[0] = columns[0] == QStringLiteral("Дата") ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                                  : QStringLiteral("1");
    if (columns.size() >= 2) row[1] = from(e.name);
    // The performer goes into the last column, and only from three columns up, so that the
    // element's name in the second cell is not overwritten.
    if (columns.size() >= 3) row[columns.size() - 1] = performer(e.n4, office);
    rows << row;
  }
  w.add_table(columns, rows, filled ? 2 : 6);
  w.add_signature(office ? QStringLiteral("Назначенное лицо") : QStringLiteral("Капитан"));
  auto bytes = w.to_docx();
  // A failure to build the file is turned into empty bytes. base_templates() tests for that when
  // it stores a form and reports an error.
  return bytes.ok() ? *bytes : QByteArray();
}

// A page of a "Document" element: the element's title and the page's text.
QByteArray page_document(const Element& e, int page) {
  DocxWriter w(from(e.name));
  w.add_heading(QStringLiteral("Лист %1 из %2").arg(page).arg(e.pages));
  w.add_paragraph(QStringLiteral(
      "Настоящий документ входит в Систему управления безопасностью Компании и применяется на "
      "всех её судах и в офисе. Изменения вносятся только в порядке, установленном процедурой "
      "управления документацией."));
  w.add_paragraph(QStringLiteral("English title: ") + from(e.name_lat) + QLatin1Char('.'));
  auto bytes = w.to_docx();
  return bytes.ok() ? *bytes : QByteArray();
}

}  // namespace

// The order is fixed by shared state: today_ is read by all later steps, templates() fills places_
// and forms_, keywords() reads the first and branch_year() the second. Both lists are appended to,
// so they are expected to be empty at the start.
xbase::Status DemoInstallation::fill() {
  // The clock is read once, so that a run over midnight cannot mix two dates.
  today_ = env_.clock.today();
  InstallationCodes codes(env_);
  XBASE_TRY(references(codes));
  XBASE_TRY(templates());
  XBASE_TRY(keywords(codes));
  if (env_.g.is_ship) {
    // On board: the vessel's own data in VES_DATA.
    const QString branch = QStringLiteral("VES_DATA");
    // branch_year() creates the year directory that register_of_vessel() then writes into, so the
    // two calls cannot be swapped.
    XBASE_TRY(branch_year(trim_right(env_.g.SPR_city), false, branch, true));
    XBASE_TRY(register_of_vessel(Installation::year_path(branch, today_.year()), codes));
  } else {
    const auto departments = demo::departments();
    for (int i = 0; i < static_cast<int>(departments.size()); ++i) {
      // The first vessel and the office department work; the second vessel has just joined.
      const demo::Department& d = departments[static_cast<size_t>(i)];
      // The index i counts from 0 and branch directories from 1, so i != 1 withholds documents
      // from the second department, which keeps only its folders. The office flag is the reverse
      // of is_vessel.
      XBASE_TRY(
          branch_year(from(d.shipname), !d.is_vessel, Installation::branch_dir(i + 1), i != 1));
    }
    // Crew and non-conformities are written for branch 1 alone, so the first entry of
    // demo::departments() has to be a vessel.
    XBASE_TRY(register_of_vessel(
        Installation::year_path(Installation::branch_dir(1), today_.year()), codes));
  }
  // Stored last, after all the steps that draw codes with codes.next() have succeeded; an earlier
  // failure returns without reaching it.
  return codes.store();
}

// Fills the tables that do not depend on a base or a year: key areas, factors, positions,
// departments and users. Codes for positions and users are drawn from the shared codes object in
// the order of the demo data, so reordering that data changes which entry gets which code.
xbase::Status DemoInstallation::references(InstallationCodes& codes) {
  std::map<QString, QString> area_names;
  {
    InstallationTable areas(env_, QStringLiteral("ISM_TYP"));
    for (const demo::KeyArea& a : demo::key_areas()) {
      areas.append().text("kod_typ", from(a.kod_typ)).text("name_typ", from(a.name_ru));
      // Kept for the factor rows below, which repeat the name of their area. A factor whose
      // kod_typ is not among the key areas would get an empty name, not an error.
      area_names[from(a.kod_typ)] = from(a.name_ru);
    }
    XBASE_TRY(areas.finish());
  }
  {
    InstallationTable factors(env_, QStringLiteral("ISM_REM"));
    for (const demo::Factor& f : demo::factors()) {
      factors.append()
          .text("kod_ism", demo::factor_code(from(f.kod_typ), from(f.name_ism)))
          .text("kod_typ", from(f.kod_typ))
          .text("name_typ", area_names[from(f.kod_typ)])
          .text("name_ism", from(f.name_ism))
          .text("note_ism", from(f.text_ru) + QStringLiteral("\r\n") + from(f.text_en));
    }
    XBASE_TRY(factors.finish());
  }
  {
    InstallationTable positions(env_, QStringLiteral("POSITION"));
    for (const demo::Position& p : demo::positions()) {
      // The level is padded with zeros to three digits, 7 becoming "007", so that sorting the
      // column as text gives the rank order.
      positions.append()
          .raw("kod", codes.next(QStringLiteral("POSI")))
          .text("name", from(p.name_en))
          .text("namer", from(p.name_ru))
          .text("numb", QStringLiteral("%1").arg(p.level, 3, 10, QLatin1Char('0')));
    }
    XBASE_TRY(positions.finish());
  }
  {
    // On board the departments hold the vessel alone, under the number the office gave it.
    InstallationTable ships(env_, QStringLiteral("VESSEL"));
    int n = 0;
    for (const demo::Department& d : demo::departments()) {
      ++n;
      // On board the loop ends after the first department. That row takes its type from the demo
      // data but its name from SPR_city, and has no second name.
      if (env_.g.is_ship && n > 1) break;
      const QString name = env_.g.is_ship ? trim_right(env_.g.SPR_city) : from(d.shipname);
      ships.append()
          .text("shipname", name)
          .text("shipnamer", env_.g.is_ship ? QString() : from(d.shipnamer))
          .text("type", from(d.type))
          .text("dir_br", Installation::branch_dir(n))
          .logical("sh_hide", false);
    }
    XBASE_TRY(ships.finish());
  }
  InstallationTable users(env_, QStringLiteral("USERLIST"));
  for (const demo::User& u : demo::users()) {
    // The password is brought to exactly 10 characters before encoding: shorter ones are filled
    // with blanks and longer ones are cut.
    const QString stored =
        uspass(from(u.password).leftJustified(10, u' ', true), env_.g.SPR_uskey.toUtf8());
    // The length is checked because the result is split below into two decimal numbers of 14
    // characters each.
    if (stored.size() != 28)
      return xbase::make_error(xbase::ErrorKind::Io, "a password cannot be encoded");
    // Computed before the row is written because it is used twice: as the field user3 and as an
    // input of rights_field(), which ties the stored rights to this user's encoded password.
    const double user3 = stored.left(14).trimmed().toDouble();
    users.append()
        .text("us_name", from(u.us_name))
        .raw("us_code", codes.next(QStringLiteral("USER")))
        .number("user3", user3)
        .number("user1", stored.mid(14).trimmed().toDouble())
        .number("user2", rights_field(user3, u.rights));
  }
  return users.finish();
}

// Fills the bases in the order 1 to 5. That is also the order of forms_, from which branch_year()
// derives counts and grades.
xbase::Status DemoInstallation::templates() {
  for (int base = 1; base <= 5; ++base) {
    env_.g.dir_bas = env_.g.base_dir(base);
    auto st = base_templates(base);
    // Restored before the status is tested, so that a failing base also leaves dir_bas at the
    // first base.
    env_.g.dir_bas = env_.g.dir_bas1;
    XBASE_TRY(st);
  }
  return {};
}

// Writes one base: a HEAD row for each section root and each element, page rows, and the blank
// forms. Elements other than folders are noted in places_ and those with a form in forms_, for the
// later steps.
xbase::Status DemoInstallation::base_templates(int base) {
  const SectionTable& titles = env_.g.section_table(base);
  InstallationTable head(env_, QStringLiteral("HEAD"));
  // Every document of the tree carries the same version date, 1 September of last year, so it lies
  // before all documents of the current year.
  const QDate version_date(today_.year() - 1, 9, 1);
  // Runs on through all sections of the base, so a page number is not repeated between the
  // sections' page tables.
  int tmpn = 0;
  for (int s = 1; s <= titles.size(); ++s) {
    const QString code = section_code(s);
    // The root folder of the section carries the section's title.
    head.append()
        .text("prj_kod", code)
        .text("prj_key", key_text(1))
        .text("prj_parent", QStringLiteral("0_"))
        .number("prj_numb", 1)
        .text("name", titles[s - 1].name_ru.trimmed())
        .text("name_lat", titles[s - 1].name_en.trimmed())
        .logical("isfold", true)
        .logical("isred", false)
        .number("vert_hor", 1);

    // Stays empty if the demo data has no tree for this base and section. Then only the root row
    // is written and the page and form tables are not touched here.
    std::span<const Element> elements;
    for (const demo::Section& ds : demo::sections())
      if (ds.base == base && ds.section == s) elements = ds.elements;
    if (elements.empty()) continue;

    InstallationTable pages(env_, page_table(s));
    InstallationTable forms(env_, template_table(s));
    // Holds the key of the latest element at each depth, which is how the flat list becomes a
    // tree. Depths 0, 1, 1, 0 get the keys 2_, 3_, 4_, 5_ and the parents 1_, 2_, 2_, 1_.
    QStringList parent_at_depth;
    std::map<QString, int> children;
    // Starts at 2 because the section's root folder has taken key 1_.
    int next = 2;
    for (const Element& e : elements) {
      const QString key = key_text(next++);
      // Depth may grow by only one from an element to the next. Entries of deeper levels are not
      // cleared when the tree goes back up, so a skipped level would give an empty parent or one
      // from an earlier branch.
      const QString parent = e.depth == 0 ? key_text(1) : parent_at_depth.value(e.depth - 1);
      while (parent_at_depth.size() <= e.depth) parent_at_depth << QString();
      parent_at_depth[e.depth] = key;
      // Only pictures whose name starts with the word for "scheme" lie across the page. The
      // organisational chart has drawn steps too, but its name starts differently and it stays
      // upright.
      const bool landscape =
          e.image && QString::fromUtf8(e.name).startsWith(QStringLiteral("Схема"));
      // prj_numb counts from 1 within each parent: a new parent starts at 0 in the map and is
      // incremented before use. Folders get no version number and no version date.
      head.append()
          .text("prj_kod", code)
          .text("prj_key", key)
          .text("prj_parent", parent)
          .number("prj_numb", ++children[parent])
          .text("name", from(e.name))
          .text("name_lat", from(e.name_lat))
          .logical("isfold", e.folder)
          .logical("isred", e.image)
          .number("vert_hor", landscape ? 2 : 1)
          .number("pages", e.pages)
          .number("n2", e.n2)
          .number("n3", e.n3)
          .number("n4", e.n4)
          .number("n5", e.n5)
          .text("checkn", e.folder ? QString() : QStringLiteral("1.0"))
          .date("checkdate", e.folder ? QDate() : version_date)
          .number("importance", e.importance)
          .number("inyear_min", e.inyear_min)
          .number("inyear_max", e.inyear_max)
          .text("ListIsmRem", from(e.factors))
          .text("lexseek", search_words(from(e.name)));

      // Indexed by base - 1, so the order must follow the base numbers.
      static const char* const kFolders[] = {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"};
      if (!e.folder)
        places_ << Place{QString::fromLatin1(kFolders[base - 1]),
                         code + key.leftJustified(10, u' '), from(e.name)};
      // The full key is the 4-character section code and the key padded to 10, 14 characters in
      // all. The structure keeps a pointer to the element, so the arrays behind demo::sections()
      // must outlive forms_.
      FormTemplate f{base, s, code + key.leftJustified(10, u' '), code, titles[s - 1].name_ru, &e};
      // An element with no pages adds no rows here. For one with a form each page holds the whole
      // blank form, while a plain document gets a text that states its page number.
      for (int p = 1; p <= e.pages; ++p) {
        pages.append()
            .text("prj_kod", code)
            .text("prj_key", key)
            .number("num_page", p)
            .number("tmpn", ++tmpn)
            .number("vert_hor", landscape ? 2 : 1);
        if (e.image) {
          PagePicture picture(from(e.name));
          picture.set_subtitle(from(e.name_lat));
          picture.set_page(p, e.pages);
          picture.set_landscape(landscape);
          picture.set_steps(scheme_steps(from(e.name)));
          auto jpeg = picture.to_jpeg();
          if (!jpeg.ok()) return jpeg.error();
          // The code joins the section without its leading blanks and the key: section 3 with key
          // 12_ gives "IMAG312_". Pictures go into doc_m as they are, documents into doc_g wrapped
          // by embed_document().
          pages.text("kod_head", QStringLiteral("IMAG") + code.trimmed() + key)
              .text("fil_ext", QStringLiteral(".JPG"))
              .bytes("doc_m", *jpeg);
        } else {
          const QByteArray doc =
              e.form != Form::None ? form_document(env_.g, f) : page_document(e, p);
          pages.text("fil_ext", QStringLiteral(".DOCX"))
              .bytes("doc_g", embed_document({QStringLiteral("DOCX"),
                                              from(e.name_lat) + QStringLiteral(".docx"), doc}));
        }
      }
      if (e.form != Form::None) {
        // The blank form is stored again in the template table, this time as the bare docx bytes
        // in doc_m. It is added to forms_ only once it is known to have been built.
        const QByteArray doc = form_document(env_.g, f);
        if (doc.isEmpty())
          return xbase::make_error(xbase::ErrorKind::Io, "a template cannot be written");
        forms.append().text("prj_kod", code).text("prj_key", key).bytes("doc_m", doc);
        forms_ << f;
      }
    }
    XBASE_TRY(pages.finish());
    XBASE_TRY(forms.finish());
  }
  return head.finish();
}

// Makes the current year of one branch: the standing folders, then documents from the forms in
// forms_ that this kind of branch keeps. The office takes forms with n3 equal to 2, a vessel the
// others. Pinned forms whose date lies before 1 January are handed on to previous_year().
xbase::Status DemoInstallation::branch_year(const QString& name, bool office, const QString& branch,
                                            bool with_documents) {
  const int year = today_.year();
  XBASE_TRY(Installation::make_year_dir(env_.g, branch, year));
  InstallationTable docs(env_, QStringLiteral("USERDOCS"), Installation::year_path(branch, year));

  int next = 1;
  // Appends a row and returns its key for use as a parent. The new row stays current, so fields
  // set on docs after this call belong to it and must be set before the next add().
  auto add = [&](const QString& parent, const QString& note, const QString& typ,
                 bool system) -> QString {
    const QString key = key_text(next++);
    docs.append()
        .text("doc_key", key)
        .text("doc_parent", parent)
        .text("doc_note", note)
        .text("typ_doc", typ)
        .number("vert_hor", 1)
        .text("doc_syst", system ? QStringLiteral("S") : QString());
    return key;
  };
  const QString root = add(QStringLiteral("0_"), name, QStringLiteral("F"), false);
  const QString incoming =
      add(QStringLiteral("0_"), env_.g.name_incoming, QStringLiteral("F"), true);
  const QString outgoing =
      add(QStringLiteral("0_"), env_.g.name_outgoing, QStringLiteral("F"), true);
  const QString control =
      add(QStringLiteral("0_"), env_.g.name_ControlDocs, QStringLiteral("F"), true);
  if (env_.g.is_ship) {
    // The office's documents on board, with their five kinds.
    const QString office_docs =
        add(QStringLiteral("0_"), env_.g.name_Office, QStringLiteral("F"), true);
    for (const char* kind :
         {"Приказы", "Распоряжения", "Инструктивные Письма", "Корректирующие Действия", "Другие"})
      add(office_docs, from(kind), QStringLiteral("F"), true);
  }
  // A branch that has just joined ends here, with its folders and no documents.
  if (!with_documents) return docs.finish();

  // A document made from a template, filled in and graded.
  auto add_document = [&](const QString& parent, const FormTemplate& f, const QDate& date,
                          int number, int grade, bool system, bool unread) {
    // The branch name is passed as the vessel name, and being non-empty it is what makes
    // form_document() produce a filled document. kod_head then links the row to its template
    // through the full key.
    const QByteArray doc = form_document(env_.g, f, name, date, number, office);
    add(parent, from(f.element->name), QStringLiteral("D"), system);
    docs.date("doc_date", date)
        .text("doc_numb",
              QStringLiteral("%1/%2").arg(number).arg(year % 100, 2, 10, QLatin1Char('0')))
        .number("num_dp", grade)
        .text("kod_head", f.full_key)
        .text("fil_ext", QStringLiteral(".DOCX"))
        .bytes("doc_g",
               embed_document(
                   {QStringLiteral("DOCX"),
                    QStringLiteral("%1 %2.docx").arg(from(f.element->name_lat)).arg(number), doc}))
        .text("condition", unread ? QStringLiteral("R") : QString());
  };

  // One folder per section whose forms this branch fills, in template order.
  std::map<QString, QString> folder_of_section;
  const int days = std::max(1, today_.dayOfYear());
  QList<QPair<const FormTemplate*, QDate>> last_year_documents;
  int i = 0;
  for (const FormTemplate& f : forms_) {
    // Counted before forms of the other kind are skipped, so a form has the same number, and thus
    // the same target and grades, in every branch.
    ++i;
    const Element& e = *f.element;
    if ((e.n3 == 2) != office) continue;  // kept in the office, or on board
    int target = 0;
    if (e.inyear_max == 0) {
      // Forms without a yearly maximum are filled once a year for every third form and not at all
      // for the rest.
      target = i % 3 == 0 ? 1 : 0;  // accidents and emergencies: now and then
    } else {
      // Picks a yearly number between the two bounds, spread by the form's position. For bounds 10
      // and 20 and i = 1 it is 10 + 10 * 37 / 100 = 13.
      target = e.inyear_min + (e.inyear_max - e.inyear_min) * ((i * 37) % 100) / 100;
      // This replaces the value above for i = 3, 7, 11 and so on. A minimum of 10 gives 6, and a
      // minimum of 1 gives 0 by integer division, so such a form has no documents unless it is
      // pinned.
      if (i % 4 == 3) target = e.inyear_min * 2 / 3;  // some forms are filled too rarely
    }
    // Reduces the yearly target to the part of the year gone by: 13 a year on day 100 is 3.56,
    // rounded to 4.
    int count = static_cast<int>(std::lround(target * days / 365.0));
    // A form with a target has at least one document even on 1 January, and no more than 40, which
    // bounds the size of the table.
    if (target > 0) count = std::clamp(count, 1, 40);
    // Only vessels have pinned forms, which is why previous_year() can fill its documents with
    // office set to false.
    const std::optional<QDate> pinned = office ? std::nullopt : pinned_last(e, today_);
    if (pinned) {
      // A pinned form has at least one document in the year of its date. If that is last year, it
      // gets none in this one: on 2 January a form pinned 3 days back belongs to 30 December and
      // is put aside. The list holds pointers into forms_, which must not change until
      // previous_year() returns.
      if (pinned->year() == year) {
        count = std::max(count, 1);
      } else {
        count = 0;
        last_year_documents.append({&f, *pinned});
      }
    }
    if (count == 0) continue;
    // The folder is looked up by section code and base number, because the same section number
    // occurs in several bases. It is created with its first document, so no empty section folders
    // appear.
    auto [it, added] = folder_of_section.try_emplace(f.full_key.left(4) + QString::number(f.base));
    if (added) {
      it->second = add(root, f.section_title.trimmed(), QStringLiteral("F"), false);
      // Sets kod_head on the folder row that add() has just appended.
      docs.text("kod_head", f.section_code);
    }
    for (int k = 0; k < count; ++k) {
      // A pinned form's documents end on its last date; the others spread over the year so far.
      const QDate date =
          pinned ? QDate(year, 1, 1).addDays(QDate(year, 1, 1).daysTo(*pinned) * (k + 1) / count)
                 : QDate(year, 1, 1).addDays(static_cast<int>((k + 0.5) * days / count));
      // Negative importance fixes the grade at 3. Otherwise the form and document numbers walk
      // through kGrades: i = 2, k = 0 gives index 4, grade 3. The modulus must equal the length of
      // that list.
      const int grade = e.importance < 0 ? 3 : kGrades[(i * 7 + k) % 10];
      // Unpinned documents are dated at the middle of equal parts of the elapsed days: 4 documents
      // in 100 days fall 12, 37, 62 and 87 days after 1 January. The last never passes today. A
      // pinned form with 3 documents and a date 90 days in gets 30, 60 and 90.
      add_document(it->second, f, date, k + 1, grade, false, false);
    }
  }

  if (!office) {
    // Mail from the office: two documents not yet read, one already seen.
    int received = 0;
    for (const FormTemplate& f : forms_) {
      if (received == 3) break;
      // Mail is taken from forms kept both in the office and on board, in bases 1 and 4. The first
      // three found are dated one, two and three days back, and the two most recent are marked
      // unread.
      if (f.element->n3 != 1 || (f.base != 1 && f.base != 4)) continue;
      add_document(incoming, f, today_.addDays(-received - 1), 1, 5, true, received < 2);
      ++received;
    }
    // A report waiting to be sent and a non-conformity kept under control.
    for (const FormTemplate& f : forms_) {
      // Found by the beginning of the Russian name. Each form that matches adds a document, and if
      // none does the folder stays empty without an error.
      const QString n = from(f.element->name);
      if (n.startsWith(QStringLiteral("Ежемесячный отчёт")))
        add_document(outgoing, f, today_.addDays(-1), 12, 5, true, false);
      if (n.startsWith(QStringLiteral("Отчёт о несоответствии")))
        add_document(control, f, today_.addDays(-20), 2, 4, true, false);
    }
    // A photograph attached to the vessel's folder as a picture document.
    PagePicture photo(QStringLiteral("Повреждение лееров, правый борт"));
    photo.set_subtitle(QStringLiteral("Фото к отчёту о несоответствии"));
    auto jpeg = photo.to_jpeg();
    if (!jpeg.ok()) return jpeg.error();
    add(root, QStringLiteral("Фото: повреждение лееров"), QStringLiteral("I"), false);
    // These fields complete the row just added. The type "I" marks a picture, whose JPEG bytes go
    // into doc_m without the wrapping used for documents.
    docs.date("doc_date", today_.addDays(-21))
        .text("kod_head", section_code(5))
        .text("fil_ext", QStringLiteral(".JPG"))
        .number("num_dp", 5)
        .bytes("doc_m", *jpeg);
  }
  // This year's table is finished before previous_year() opens one of the same name in another
  // directory.
  XBASE_TRY(docs.finish());
  if (last_year_documents.isEmpty()) return {};
  return previous_year(name, branch, last_year_documents);
}

// Writes last year's table for a vessel whose pinned dates fall before 1 January. It holds the
// standing folders and one document per form, numbered 1 and graded 5, so the last filling can
// still be found early in the year.
xbase::Status DemoInstallation::previous_year(
    const QString& name, const QString& branch,
    const QList<QPair<const FormTemplate*, QDate>>& documents) {
  // One year back is enough because the longest pin is 10 days. A longer one that reached two
  // years back would be filed in the wrong year.
  const int year = today_.year() - 1;
  XBASE_TRY(Installation::make_year_dir(env_.g, branch, year));
  InstallationTable docs(env_, QStringLiteral("USERDOCS"), Installation::year_path(branch, year));
  // Keys start again from 1 because they are unique only within one year's table.
  int next = 1;
  auto add = [&](const QString& parent, const QString& note, const QString& typ,
                 bool system) -> QString {
    const QString key = key_text(next++);
    docs.append()
        .text("doc_key", key)
        .text("doc_parent", parent)
        .text("doc_note", note)
        .text("typ_doc", typ)
        .number("vert_hor", 1)
        .text("doc_syst", system ? QStringLiteral("S") : QString());
    return key;
  };
  const QString root = add(QStringLiteral("0_"), name, QStringLiteral("F"), false);
  for (const QString& caption :
       {env_.g.name_incoming, env_.g.name_outgoing, env_.g.name_ControlDocs})
    add(QStringLiteral("0_"), caption, QStringLiteral("F"), true);
  std::map<QString, QString> folder_of_section;
  for (const auto& [f, date] : documents) {
    // Same folder rule as in branch_year(): one folder per section and base, made when its first
    // document comes.
    auto [it, added] =
        folder_of_section.try_emplace(f->full_key.left(4) + QString::number(f->base));
    if (added) {
      it->second = add(root, f->section_title.trimmed(), QStringLiteral("F"), false);
      docs.text("kod_head", f->section_code);
    }
    const QByteArray doc = form_document(env_.g, *f, name, date, 1, false);
    add(it->second, from(f->element->name), QStringLiteral("D"), false);
    docs.date("doc_date", date)
        .text("doc_numb", QStringLiteral("1/%1").arg(year % 100, 2, 10, QLatin1Char('0')))
        .number("num_dp", 5)
        .text("kod_head", f->full_key)
        .text("fil_ext", QStringLiteral(".DOCX"))
        .bytes("doc_g",
               embed_document({QStringLiteral("DOCX"),
                               QStringLiteral("%1 1.docx").arg(from(f->element->name_lat)), doc}));
  }
  return docs.finish();
}

// Links each keyword to documents of all five bases through places_, so templates() must have run.
// Folders are not in that list and are never linked.
xbase::Status DemoInstallation::keywords(InstallationCodes& codes) {
  // Each keyword points to the elements whose names contain its stem.
  static const char* const kKeywords[][2] = {
      {"Пожар", "ожар"},
      {"Учения и тренировки", "чени"},
      {"Оставление судна", "оставлен"},
      {"Бункеровка", "бункеров"},
      {"Несоответствие", "несоответств"},
      {"Назначенное лицо (DPA)", "DPA"},
      {"Внутренняя проверка", "проверк"},
      {"Свидетельства", "свидетельств"},
      {"Охрана судна", "охран"},
      {"Техническое обслуживание", "обслуживан"},
      {"Чек-лист", "Чек-лист"},
      {"Авария", "авари"},
  };
  InstallationTable keys(env_, QStringLiteral("FIND_KEY"));
  InstallationTable links(env_, QStringLiteral("FIND_DOC"));
  for (const auto& [name, stem] : kKeywords) {
    // The same code goes into the keyword row and all its links, and is what joins the two tables.
    // A keyword without matches still gets its row.
    const QByteArray code = codes.next(QStringLiteral("FIND"));
    keys.append().raw("KEY_KOD", code).text("KEY_NAME", from(name));
    for (const Place& p : places_) {
      // The stem may stand anywhere in the name and case is ignored, so one stem covers several
      // word endings. A very short stem would also match unrelated words.
      if (!p.name.contains(from(stem), Qt::CaseInsensitive)) continue;
      // The name is cut to 30 characters and the link leads to the first page.
      links.append()
          .raw("KEY_KOD", code)
          .text("MDIR", p.mdir)
          .text("HEAD_KEY", p.head_key)
          .text("doc_name", p.name.left(30))
          .number("NUM_PAGE", 1);
    }
  }
  XBASE_TRY(keys.finish());
  return links.finish();
}

// Writes the crew list and the non-conformities of a vessel for the current year. The directory
// year_path must already exist, which branch_year() sees to.
xbase::Status DemoInstallation::register_of_vessel(const QString& year_path,
                                                   InstallationCodes& codes) {
  const int year = today_.year();
  struct Person {
    const char* name;
    const char* latin;
    const char* position;  // a code of aPosition
  };
  static const Person kCrew[] = {
      {"Соколов Игорь Петрович", "Sokolov Igor", "0001"},
      {"Егоров Андрей Викторович", "Egorov Andrey", "0002"},
      {"Ильин Сергей Алексеевич", "Ilyin Sergey", "0003"},
      {"Кравец Николай Николаевич", "Kravets Nikolay", "0004"},
      {"Белов Олег Иванович", "Belov Oleg", "0005"},
      {"Гусев Павел Андреевич", "Gusev Pavel", "0006"},
      {"Орлов Виктор Семёнович", "Orlov Viktor", "0008"},
      {"Фомин Денис Юрьевич", "Fomin Denis", "0009"},
      {"Зайцева Марина Олеговна", "Zaitseva Marina", "0010"},
  };
  InstallationTable crew(env_, QStringLiteral("PERSON"), year_path);
  int i = 0;
  for (const Person& p : kCrew) {
    // Joining dates cycle through January, March and May while the day grows by one: the first
    // person gets 5 January, the second 6 March, the ninth 13 May. A much longer list would run
    // past the end of a month and give invalid dates.
    crew.append()
        .raw("p_kod", codes.next(QStringLiteral("PERS")))
        .date("p_datefrom", QDate(year, 1 + (i % 3) * 2, 5 + i))
        .text("p_name", from(p.name))
        .text("p_namelat", from(p.latin))
        .text("p_position", from(p.position));
    ++i;
  }
  XBASE_TRY(crew.finish());

  struct Finding {
    int month;
    int typ;
    const char* code;
    const char* ru;
    const char* en;
    const char* action_ru;
    const char* action_en;
  };
  static const Finding kFindings[] = {
      {2, 5, "07106", "Не проведено учение по оставлению судна в установленный срок",
       "Abandon ship drill not carried out within the required interval",
       "Учение проведено, график учений пересмотрен", "Drill carried out, drill schedule revised"},
      {5, 2, "10101", "Повреждены леерные ограждения правого борта",
       "Guard rails on the starboard side damaged", "Ограждения отремонтированы судовыми силами",
       "Rails repaired by the crew"},
      {8, 1, "11102", "На мостике обнаружен устаревший экземпляр процедуры",
       "Obsolete copy of a procedure found on the bridge",
       "Устаревший экземпляр изъят, проведён инструктаж", "Obsolete copy removed, crew briefed"},
  };
  InstallationTable register_(env_, QStringLiteral("NONCONF"), year_path);
  for (const Finding& f : kFindings) {
    const QDate date(year, f.month, 14);
    // Findings later than today are left out, and before a code is drawn for them. On 1 June those
    // of February and May are written; before 14 February the register is empty.
    if (date > today_) continue;
    // The captain and the chief engineer named here are the same people as in kCrew and
    // performer(), so a change of name has to be made in all three places.
    register_.append()
        .raw("c_kod", codes.next(QStringLiteral("NCON")))
        .date("c_date", date)
        .number("c_typ", f.typ)
        .text("c_captain", QStringLiteral("Соколов И.П."))
        .text("l_captain", QStringLiteral("Sokolov I.P."))
        .text("c_stmeh", QStringLiteral("Кравец Н.Н."))
        .text("l_stmeh", QStringLiteral("Kravets N.N."))
        .text("c_kodzam", from(f.code))
        .text("c_namezam", from(f.ru))
        .text("l_namezam", from(f.en))
        .text("c_action", from(f.action_ru))
        .text("l_action", from(f.action_en));
  }
  return register_.finish();
}

}  // namespace ism
