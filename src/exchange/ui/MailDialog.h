// The mail centre `mail` ("ПОЧТА (Входящие / Отправленные / Архив) "): the list of packages
// with the filter and the actions on the selected one; the rules are MailCentre's and
// PackageImport's.
#pragma once

#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>

#include "exchange/ExchangeSite.h"
#include "exchange/MailCentre.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace ism {

class AppHost;

// Makes the site of the vessel chosen now; nullptr after telling the user why not.
using SiteFactory = std::function<std::unique_ptr<ExchangeSite>()>;

class MailDialog final : public QDialog {
  Q_OBJECT
 public:
  // site: the site for an import (the vessel chosen in the documents window), asked when the
  // user imports.
  MailDialog(AppHost& app, SiteFactory site, QWidget* parent = nullptr);

  void fill(const QString& select = {});
  void import_selected();
  void move_selected();
  void delete_selected();
  void copy_selected();
  void show_locations();
  void print_journal();
  void send_by_mail();

  MailList list() const;
  const std::vector<MailRow>& rows() const { return rows_; }
  QTreeWidget* tree() const { return tree_; }
  bool was_import = false;

 private:
  const MailRow* selected() const;
  void set_busy(bool busy);
  AppHost& app_;
  SiteFactory site_;
  QComboBox* choice_;
  QSpinBox* year_;
  QLineEdit* filter_;
  QTreeWidget* tree_;
  QPlainTextEdit* comment_;
  QPushButton* import_;
  QPushButton* move_;
  QList<QPushButton*> buttons_;
  QPushButton* mail_ = nullptr;
  std::vector<MailRow> rows_;
  QMap<QString, QString> refused_;  // file -> why its import was refused (this session)
};

}  // namespace ism
