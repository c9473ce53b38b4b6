// The window of `edit_form` (EditForm.h): a modal dialog whose boxes are bound to the form's
// record buffer, over the button group `Yes_no1` with `cmdOK` and `cmdCan`. `cmdOK` is enabled
// exactly while the form's check_save answers yes, re-evaluated after every change of a bound
// box; pressing it saves, and the dialog closes only when the save succeeded. `cmdCan` and Esc
// close it without writing anything.
//
//   NonconfForm form(env, "ADD");
//   run_edit_form(app, form, [](EditFormDialog& d) {
//     d.add_text("Капитан", "c_captain");
//     d.add_text("Дата", "c_date");
//   });
#pragma once

#include <QDialog>
#include <functional>

class QFormLayout;
class QPushButton;

namespace ism {

class Application;
class EditForm;
class Txt;

class EditFormDialog final : public QDialog {
  Q_OBJECT
 public:
  // REQUIRES: form is open (EditForm::open) and outlives the dialog. The caption is
  // " << " + what_do + " >>" until the caller sets another.
  explicit EditFormDialog(EditForm& form, QWidget* parent = nullptr);

  EditForm& form() { return form_; }

  // The rows of the form; editors add their own widgets here too.
  QFormLayout* fields() const { return fields_; }
  // A text box bound to a field of the buffer: text fields as they are (right blanks cut,
  // at most the field's width), numbers as digits, dates as dd.MM.yyyy (empty: no date).
  Txt* add_text(const QString& caption, const QString& field);

  // Enables cmdOK from the form's check_save; editors call it after changes they make.
  void check_save();
  // True after the user changed a bound box.
  bool waschanged() const { return waschanged_; }

  QWidget* Yes_no1() const { return yes_no1_; }
  QPushButton* cmdOK() const { return ok_; }
  QPushButton* cmdCan() const { return cancel_; }

 protected:
  void accept() override;

 private:
  EditForm& form_;
  QFormLayout* fields_;
  QWidget* yes_no1_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool waschanged_ = false;
};

// Opens the form (load, init), shows the dialog that build fills, modally and with the main
// window's closing held back (prev_close), then releases the form (destroy). True when the
// record was saved; false when the form could not open or the user cancelled.
bool run_edit_form(Application& app, EditForm& form,
                   const std::function<void(EditFormDialog&)>& build);

}  // namespace ism
