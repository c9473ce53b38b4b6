/*
 * Reads and writes the settings as UTF-8 text, one line for each variable. Reading looks a name up
 * in the catalogue and stores the value through the member pointer found there; other well-formed
 * SPR_ names go to other_settings, and a line that cannot be applied is counted and skipped
 * without ending the read. Writing builds the whole content in memory before it touches the file.
 * The two directions must agree on the type letters and on the escapes of quote and unquote.
 */
#include "settings/SettingsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <limits>

#include "platform/Paths.h"
#include "settings/Settings.h"

namespace ism {

namespace {

constexpr qint64 kMaxFileSize = 1 << 20;  // a settings file is a few KB; never read garbage whole
// Bounds how many unknown names a file can add to other_settings; apply_other enforces it.
constexpr int kMaxOtherSettings = 1000;

// Line breaks must be escaped because parse_settings cuts the content at line feeds before it
// looks at quotes; a raw one inside a value would split it into two broken lines.
QString quote(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : s) {
    switch (c.unicode()) {
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '"':
        out += QLatin1String("\\\"");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      default:
        out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

// The text of a quoted value, or nullopt when the quotes or escapes are broken.
std::optional<QString> unquote(QStringView v) {
  v = v.trimmed();
  // The size test rejects a lone quote character, which would otherwise pass as both the opening
  // and the closing one.
  if (v.size() < 2 || v.front() != QLatin1Char('"') || v.back() != QLatin1Char('"'))
    return std::nullopt;
  QString out;
  for (qsizetype i = 1; i < v.size() - 1; ++i) {
    const QChar c = v[i];
    // quote escapes inner quotes, so a bare one here means the value is damaged.
    if (c == QLatin1Char('"')) return std::nullopt;
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    // In "abc\" the backslash claims the last quote, which leaves the text without a closing one.
    if (++i >= v.size() - 1) return std::nullopt;
    switch (v[i].unicode()) {
      case '\\':
        out += QLatin1Char('\\');
        break;
      case '"':
        out += QLatin1Char('"');
        break;
      case 'n':
        out += QLatin1Char('\n');
        break;
      case 'r':
        out += QLatin1Char('\r');
        break;
      case 't':
        out += QLatin1Char('\t');
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::optional<double> parse_number(QStringView v) {
  bool ok = false;
  const double d = v.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<bool> parse_logical(QStringView v) {
  const QString t = v.trimmed().toString().toUpper();
  if (t == QLatin1String("T") || t == QLatin1String(".T.")) return true;
  if (t == QLatin1String("F") || t == QLatin1String(".F.")) return false;
  return std::nullopt;
}

// 17 significant digits let a double survive being written and read back without change, so
// repeated saves do not shift an unknown number.
QString format_number(double d) { return QString::number(d, 'g', 17); }

// Applies one variable to a known setting; false when the stored type does not fit it.
bool apply_known(const SettingSpec& setting, QChar type, QStringView value, Globals& g) {
  // Each case checks the type letter and parses the value before it assigns, so a refused line
  // leaves the setting's previous value in place.
  switch (setting.kind) {
    case SettingKind::Text:
    case SettingKind::Password: {
      if (type != QLatin1Char('C')) return false;
      const auto text = unquote(value);
      if (!text) return false;
      if (setting.kind == SettingKind::Text)
        g.*std::get<QString Globals::*>(setting.member) = *text;
      else
        g.*std::get<HashedPassword Globals::*>(setting.member) = HashedPassword::from_stored(*text);
      return true;
    }
    case SettingKind::Number: {
      if (type != QLatin1Char('N')) return false;
      const auto d = parse_number(value);
      // The range is tested while the value is still a double, since int could not hold it
      // otherwise: 2.6 is stored as 3, while 3000000000 is refused.
      if (!d || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max())
        return false;
      g.*std::get<int Globals::*>(setting.member) = static_cast<int>(std::lround(*d));
      return true;
    }
    case SettingKind::Logical: {
      if (type != QLatin1Char('L')) return false;
      const auto b = parse_logical(value);
      if (!b) return false;
      g.*std::get<bool Globals::*>(setting.member) = *b;
      return true;
    }
  }
  return false;
}

// The value is kept as a QString, double or bool, because format_settings derives the type letter
// from the QVariant's type.
bool apply_other(const QString& name, QChar type, QStringView value, Globals& g) {
  QVariant v;
  if (type == QLatin1Char('C')) {
    const auto text = unquote(value);
    if (!text) return false;
    v = *text;
  } else if (type == QLatin1Char('N')) {
    const auto d = parse_number(value);
    if (!d) return false;
    v = *d;
  } else if (type == QLatin1Char('L')) {
    const auto b = parse_logical(value);
    if (!b) return false;
    v = *b;
  } else {
    return false;
  }
  // At the limit a name already in the map can still be given a new value; only an additional name
  // is refused.
  if (!g.other_settings.contains(name) && g.other_settings.size() >= kMaxOtherSettings)
    return false;
  g.other_settings.insert(name, v);
  return true;
}

}  // namespace

// Lays the content over g without resetting it first: a setting the content lacks keeps its
// present value, and for a repeated name the last line that can be applied wins.
SettingsReadResult parse_settings(const QByteArray& content, Globals& g) {
  static const QRegularExpression kName(QStringLiteral("^SPR_[A-Za-z0-9_]{1,60}$"));
  SettingsReadResult r;
  r.file_found = true;
  const QString text = QString::fromUtf8(content);
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;

    // NAME TYPE VALUE, separated by single blanks; the value may hold blanks itself.
    const qsizetype s1 = trimmed.indexOf(QLatin1Char(' '));
    // In SPR_cur C "USD" the first blank is at 7, the type at 8 and the second blank at 9, so the
    // value starts at 10. The length test guards the index after it. As the line is trimmed, the
    // second blank cannot be its last character, so the value is not empty.
    const bool shaped = s1 > 0 && s1 + 2 < trimmed.size() && trimmed[s1 + 2] == QLatin1Char(' ');
    if (!shaped) {
      ++r.lines_skipped;
      continue;
    }
    const QString name = trimmed.left(s1).toString();
    const QChar type = trimmed[s1 + 1];
    const QStringView value = trimmed.mid(s1 + 3);
    bool applied = false;
    if (kName.match(name).hasMatch()) {
      if (const SettingSpec* setting = find_setting(name))
        applied = apply_known(*setting, type, value, g);
      else
        applied = apply_other(name, type, value, g);
    }
    if (applied)
      ++r.variables_read;
    else
      ++r.lines_skipped;
  }
  return r;
}

SettingsReadResult read_settings_file(const QString& path, Globals& g) {
  QFile f(resolve_path(path));
  // A file that cannot be opened leaves g untouched.
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray content = f.read(kMaxFileSize);
  return parse_settings(content, g);
}

xbase::Result<QByteArray> format_settings(const Globals& g) {
  QString out = QStringLiteral("# ISM settings: NAME TYPE VALUE (C text, N number, L logical)\n");
  for (const SettingSpec& setting : settings_catalogue()) {
    QString line = setting.name;
    switch (setting.kind) {
      case SettingKind::Text:
        line += QLatin1String(" C ") + quote(g.*std::get<QString Globals::*>(setting.member));
        break;
      case SettingKind::Password: {
        const HashedPassword& p = g.*std::get<HashedPassword Globals::*>(setting.member);
        const QString stored = p.stored_form();
        // A password that is set but has no stored form could not be hashed. Going on would write
        // an empty text in its place, so the whole formatting fails instead.
        if (!p.is_empty() && stored.isEmpty())
          return xbase::make_error(
              xbase::ErrorKind::Io,
              "the password " + setting.name.toStdString() + " could not be hashed");
        line += QLatin1String(" C ") + quote(stored);
        break;
      }
      case SettingKind::Number:
        line += QLatin1String(" N ") + QString::number(g.*std::get<int Globals::*>(setting.member));
        break;
      case SettingKind::Logical:
        line += QLatin1String(" L ") + (g.*std::get<bool Globals::*>(setting.member)
                                            ? QLatin1String("T")
                                            : QLatin1String("F"));
        break;
    }
    out += line + QLatin1Char('\n');
  }
  // QMap iterates in key order, so unknown variables come out in the same order at each save,
  // after the catalogue's settings.
  for (auto it = g.other_settings.cbegin(); it != g.other_settings.cend(); ++it) {
    if (find_setting(it.key())) continue;  // a known name always comes from its member
    const QVariant& v = it.value();
    if (v.typeId() == QMetaType::Bool)
      out +=
          it.key() + QLatin1String(" L ") + (v.toBool() ? QLatin1String("T") : QLatin1String("F"));
    else if (v.typeId() == QMetaType::Double)
      out += it.key() + QLatin1String(" N ") + format_number(v.toDouble());
    else
      out += it.key() + QLatin1String(" C ") + quote(v.toString());
    out += QLatin1Char('\n');
  }
  return out.toUtf8();
}

xbase::Status write_settings_file(const QString& path, const Globals& g) {
  auto content = format_settings(g);
  // Formatting comes before the file is opened, so a password that fails to hash leaves the
  // existing file as it was.
  if (!content) return content.error();
  QSaveFile f(resolve_path(path));
  if (!f.open(QIODevice::WriteOnly))
    return xbase::make_error(xbase::ErrorKind::Io, "cannot write " + path.toStdString() + ": " +
                                                       f.errorString().toStdString());
  // The result needs no check here: QSaveFile remembers a write error and commit then fails. The
  // data goes to a temporary file that replaces the target on commit, so a failed save keeps the
  // old settings.
  f.write(*content);
  if (!f.commit())
    return xbase::make_error(xbase::ErrorKind::Io, "cannot write " + path.toStdString() + ": " +
                                                       f.errorString().toStdString());
  return {};
}

}  // namespace ism
