// The catalogue of the SPR_ settings (name, kind, where each lives in Globals) and their
// defaults: those of a new installation, and the file name the settings are kept in.
// The upgrade defaults (what a variable gets when an older settings file lacks it) are the
// member initialisers of Globals; settings_upgrade_defaults() restores them for one object.
#pragma once

#include <QList>
#include <QString>
#include <variant>

#include "settings/Globals.h"

namespace ism {

enum class SettingKind { Text, Number, Logical, Password };

struct SettingSpec {
  QString name;
  SettingKind kind;
  std::variant<QString Globals::*, int Globals::*, bool Globals::*, HashedPassword Globals::*>
      member;
};

// Every SPR_ setting of this version, in the order the settings file lists them.
const QList<SettingSpec>& settings_catalogue();

// The setting named name (case-insensitive, as the program's variable names are), or nullptr.
const SettingSpec* find_setting(const QString& name);

// The defaults of a new installation whose directories lie under root (a native path):
// program files and user's documents in root, references in root/CLASS, pictures in root/PICT,
// mail in root/MAIL; company "LUMA" in "Hamburg"; no passwords; no module guards.
void settings_new_installation(Globals& g, const QString& root);

// Gives every setting the value it has before any settings file is read.
void settings_upgrade_defaults(Globals& g);

// "rud_ized.mem" on board, "rada.mem" in the office.
QString settings_file_name(bool is_ship);

// Where the settings file lies: in the start directory when there is one, otherwise in the
// installation root (on this platform the program's own directory holds no data).
QString settings_file_path(const Globals& g, const QString& installation_root);

// Before the settings form shows them: SPR_soft, SPR_klas, SPR_pict and SPR_user without the
// padding the file stores them with.
void settings_unpad_for_form(Globals& g);

// Before the settings are saved or re-read (both buttons of the form): SPR_soft, SPR_klas,
// SPR_pict, SPR_user and SPR_cur trimmed, one trailing separator removed from the four paths
// (never from the root directory itself), SPR_vat 10 blanks when empty.
void settings_normalise(Globals& g);

// text padded with blanks on the right to width (never cut).
QString pad_right(const QString& text, int width);

}  // namespace ism
