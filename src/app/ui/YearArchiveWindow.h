// to_arch: "ARCH" (archive a year into its own directory and extract it again) and "BACKUP"
// (copy a year into RECOVERY and restore it). The window picks vessel, year and operation and
// shows the paths; the work is pack_year / unpack_year (exchange/YearArchive.h).
#pragma once

#include <QDialog>
#include <vector>

#include "data/DataEnv.h"
#include "data/ReindexRun.h"
#include "exchange/YearArchive.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ism {

class AppHost;
class MarkedProgress;

class YearArchiveWindow final : public QDialog {
  Q_OBJECT
 public:
  YearArchiveWindow(AppHost& host, YearArchiveMode mode, QWidget* parent = nullptr);
  ~YearArchiveWindow() override;

  QComboBox* vessel() const { return vessel_; }
  QSpinBox* year() const { return year_; }
  QRadioButton* unpack_button() const { return unpack_; }
  QPushButton* start_button() const { return start_; }
  QLineEdit* archive_field() const { return archive_; }
  YearArchiveResult start();

 private:
  void update_paths();
  QString vessel_name() const;
  QString branch() const;

  AppHost& host_;
  YearArchiveMode mode_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  std::vector<ReindexSource> vessels_;
  QRadioButton* pack_;
  QRadioButton* unpack_;
  QComboBox* vessel_;
  QSpinBox* year_;
  QLabel* dir_label_;
  QLineEdit* dir_;
  QLineEdit* archive_;
  QLabel* unfinished_;
  QLineEdit* rar_;
  MarkedProgress* bar_;
  QPushButton* start_;
};

}  // namespace ism
