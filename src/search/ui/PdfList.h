// The library window `pdflist` ("Библиотека"), published as oFormPdfList: the tree of one PDF
// library, the selected document in the viewer pane, and in the management mode "ADM" the
// commands that create libraries and add, rename and delete folders and documents (ed_libr).
// "FIND" hides and disables the three document buttons; "FIND_AB" does the same as the
// emergency folder ("Аварийная Папка").
//
// The window opens the installation's own library when it holds one; any other is chosen
// with " Обзор" or made with "Расположение Новой Библиотеки", and is remembered (SPR_libr)
// so that the full-text search covers it. The rules are those of Library; the window only
// collects input and shows results.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "documents/DocumentTreeModel.h"
#include "search/Library.h"

class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QToolButton;
class QTreeView;

namespace ism {

class AppHost;
class FullTextPanel;

class PdfList final : public QWidget {
  Q_OBJECT
 public:
  // save_settings writes the settings file after a library was remembered (may be empty).
  PdfList(AppHost& app, const QString& mode, std::function<void()> save_settings,
          QWidget* parent = nullptr);
  ~PdfList() override;

  // " Обзор" and "Расположение Новой Библиотеки" with the folder already chosen.
  bool choose_library(const QString& dir);
  bool create_library(const QString& dir);
  // The same, asking for the folder.
  void browse();
  void create_new();

  void fill_tree(const QString& select_key = {});
  void click_node(const QString& key);  // a click on a node
  void search_changed(const QString& text);
  // ed_libr opened for "ADD_FOLD", "ADD_DOC" or "EDIT"; its SAVE runs save().
  void edit_element(const QString& action);
  void save(const QString& action, const QString& name, const QString& file);
  void delete_selected();
  void show_document();
  void open_find();
  // The find-in-tree target: node texts in the order of addition, and selecting one of them.
  QStringList find_texts() const;
  void find_select(int position);

  // --- state ---------------------------------------------------------------------------------
  const QString& what_show() const { return what_show_; }
  const QString& mkey_kod() const { return mkey_kod_; }
  const QString& cNextKey() const { return cNextKey_; }
  const QString& name_box() const { return name_box_; }
  Library& library() { return library_; }
  DocumentTreeModel& model() { return model_; }
  QTreeView* tree() const { return tree_; }
  QLineEdit* txtLibr() const { return txtLibr_; }
  QLineEdit* search_box() const { return search_; }
  QToolButton* button(const QString& name) const;  // by object name
  QPdfDocument* viewer_document() const { return viewer_doc_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void take_selection();
  void select_node(const QString& key);
  void bind_viewer(bool bound);
  void message(const QString& text);
  void closed();

  AppHost& app_;
  std::function<void()> save_settings_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  Library library_;
  QString what_show_;
  QString mkey_kod_;
  QString cNextKey_ = QStringLiteral("1_");
  QString name_box_;
  QString temp_file_;  // the copy the reader works on
  std::vector<LibraryRow> rows_;
  std::vector<int> addition_;
  bool closed_ = false;

  DocumentTreeModel model_;
  QLineEdit* txtLibr_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLabel* about_ = nullptr;
  QLabel* logo_ = nullptr;
  QPdfView* viewer_ = nullptr;
  QPdfDocument* viewer_doc_ = nullptr;
  FullTextPanel* full_text_ = nullptr;
  QList<QToolButton*> buttons_;
};

}  // namespace ism
