// The reference window's behaviour (view_class with the configuration of view_kls), without
// widgets: it opens the reference book's table, keeps the record buffer, finds the start row,
// runs the four pages, search by typing, saving, deleting and the result handed back. The
// window (ui/ViewKls) shows what this object says and forwards the user's actions.
//
// Contract:
//  - open() configures from the code, opens the table shared (under the configured alias, in
//    its order, with its filter), creates the buffer and the edit page, finds the start name.
//  - Rows are locked only while a save or a delete writes them.
//  - After press_ok()/press_cancel() on the List page closed() is true and ret_ot() holds the
//    result: code + name (text code) or the number; empty when nothing was chosen.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "data/DataEnv.h"
#include "references/EditPage.h"
#include "references/RecordBuffer.h"
#include "references/ReferenceConfig.h"
#include "references/ReferencePages.h"
#include "references/TypingSearch.h"

namespace ism {

class OpenTable;

class ReferenceView {
 public:
  ReferenceView(DataEnv& env, ReferenceUser user);
  ~ReferenceView();
  ReferenceView(const ReferenceView&) = delete;
  ReferenceView& operator=(const ReferenceView&) = delete;

  // The opening with the five arguments. False when the code is not text, is unknown (the
  // notice is shown) or the table could not be opened; the window then shows no table.
  bool open(const QVariant& code, const QString& start_name = {}, bool must_choose = false);

  DataEnv& env() { return env_; }
  const ReferenceConfig& config() const { return config_; }
  const ReferenceUser& user() const { return user_; }
  bool only_show() const { return only_show_; }
  bool doselect() const { return doselect_; }
  bool is_open() const;

  OpenTable* table();
  RecordBuffer& buffer() { return buffer_; }
  EditPage* edit_page() { return page_.get(); }

  // findstart: positions on the start name; the start name when found, else empty.
  QString findstart(const QString& start_name);
  // Sets the result from the current row (choose), resets it (neither), closes (close).
  void ref_exit(bool choose, bool close);
  const QVariant& ret_ot() const { return ret_ot_; }
  bool closed() const { return closed_; }

  // Pages and buttons.
  ReferencePages& pages() { return pages_; }
  const RefPageControls& controls() const { return pages_.controls(); }
  bool show_page(RefPage page);
  void press_ok();
  void press_cancel();
  // check_save of the window: OK follows the edit page's check.
  void check_save();
  // A box of the edit page changed (txt_ed_kls).
  void box_changed();
  bool waschanged() const { return waschanged_; }
  void set_waschanged(bool on) { waschanged_ = on; }
  const QString& cur_nrec() const { return cur_nrec_; }

  // Search by typing in the grid. Returns what the grid must do itself (Default) or what
  // happened; the search box text is search_text().
  TypingAction key(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  const QString& search_text() const { return search_text_; }
  // Double click on a row: OK when it is enabled.
  void double_click();

  // The grid's rows: record numbers of the visible rows in the list's order.
  QList<uint32_t> rows();
  uint32_t recno();
  bool go(uint32_t recno);
  // The current row's code and name.
  QVariant current_code();
  QString current_name();
  // A row of the administrator's department list that is hidden (shown grey).
  bool row_hidden(uint32_t recno);

  // The text of a field of a row, as the grid shows it.
  QString cell_text(uint32_t recno, const QString& field, int chars = 0, bool memo_line = false);

  // Called when the window asks whether the edit may be left unsaved (the question's title).
  void set_question_title(const QString& title) { question_title_ = title; }

 private:
  bool open_dbf();
  bool save();
  bool delete_current();
  // Records a change of the current row in the user journal: verb + book + ": " + name.
  void journal(const char* verb);
  void end_edit();
  void navigate(TypingNav nav);
  bool code_is_numeric();

  DataEnv& env_;
  ReferenceUser user_;
  ReferenceConfig config_;
  bool configured_ = false;
  bool only_show_ = false;
  bool doselect_ = false;
  bool waschanged_ = false;
  bool closed_ = false;
  QString cur_nrec_;
  QVariant ret_ot_;
  QString search_text_;
  QString question_title_;
  RecordBuffer buffer_;
  std::unique_ptr<EditPage> page_;
  ReferencePages pages_;
  int slot_ = 0;
};

}  // namespace ism
