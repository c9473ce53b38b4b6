// The pages viewer `pages` (oFormPages): the pages of the template element selected in the
// documents window, one at a time, numbered across the whole section. Picture pages are shown
// as stored (scaled to fit 1200 x 900); page documents are drawn by the renderer and shown
// when they are ready, a placeholder until then. What is shown comes from PagesView.h; this
// window holds no rule of its own.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "documents/PagesView.h"

class QButtonGroup;
class QLabel;
class QSpinBox;
class QToolButton;

namespace ism {

class DocumentRenderer;
class EditSession;
class IsmWindow;
class PageDisplay;
class Prompter;
struct RenderedPage;

class PagesWindow final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDesignedWidth = 560;

  PagesWindow(Globals& g, Prompter& prompter, IsmWindow* source, QWidget* parent = nullptr);
  ~PagesWindow() override;

  // Shows the current element's page (see PagesView.h for what each flag does).
  void init_f(bool next_page, bool next_document);
  // The page report's callback for the page record: writes a picture page to the temporary
  // file and names it (print_ext, print_file).
  bool ini_image(const PageRecord& page, QString* print_ext, QString* print_file) const;
  void swi_typlist(const QString& kind, bool force);

  // The page controls, as the shared controls use them.
  void go_next();
  void go_previous();

  // State, named as the program names it.
  const QString& what_show() const { return what_show_; }
  int maxpage() const { return maxpage_; }
  int start_proc() const { return start_proc_; }
  int tot_proc() const { return tot_proc_; }
  int page() const;
  QString shown_page_number() const;  // txtPagen
  QString shown_total() const;        // txtPagetot
  QString caption() const { return caption_; }
  bool page_pending() const { return ticket_ != 0; }
  PageDisplay* display() const { return ole1_; }
  QSpinBox* Txpages() const { return Txpages_; }
  QToolButton* ComNext() const { return ComNext_; }
  QToolButton* ComPrev() const { return ComPrev_; }
  const QString& fil_doc() const { return fil_doc_; }
  const QString& fil_ext() const { return fil_ext_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void place();
  void show_placeholder();
  void show_rendered(int ticket, const RenderedPage& page);
  void update_scroll_buttons();
  void edit_page();

  Globals& g_;
  Prompter& prompter_;
  QPointer<IsmWindow> source_;
  DocumentRenderer& renderer_;

  QString formfrom_ = QStringLiteral("OFORMISM");
  QString what_show_;
  QString ali_bas_;
  int maxpage_ = 0;
  int start_proc_ = 0;
  int tot_proc_ = 0;
  QSize list_size_{700, 1200};
  QString fil_doc_, fil_ext_ = QStringLiteral(".JPG");
  QString mves_name_;
  int oldpagenum_ = 1;
  QString caption_;
  int section_ = 0;
  QString key_;
  int ticket_ = 0;
  bool placed_ = false;
  std::vector<std::unique_ptr<EditSession>> sessions_;

  QLabel* olename1_ = nullptr;
  QSpinBox* Txpages_ = nullptr;
  QToolButton* ComPrev_ = nullptr;
  QToolButton* ComNext_ = nullptr;
  QButtonGroup* op_BA_ = nullptr;
  QButtonGroup* optiongroup1_ = nullptr;
  QToolButton* ComCopy_ = nullptr;
  QToolButton* ComPaste_ = nullptr;
  QToolButton* print_com2_ = nullptr;
  QLabel* txtCheckN_ = nullptr;
  QLabel* txtCheckD_ = nullptr;
  QLabel* txtPagetot_ = nullptr;
  QLabel* txtPagen_ = nullptr;
  QToolButton* comUP_ = nullptr;
  QToolButton* comDown_ = nullptr;
  QToolButton* comLeft_ = nullptr;
  QToolButton* comRight_ = nullptr;
  PageDisplay* ole1_ = nullptr;
};

}  // namespace ism
