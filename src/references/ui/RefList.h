// `ref_list`, "References List": the five reference books; Enter, a double click or "VIEW"
// opens the chosen one for browsing, "CLOSE" closes the list.
#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

class QTableWidget;

namespace ism {

class AppHost;

class RefList final : public QDialog {
  Q_OBJECT
 public:
  RefList(Globals& g, Prompter& prompter, const Clock& clock, AppHost* app = nullptr,
          QWidget* parent = nullptr);

  QTableWidget* list() const { return list_; }
  // The code of the chosen row with "<SHOW>".
  QString chosen_code() const;
  // Opens the chosen reference book.
  void view_chosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Globals& g_;
  Prompter& prompter_;
  const Clock& clock_;
  QPointer<AppHost> app_;
  QTableWidget* list_;
};

}  // namespace ism
