// b_r, "Переиндексация Баз Данных & Ремонт": the source list ("Руководства" and the branches),
// REINDEX or REPAIR, the "FROM :" field, the progress bar and START. The work is run_reindex
// (data/ReindexRun.h); the window shows its progress and can stop it between tables.
#pragma once

#include <QDialog>
#include <vector>

#include "data/DataEnv.h"
#include "data/Reindex.h"
#include "data/ReindexRun.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ism {

class AppHost;
class MarkedProgress;

class ReindexWindow final : public QDialog, private ReindexProgress {
  Q_OBJECT
 public:
  explicit ReindexWindow(AppHost& host, QWidget* parent = nullptr);
  ~ReindexWindow() override;

  QListWidget* sources() const { return list_; }
  QRadioButton* repair_mode() const { return repair_; }
  QPushButton* start_button() const { return start_; }
  QLineEdit* from_field() const { return from_; }
  // START: runs the chosen source; returns what was done.
  ReindexReport start();

 protected:
  void reject() override;

 private:
  void source_changed();
  void show_file(const QString& path) override;
  void shape_col(double fraction) override;
  void show_counter(const QString& text) override;
  void hide_counter() override;

  AppHost& host_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  std::vector<ReindexSource> entries_;
  QListWidget* list_;
  QRadioButton* reindex_;
  QRadioButton* repair_;
  QLineEdit* from_;
  MarkedProgress* bar_;
  QLabel* counter_;
  QPushButton* start_;
  QPushButton* stop_;
  bool running_ = false;
  bool stop_requested_ = false;
};

}  // namespace ism
