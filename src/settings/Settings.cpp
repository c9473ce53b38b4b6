/*
 * Describes the settings as data: a catalogue entry pairs a name and a kind with a pointer to the
 * Globals member holding the value, so lookup, resetting, reading and writing can loop over one
 * list. The other functions change a Globals object directly, filling in the values of a new
 * installation or removing padding, or they build the path of the settings file. A setting left
 * out of the catalogue is not reset and find_setting does not know it.
 */
#include "settings/Settings.h"

#include "platform/Paths.h"

namespace ism {

namespace {

// These four helpers tie the kind to the member's type, so an entry cannot pair Number with a
// QString member. Code that picks the variant alternative by kind with std::get relies on this.
SettingSpec text(const char* name, QString Globals::*m) {
  return {QString::fromLatin1(name), SettingKind::Text, m};
}
SettingSpec number(const char* name, int Globals::*m) {
  return {QString::fromLatin1(name), SettingKind::Number, m};
}
SettingSpec logical(const char* name, bool Globals::*m) {
  return {QString::fromLatin1(name), SettingKind::Logical, m};
}
SettingSpec password(const char* name, HashedPassword Globals::*m) {
  return {QString::fromLatin1(name), SettingKind::Password, m};
}

}  // namespace

const QList<SettingSpec>& settings_catalogue() {
  // Built on first use and constant afterwards, so the pointers find_setting hands out into it
  // stay valid.
  static const QList<SettingSpec> kCatalogue = {
      text("SPR_soft", &Globals::SPR_soft),
      text("SPR_klas", &Globals::SPR_klas),
      text("SPR_pict", &Globals::SPR_pict),
      text("SPR_user", &Globals::SPR_user),
      text("SPR_back", &Globals::SPR_back),
      text("SPR_rar", &Globals::SPR_rar),
      text("SPR_comp", &Globals::SPR_comp),
      text("SPR_rek", &Globals::SPR_rek),
      text("SPR_city", &Globals::SPR_city),
      text("SPR_vat", &Globals::SPR_vat),
      text("SPR_cur", &Globals::SPR_cur),
      text("SPR_acct", &Globals::SPR_acct),
      number("SPR_maxfixt", &Globals::SPR_maxfixt),
      number("SPR_outlook", &Globals::SPR_outlook),
      password("SPR_passw", &Globals::SPR_passw),
      password("SPR_analis", &Globals::SPR_analis),
      password("SPR_passwe", &Globals::SPR_passwe),
      text("SPR_uskey", &Globals::SPR_uskey),
      logical("SPR_debug", &Globals::SPR_debug),
      number("SPR_p_adm", &Globals::SPR_p_adm),
      number("SPR_p_korv", &Globals::SPR_p_korv),
      number("SPR_p_ispscode", &Globals::SPR_p_ispscode),
      text("SPR_jour", &Globals::SPR_jour),
      number("SPR_zipthr", &Globals::SPR_zipthr),
      text("SPR_prog1", &Globals::SPR_prog1),
      text("SPR_prog2", &Globals::SPR_prog2),
      text("SPR_prog3", &Globals::SPR_prog3),
      text("SPR_prog4", &Globals::SPR_prog4),
      text("SPR_prog5", &Globals::SPR_prog5),
      text("SPR_prog6", &Globals::SPR_prog6),
      text("SPR_libr", &Globals::SPR_libr),
  };
  return kCatalogue;
}

const SettingSpec* find_setting(const QString& name) {
  for (const SettingSpec& s : settings_catalogue())
    if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

QString pad_right(const QString& text, int width) {
  // The size test also keeps the blank count from going negative: 7 characters at width 10 gain
  // three blanks, 12 come back unchanged.
  return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

// Settings not assigned here, such as SPR_zipthr and SPR_libr, keep what g already holds.
void settings_new_installation(Globals& g, const QString& root) {
  g.SPR_soft = pad_right(root, 40);
  g.SPR_klas = pad_right(join_path(root, QStringLiteral("CLASS")), 40);
  g.SPR_pict = pad_right(join_path(root, QStringLiteral("PICT")), 40);
  g.SPR_user = pad_right(root, 40);
  g.SPR_back = pad_right(join_path(root, QStringLiteral("MAIL")), 40);
  g.SPR_rar = QString::fromLatin1(kDefaultRar);
  g.SPR_comp = QString(45, QLatin1Char(' '));
  g.SPR_rek = QStringLiteral("LUMA");
  g.SPR_city = pad_right(QStringLiteral("Hamburg"), 20);
  g.SPR_vat = QString(16, QLatin1Char(' '));
  g.SPR_cur = QStringLiteral("USD");
  g.SPR_acct = QStringLiteral("000");
  g.SPR_maxfixt = 0;
  g.SPR_outlook = 0;
  g.SPR_passw = {};
  g.SPR_analis = {};
  g.SPR_passwe = {};
  g.SPR_uskey = QString::fromLatin1(kDefaultUserPasswordKey);
  g.SPR_debug = false;
  g.SPR_p_adm = 3;
  g.SPR_p_korv = 3;
  g.SPR_p_ispscode = 3;
  // Differs from the member initialiser "NO", which applies when a settings file lacks the
  // variable.
  g.SPR_jour = QStringLiteral("YES");
}

void settings_unpad_for_form(Globals& g) {
  // The file keeps these paths padded to 40 characters; a field showing the padding would put
  // whatever the user types after End behind the blanks, inside the stored path.
  for (QString* s : {&g.SPR_soft, &g.SPR_klas, &g.SPR_pict, &g.SPR_user}) *s = s->trimmed();
}

void settings_normalise(Globals& g) {
  // Trimming has to come first: a path stored as "/ism/" plus padding ends in a blank, and the
  // separator test below would miss its slash.
  for (QString* s : {&g.SPR_soft, &g.SPR_klas, &g.SPR_pict, &g.SPR_user, &g.SPR_cur})
    *s = s->trimmed();
  for (QString* s : {&g.SPR_soft, &g.SPR_klas, &g.SPR_pict, &g.SPR_user}) {
    if (s->size() > 1 && (s->endsWith(QLatin1Char('/')) || s->endsWith(QLatin1Char('\\'))))
      s->chop(1);
  }
  // The form keeps a text here even when an older file left it out.
  if (g.SPR_vat.isEmpty()) g.SPR_vat = QString(10, QLatin1Char(' '));
}

void settings_upgrade_defaults(Globals& g) {
  const Globals fresh;
  // The generic lambda is instantiated for each member pointer type in the variant, so one
  // assignment copies any kind of setting from the fresh object.
  for (const SettingSpec& s : settings_catalogue())
    std::visit([&](auto m) { g.*m = fresh.*m; }, s.member);
  // Entries left from an earlier read would otherwise be written out again by the next save.
  g.other_settings.clear();
}

QString settings_file_name(bool is_ship) {
  return is_ship ? QStringLiteral("rud_ized.mem") : QStringLiteral("rada.mem");
}

QString settings_file_path(const Globals& g, const QString& installation_root) {
  const QString dir = g.korv_startdir.isEmpty() ? installation_root : g.korv_startdir;
  return join_path(dir, settings_file_name(g.is_ship));
}

}  // namespace ism
