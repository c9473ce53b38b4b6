// exp_docs: "EXPORT DOCUMENTS" in the office (bases or marked sections into a manuals package)
// and "IMPORT DOCUMENTS" on board (a package unpacked over the bases). The marks are
// ManualsMarks, the work export_manuals / import_manuals (exchange/Manuals*.h).
#pragma once

#include <QDialog>
#include <array>

#include "data/DataEnv.h"
#include "exchange/ManualsExport.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace ism {

class AppHost;

class ManualsWindow final : public QDialog {
  Q_OBJECT
 public:
  ManualsWindow(AppHost& host, bool import, QWidget* parent = nullptr);
  ~ManualsWindow() override;

  QLineEdit* package_field() const { return package_; }
  QCheckBox* base_box(int base) const { return boxes_[size_t(base - 1)]; }
  QTreeWidget* section_list() const { return list_; }
  const ManualsMarks& marks() const { return marks_; }
  void show_base(int base);
  void toggle_section(int row);
  bool start();

 private:
  void sync_box(int base);
  void choose_package();

  AppHost& host_;
  bool import_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  ManualsMarks marks_;
  int shown_ = 1;
  bool imported_ = false;
  QLineEdit* package_;
  QLineEdit* target_;
  QLineEdit* rar_;
  std::array<QToolButton*, 5> buttons_{};
  std::array<QCheckBox*, 5> boxes_{};
  QTreeWidget* list_;
  QPushButton* start_;
};

}  // namespace ism
