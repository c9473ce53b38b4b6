// The application object's toolbar `otoolbar`: the controls the documents window works with
// (the document heads `olehead` with their codes `akodes`, the section choice `combohead`, the
// operations button `comformoper` and the pages viewer toggle `check1`), and one button for each
// window that no menu bar opens. A window button is enabled once its window is registered.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <functional>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace ism {

class Toolbar final : public QToolBar {
  Q_OBJECT
 public:
  // A button that opens a window or runs a command through the application object.
  struct Button {
    QString name;     // object name of the button
    QString tip;      // tool tip
    QString picture;  // picture file name
    QString command;  // "DoSinglForm" or a command name
    QStringList args;
  };
  // The window buttons in their order: mail centre, analysis, journal, list of reference books,
  // keyword search "FIND", PDF library "FIND" and "FIND_AB", keywords of the chosen manual.
  static QList<Button> window_buttons();

  explicit Toolbar(const QString& pict_dir, QWidget* parent = nullptr);

  // olehead: the document heads of the current base; codes[i] belongs to texts[i].
  void set_heads(const QStringList& texts, const QStringList& codes);
  int olehead_listindex() const;  // 0-based row, -1 when none
  QString olehead_text() const;
  QString olehead_code() const;  // akodes at listindex + 1
  const QStringList& akodes() const { return akodes_; }
  QComboBox* olehead() const { return olehead_; }

  // combohead: the sections of the current base, listindex = section number (1..12).
  void set_sections(const QStringList& names);
  int combohead_listindex() const;
  QComboBox* combohead() const { return combohead_; }

  QToolButton* comformoper() const { return comformoper_; }
  QCheckBox* check1() const { return check1_; }
  // When the documents window closes: the operations button is enabled again and the toggle
  // switched off (its toggled signal runs, so the pages viewer closes with it).
  void reset_documents_controls();

  // Enables each window button whose target the predicate reports as available.
  void update_buttons(
      const std::function<bool(const QString& command, const QStringList& args)>& available);
  QToolButton* window_button(const QString& name) const;

 signals:
  void command_requested(const QString& command, const QStringList& args);

 private:
  QComboBox* olehead_;
  QComboBox* combohead_;
  QToolButton* comformoper_;
  QCheckBox* check1_;
  QList<QToolButton*> window_buttons_;
  QStringList akodes_;
};

}  // namespace ism
