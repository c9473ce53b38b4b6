// The program's Prompter: Qt message boxes, file dialogs and the main window's status bar.
#pragma once

#include <QPointer>

#include "platform/Prompter.h"

class QWidget;
class QProgressDialog;

namespace ism {

// Uses widgets, so it must be called on the GUI thread after QApplication exists.
class QtPrompter final : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent = nullptr);
  ~QtPrompter() override;
  // Applies to dialogs created from now on; a progress dialog already open keeps its old parent.
  void set_parent(QWidget* parent) { parent_ = parent; }

  void status(const QString& text) override;
  bool escape_pressed() override;
  bool progress(double fraction, const QString& text) override;
  std::optional<QString> choose_file(const QString& caption, const QString& start,
                                     const QString& filter, bool for_saving) override;
  std::optional<QString> choose_folder(const QString& caption, const QString& start) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& initial, bool secret) override;

 protected:
  void do_message(const QString& text, Icon icon) override;
  Button do_question(const QString& text, Buttons buttons, Button default_button,
                     Icon icon) override;

 private:
  // Becomes null when the widget is destroyed, so later dialogs open without a parent instead of
  // using a dangling pointer.
  QPointer<QWidget> parent_;
  // Created by the first progress() call of a run and set back to null when that run completes or
  // is cancelled.
  QProgressDialog* progress_ = nullptr;
};

}  // namespace ism
