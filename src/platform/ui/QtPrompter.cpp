/*
 * Shows prompts as modal Qt dialogs and translates between the program's button and icon types and
 * Qt's. Messages, questions and entries block until the user answers. Status, Esc polling and
 * progress are meant for long work on the GUI thread: each call runs the event loop briefly, so
 * windows repaint and, except in status(), user input is handled. The Esc flag is shared by the
 * whole application, while the progress dialog belongs to one prompter and lives across progress()
 * calls.
 */
#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>

namespace ism {
namespace {

QMessageBox::Icon to_qt(Icon icon) {
  switch (icon) {
    case Icon::Stop:
      return QMessageBox::Critical;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons to_qt(Buttons bs) {
  switch (bs) {
    case Buttons::Ok:
      return QMessageBox::Ok;
    case Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButton to_qt(Button b) {
  switch (b) {
    case Button::Ok:
      return QMessageBox::Ok;
    case Button::Cancel:
      return QMessageBox::Cancel;
    case Button::Yes:
      return QMessageBox::Yes;
    case Button::No:
      return QMessageBox::No;
    case Button::Retry:
      return QMessageBox::Retry;
    case Button::Abort:
      return QMessageBox::Abort;
    case Button::Ignore:
      return QMessageBox::Ignore;
    case Button::None:
      break;
  }
  return QMessageBox::NoButton;
}

// Takes an int because QMessageBox::exec() returns one. A value outside the known buttons counts
// as Cancel, so an unexpected result does not read as consent.
Button from_qt(int b) {
  switch (b) {
    case QMessageBox::Ok:
      return Button::Ok;
    case QMessageBox::Cancel:
      return Button::Cancel;
    case QMessageBox::Yes:
      return Button::Yes;
    case QMessageBox::No:
      return Button::No;
    case QMessageBox::Retry:
      return Button::Retry;
    case QMessageBox::Abort:
      return Button::Abort;
    case QMessageBox::Ignore:
      return Button::Ignore;
    default:
      return Button::Cancel;
  }
}

// Remembers an Esc press seen by the application while a wait loop runs.
class EscapeWatcher : public QObject {
 public:
  bool pressed = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
      pressed = true;
    // The base filter returns false, so the key press still reaches its widget; the watcher only
    // listens.
    return QObject::eventFilter(o, e);
  }
};

// The filter is installed on the first call, so qApp must exist by then, and an Esc pressed
// earlier is not seen. The watcher is kept for the rest of the run.
EscapeWatcher* escape_watcher() {
  static EscapeWatcher* w = [] {
    auto* watcher = new EscapeWatcher;
    qApp->installEventFilter(watcher);
    return watcher;
  }();
  return w;
}

}  // namespace

QtPrompter::QtPrompter(QWidget* parent) : parent_(parent) {}

QtPrompter::~QtPrompter() { delete progress_; }

void QtPrompter::do_message(const QString& text, Icon icon) {
  QMessageBox box(to_qt(icon), title(), text, QMessageBox::Ok, parent_);
  box.exec();
}

Button QtPrompter::do_question(const QString& text, Buttons buttons, Button default_button,
                               Icon icon) {
  QMessageBox box(to_qt(icon), title(), text, to_qt(buttons), parent_);
  // With Button::None the choice of default button is left to Qt.
  if (default_button != Button::None) box.setDefaultButton(to_qt(default_button));
  return from_qt(box.exec());
}

void QtPrompter::status(const QString& text) {
  // Without a living main window as parent the text is dropped, but the events below are still
  // processed.
  if (auto* mw = qobject_cast<QMainWindow*>(parent_.data())) {
    if (text.isEmpty())
      mw->statusBar()->clearMessage();
    else
      mw->statusBar()->showMessage(text);
  }
  // Repaints the status bar at once. User input is held back, so a click cannot start another
  // command in the middle of the running one.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool QtPrompter::escape_pressed() {
  auto* w = escape_watcher();
  // User input must be let through here, or the key press would stay in the queue and never reach
  // the watcher. Other clicks and keys are handled too, so callers can be re-entered.
  QApplication::processEvents();
  bool was = w->pressed;
  // Clearing the flag makes one press count for one call; several presses between two calls also
  // count once.
  w->pressed = false;
  return was;
}

bool QtPrompter::progress(double fraction, const QString& text) {
  // The first call of a run creates the dialog; later calls update it. The window title is
  // therefore the one in force at the start of the run.
  if (!progress_) {
    progress_ = new QProgressDialog(text, QObject::tr("Cancel"), 0, 1000, parent_);
    progress_->setWindowTitle(title());
    progress_->setWindowModality(Qt::WindowModal);
    // Milliseconds: work that Qt expects to finish sooner shows no dialog.
    progress_->setMinimumDuration(300);
  }
  progress_->setLabelText(text);
  // The bar runs from 0 to 1000, so a fraction of 0.25 becomes 250.
  progress_->setValue(static_cast<int>(fraction * 1000));
  QApplication::processEvents();
  bool go_on = !progress_->wasCanceled();
  // Reaching 1.0 or cancelling ends the run, and the next call starts with a new dialog. The
  // cancel state has to be read before the dialog is deleted.
  if (fraction >= 1.0 || !go_on) {
    delete progress_;
    progress_ = nullptr;
  }
  return go_on;
}

std::optional<QString> QtPrompter::choose_file(const QString& caption, const QString& start,
                                               const QString& filter, bool for_saving) {
  QString f = for_saving ? QFileDialog::getSaveFileName(parent_, caption, start, filter)
                         : QFileDialog::getOpenFileName(parent_, caption, start, filter);
  // Qt returns an empty string when the dialog is cancelled.
  if (f.isEmpty()) return std::nullopt;
  return f;
}

std::optional<QString> QtPrompter::choose_folder(const QString& caption, const QString& start) {
  QString d = QFileDialog::getExistingDirectory(parent_, caption, start);
  if (d.isEmpty()) return std::nullopt;
  return d;
}

std::optional<QString> QtPrompter::input(const QString& caption, const QString& prompt,
                                         const QString& initial, bool secret) {
  bool ok = false;
  QString t = QInputDialog::getText(parent_, caption, prompt,
                                    secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
  // Only ok tells a cancel from an accepted empty text, which is returned as an empty string.
  if (!ok) return std::nullopt;
  return t;
}

}  // namespace ism
