// tr_repair, "Ремонт Структуры Дерева Документов": the scope ("Руководства" or a branch), the
// base or the year, the table to be repaired, the progress bar and START. The work is
// repair_head / repair_userdocs (documents/TreeRepair.h).
#pragma once

#include <QDialog>
#include <vector>

#include "data/DataEnv.h"
#include "data/Reindex.h"
#include "data/ReindexRun.h"
#include "documents/TreeRepair.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace ism {

class AppHost;
class MarkedProgress;

class TreeRepairWindow final : public QDialog, private ReindexProgress {
  Q_OBJECT
 public:
  explicit TreeRepairWindow(AppHost& host, QWidget* parent = nullptr);
  ~TreeRepairWindow() override;

  QListWidget* scopes() const { return scopes_; }
  QListWidget* bases() const { return bases_; }
  QSpinBox* year() const { return year_; }
  QLineEdit* table_field() const { return table_; }
  TreeRepairResult start();

 private:
  void update_fields();
  void show_file(const QString&) override {}
  void shape_col(double fraction) override;
  void show_counter(const QString&) override {}
  void hide_counter() override {}

  AppHost& host_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  QString spr_klas_;  // put back on closing
  std::vector<ReindexSource> entries_;
  QListWidget* scopes_;
  QListWidget* bases_;
  QSpinBox* year_;
  QLineEdit* table_;
  MarkedProgress* bar_;
  QPushButton* start_;
};

}  // namespace ism
