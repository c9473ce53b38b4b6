// The archiver path of the exchange and archive windows: a read-only box labelled "WinRAR" by
// its window and the "..." button, which asks for the archiver program ("WinRar", an "exe"
// file where the program comes from Windows, any program here). A chosen program is shown and
// handed to the window through chosen(); the window makes it the archiver of the session.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ism {

class Prompter;

class ArchiverField final : public QWidget {
  Q_OBJECT
 public:
  // prompter must outlive the field.
  explicit ArchiverField(Prompter& prompter, QWidget* parent = nullptr);

  // Shows the configured archiver: its path, or "builtin" when none is set.
  void set_path(const QString& spr_rar);
  QString text() const;
  QLineEdit* box() const { return box_; }
  QToolButton* button() const { return button_; }

  // The "..." button: the file dialog starts in the folder of the program shown. False when
  // the user cancelled it.
  bool choose();

 signals:
  void chosen(const QString& path);

 private:
  Prompter& prompter_;
  QLineEdit* box_;
  QToolButton* button_;
};

}  // namespace ism
