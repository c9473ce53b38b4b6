// The library's element dialog `ed_libr`: the name ("Название"), the file ("ФАЙЛ", read-only,
// chosen with "..." for "ADD_DOC" only) and "SAVE" / "CANCEL". "SAVE" is enabled when the name
// is not empty and, for "ADD_DOC", a file is chosen and exists.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ism {

class Prompter;

class EdLibr final : public QDialog {
  Q_OBJECT
 public:
  // action "ADD_FOLD", "ADD_DOC" or "EDIT"; name as the library window's name box holds it.
  EdLibr(const QString& action, const QString& name, Prompter& prompter, QWidget* parent = nullptr);

  // The caption of an action ("Добавление папки", "Добавление документа",
  // "Редактирование документа").
  static QString caption(const QString& action);

  QString name() const;
  QString file() const;
  void set_file(const QString& file);  // as the file button's choice does
  void choose_file();                  // "..."
  void check_save();

  QLineEdit* name_box() const { return name_; }
  QPushButton* save_button() const { return save_; }
  QPushButton* file_button() const { return file_button_; }

 private:
  QString action_;
  Prompter& prompter_;
  QLineEdit* name_;
  QLineEdit* file_;
  QPushButton* file_button_;
  QPushButton* save_;
};

}  // namespace ism
