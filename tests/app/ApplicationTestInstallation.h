// A usable installation in a temporary directory for the frame's tests: the directories and
// files the directories check looks for, the settings of a new installation, and (when asked)
// the settings file written.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/Globals.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism::test {

class TestInstallation {
 public:
  TestInstallation() : root_(tmp_.path() + QStringLiteral("/ism")) {
    for (const char* f :
         {"CLASS/shipfile.dbf", "VESSEL/head.dbf", "new_year/userdocs.dbf", "d.txt"})
      touch(QString::fromLatin1(f));
  }

  const QString& root() const { return root_; }
  QString path(const QString& rel) const { return root_ + QLatin1Char('/') + rel; }

  void touch(const QString& rel) const {
    const QString p = path(rel);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write("x");
  }

  // The defaults of a new installation here, written to the settings file.
  void write_settings(Globals& g, bool is_ship = false) const {
    g.is_ship = is_ship;
    settings_new_installation(g, root_);
    (void)write_settings_file(settings_file_path(g, root_), g);
  }

 private:
  QTemporaryDir tmp_;
  QString root_;
};

}  // namespace ism::test
