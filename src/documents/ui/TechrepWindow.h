// The operative document viewer `techrep` (oFormTechrep): the document selected in the
// operative tree of the documents window. A word-processor or PDF document ("D", "A") is shown
// page after page as the renderer draws them; a picture ("I") or a folder's picture ("F") as
// stored. Showing a received document clears its red mark. Closing removes the deleted records
// of the year's file when it has any and no other workstation has it open. The rules are in
// TechrepView.h.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "documents/TechrepView.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ism {

class DocumentRenderer;
class EditSession;
class IsmWindow;
class PageDisplay;
class Prompter;
struct RenderedPage;

class TechrepWindow final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxPages = 30;  // pages shown of one document

  TechrepWindow(Globals& g, Prompter& prompter, IsmWindow* source, QWidget* parent = nullptr);
  ~TechrepWindow() override;

  // "Ship's Documents " + vessel + " " + year; then the current selection.
  void init_exp();
  // Shows the record of key (the operative tree's selection wins when there is one).
  void refresh_exp(const QString& key = {});
  // Full height (Window UP) or the lower half beside the pages viewer.
  void set_window_up(bool up);
  // The edit command of the documents window: opens the shown document in its program and
  // stores every saved change back. False (after the message) when it cannot.
  bool open_for_editing();

  const QString& what_show() const { return what_show_; }
  const ShownDocument& shown() const { return shown_; }
  const QString& fil_doc() const { return fil_doc_; }
  const QString& fil_ext() const { return fil_ext_; }
  int pages_pending() const { return static_cast<int>(tickets_.size()); }
  int pages_shown() const;
  QString message() const;  // the text shown instead of a page, if any
  PageDisplay* Oleimage1() const { return Oleimage1_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void place();
  void close_viewer();
  void clear_pages();
  void show_rendered(int ticket, const RenderedPage& page);
  QLabel* page_label(int page);

  Globals& g_;
  Prompter& prompter_;
  QPointer<IsmWindow> source_;
  DocumentRenderer& renderer_;

  QString what_show_ = QStringLiteral("D");
  QString fil_doc_, fil_ext_ = QStringLiteral(".JPG");
  ShownDocument shown_;
  std::optional<EmbeddedDocument> document_;
  std::vector<int> tickets_;
  std::vector<std::unique_ptr<EditSession>> sessions_;
  bool placed_ = false;
  bool closed_ = false;

  // ole1: the object display, pages one under the other; Oleimage1: the picture display.
  QScrollArea* ole1_ = nullptr;
  QWidget* pages_ = nullptr;
  QVBoxLayout* pages_layout_ = nullptr;
  QLabel* message_ = nullptr;
  PageDisplay* Oleimage1_ = nullptr;
};

}  // namespace ism
