// `view_kls`: the reference window. It lists one reference book in a grid with search by
// typing and edits, adds and deletes rows on the pages "СПИСОК", "ИЗМЕНИТЬ", "ДОБАВИТЬ" and
// "УДАЛИТЬ"; opened modally it is also the picker of the lookup fields. It is left through its
// buttons only. Its table lives in a workspace of its own, opened with the window and closed
// with it. The behaviour is ReferenceView's; this class shows it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "references/ReferenceView.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;

namespace ism {

class AppHost;
class EdKls;
class RefGridModel;

class ViewKls final : public QDialog {
  Q_OBJECT
 public:
  // code may carry "<SHOW>"; top and left place the window (see reference_window_place).
  ViewKls(Globals& g, Prompter& prompter, const Clock& clock, const QVariant& code, int top,
          int left, const QString& start_name, bool must_choose, AppHost* app = nullptr,
          QWidget* parent = nullptr);
  ~ViewKls() override;

  // Opens the window modally and returns its result (empty when the code is unknown).
  static QVariant choose(Globals& g, Prompter& prompter, const Clock& clock, const QVariant& code,
                         int top, int left, const QString& start_name, bool must_choose,
                         QWidget* parent = nullptr, AppHost* app = nullptr);

  bool opened() const { return opened_; }
  ReferenceView& view() { return *view_; }
  QTableView* grid() const { return grid_; }
  QLineEdit* ref_find() const { return ref_find_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }
  QTabBar* page_frame() const { return tabs_; }
  EdKls* ref_edit1() const { return edit_; }

  // Refreshes every control from the window's state (also after a change made directly on
  // view()).
  void sync();

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void place(int top, int left);
  void select_current();
  void after_action();
  QIcon picture(const QString& file) const;

  Globals& g_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  std::unique_ptr<ReferenceView> view_;
  QPointer<AppHost> app_;
  bool closing_guard_ = false;
  bool opened_ = false;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLineEdit* ref_find_ = nullptr;
  QTableView* grid_ = nullptr;
  RefGridModel* model_ = nullptr;
  EdKls* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool syncing_ = false;
};

}  // namespace ism
