// to_arch: "ARCH" (archive a year into its own directory and extract it again) and "BACKUP"
// (copy a year into RECOVERY and restore it). The window picks vessel, year and operation and
// shows the paths; the work is pack_year / unpack_year (exchange/YearArchive.h). The vessel is
// the lookup field of the vessels reference (its name is its code, kept in mVes); choosing one
// takes its branch directory from the reference, mbranch.
#pragma once

#include <QDialog>

#include "data/DataEnv.h"
#include "exchange/YearArchive.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ism {

class AppHost;
class ArchiverField;
class MarkedProgress;
class RefCall;

class YearArchiveWindow final : public QDialog {
  Q_OBJECT
 public:
  YearArchiveWindow(AppHost& host, YearArchiveMode mode, QWidget* parent = nullptr);
  ~YearArchiveWindow() override;

  RefCall* vessel() const { return vessel_; }
  const QString& mVes() const { return mVes_; }
  const QString& mbranch() const { return mbranch_; }
  QSpinBox* year() const { return year_; }
  QRadioButton* unpack_button() const { return unpack_; }
  QPushButton* start_button() const { return start_; }
  QLineEdit* archive_field() const { return archive_; }
  ArchiverField* archiver_field() const { return rar_; }
  YearArchiveResult start();

 private:
  void update_paths();
  void vessel_stored();

  AppHost& host_;
  YearArchiveMode mode_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  QString mVes_;
  QString mbranch_;
  QRadioButton* pack_;
  QRadioButton* unpack_;
  RefCall* vessel_;
  QSpinBox* year_;
  QLabel* dir_label_;
  QLineEdit* dir_;
  QLineEdit* archive_;
  QLabel* unfinished_;
  ArchiverField* rar_;
  MarkedProgress* bar_;
  QPushButton* start_;
};

}  // namespace ism
