// The keyword window `findlist` ("Поиск по ключевым словам"), published as oFormfindList: the
// keywords in name order, the links of the selected one, and going from a link to its page in
// the documents window and the pages viewer. "ADM" (managers, from the main menu) also creates,
// renames and deletes keywords and links; "FIND" (the toolbar) hides those buttons and covers
// the link list when the keyword has one link, so that Enter goes straight to it.
//
// The rules are in search/Keywords.h; this window collects input and shows results.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <vector>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "search/Keywords.h"

class QLineEdit;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QLabel;

namespace ism {

class AppHost;
class FullTextPanel;

class FindList final : public QWidget {
  Q_OBJECT
 public:
  FindList(AppHost& app, const QString& mode, QWidget* parent = nullptr);
  ~FindList() override;

  void fill_keys(const QByteArray& select = {});
  void select_keyword(int row);  // a click on the keyword list
  void search_changed(const QString& text);
  void search_enter();  // Enter in the search box (and a double click on a keyword)
  void fill_links(const QString& select_mdir_key = {});
  // "ПОКАЗАТЬ" (and a double click on a link): false when the place could not be shown.
  bool go_to_document();
  bool go_to(const KeywordLink& link);

  void new_key();
  void edit_key();
  void escape_edit();
  void save_key();
  void delete_key();
  void new_link();
  void delete_link();

  // --- state ---------------------------------------------------------------------------------
  const QString& what_show() const { return what_show_; }
  const QString& what_do() const { return what_do_; }
  const QByteArray& mkey_kod() const { return mkey_kod_; }
  const std::vector<Keyword>& keywords() const { return keys_; }
  const std::vector<KeywordLink>& links() const { return links_; }
  int current_link() const;
  void set_current_link(int row);
  QLineEdit* search_box() const { return search_; }
  QLineEdit* edit_box() const { return edit_; }
  QTreeWidget* key_list() const { return key_list_; }
  QTreeWidget* link_list() const { return link_list_; }
  QToolButton* button(const QString& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void take_keyword(int row, bool show_in_search);
  void lay_out_lists();
  void set_editing(bool editing);
  void message(const QString& text);

  AppHost& app_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  QString what_show_;
  QString what_do_;
  QByteArray mkey_kod_;
  std::vector<Keyword> keys_;
  std::vector<KeywordLink> links_;

  QLineEdit* search_ = nullptr;
  QLabel* search_caption_ = nullptr;
  QTreeWidget* key_list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QTreeWidget* link_list_ = nullptr;
  QWidget* link_panel_ = nullptr;
  QPushButton* show_ = nullptr;
  FullTextPanel* full_text_ = nullptr;
  QList<QToolButton*> buttons_;
};

}  // namespace ism
