// The pictures an installation carries: the menu, button and tree pictures in SPR_soft\PICT
// under the file names the program asks for, and the placeholder picture "zzz.gif" in
// SPR_soft. They are drawn from shapes only (no text), so they can be made without a
// QGuiApplication (under the command-line tools and the tests).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "xbase/Result.h"

namespace ism {

class InstallationPictures {
 public:
  // The file names of the pictures directory.
  static QStringList picture_names();

  // Writes every picture into `pict_dir` (which must exist); an existing file is replaced.
  static xbase::Status write_pictures(const QString& pict_dir);

  // The placeholder shown for a page or document without picture bytes: a GIF87a file.
  static QByteArray placeholder_gif();
};

}  // namespace ism
