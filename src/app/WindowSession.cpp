/*
 * Keeps the window layout in an INI file through QSettings and works out where a saved rectangle
 * can be shown. Each method opens its own QSettings on file_, so the object caches no settings,
 * and changes are written out at the latest when that local object is destroyed. group names the
 * section that a setter and its getter share.
 */
#include "app/WindowSession.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace ism {

namespace {

// "/srv/ism-1" becomes "_srv_ism_1". Letters of other scripts, such as Cyrillic, are kept.
QString group_safe(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (!c.isLetterOrNumber()) c = QLatin1Char('_');
  return out;
}

// Enough of the window on a screen to grab its title bar and move it.
constexpr int kMinVisibleWidth = 120;
constexpr int kMinVisibleHeight = 40;

}  // namespace

// cleanPath comes first so that "/srv/ism/" and "/srv/ism" lead to the same section.
WindowSession::WindowSession(QString file, const QString& installation_root)
    : file_(file.isEmpty() ? default_file() : std::move(file)),
      installation_(group_safe(QDir::cleanPath(installation_root))) {}

QString WindowSession::default_file() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("ism/session.ini"));
}

// The user name is trimmed and upper-cased, so its spelling at login does not split the section.
// Without a user the section is common to the installation, as for the main window.
QString WindowSession::group(const char* kind, const QString& user) const {
  QString g = QString::fromLatin1(kind) + QLatin1Char('.') + installation_;
  if (!user.isEmpty()) g += QLatin1Char('.') + group_safe(user.trimmed().toUpper());
  return g;
}

std::optional<MainPlace> WindowSession::main_place() const {
  QSettings s(file_, QSettings::IniFormat);
  s.beginGroup(group("main"));
  const QRect rect = s.value(QStringLiteral("rect")).toRect();
  // A rect that was never saved reads as a null QRect, which is not valid.
  if (!rect.isValid()) return std::nullopt;
  return MainPlace{rect, s.value(QStringLiteral("maximized")).toBool()};
}

void WindowSession::set_main_place(const MainPlace& place) {
  QSettings s(file_, QSettings::IniFormat);
  s.beginGroup(group("main"));
  s.setValue(QStringLiteral("rect"), place.rect);
  s.setValue(QStringLiteral("maximized"), place.maximized);
}

bool WindowSession::restore_windows(const QString& user) const {
  QSettings s(file_, QSettings::IniFormat);
  return s.value(group("windows", user) + QStringLiteral("/restore"), true).toBool();
}

void WindowSession::set_restore_windows(const QString& user, bool on) {
  QSettings s(file_, QSettings::IniFormat);
  s.setValue(group("windows", user) + QStringLiteral("/restore"), on);
}

QList<SessionWindow> WindowSession::windows(const QString& user) const {
  QSettings s(file_, QSettings::IniFormat);
  QList<SessionWindow> out;
  for (const QString& entry :
       s.value(group("windows", user) + QStringLiteral("/list")).toStringList()) {
    // Only the first tab separates, so a mode may itself contain tabs. An entry without a tab is a
    // name with an empty mode.
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    const QString name = (tab < 0 ? entry : entry.left(tab)).trimmed();
    if (!name.isEmpty()) out.append({name, tab < 0 ? QString() : entry.mid(tab + 1)});
  }
  return out;
}

void WindowSession::set_windows(const QString& user, const QList<SessionWindow>& windows) {
  QStringList list;
  for (const SessionWindow& w : windows) list << w.name + QLatin1Char('\t') + w.mode;
  QSettings s(file_, QSettings::IniFormat);
  s.setValue(group("windows", user) + QStringLiteral("/list"), list);
}

// The first screen that passes both tests wins. On a 1920 by 1080 screen at 0,0 a window saved at
// x 1850 shows only 70 pixels of width, fewer than 120, and goes to the fallback unless another
// screen accepts it.
QRect place_on_screens(const QRect& saved, const QList<QRect>& screens, const QRect& fallback) {
  for (const QRect& screen : screens) {
    const QRect seen = saved.intersected(screen);
    if (seen.width() < kMinVisibleWidth || seen.height() < kMinVisibleHeight) continue;
    // The title bar must be reachable: the top edge lies on this screen.
    if (saved.top() < screen.top() || saved.top() > screen.bottom() - kMinVisibleHeight) continue;
    // Only the size is cut; the position stays, so a window may still hang over an edge as it did
    // before.
    QRect r = saved;
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    return r;
  }
  QRect r(QPoint(0, 0), QSize(std::min(saved.width(), fallback.width()),
                              std::min(saved.height(), fallback.height())));
  r.moveCenter(fallback.center());
  return r;
}

}  // namespace ism
