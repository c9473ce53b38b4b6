// The edit page of a reference window (ed_kls): the rules behind the boxes of one reference
// book. Each book replaces the three operations; the page's widgets (ui/) bind to the window's
// record buffer and to the page's own properties.
#pragma once

#include <QString>
#include <memory>

namespace ism {

class ReferenceView;

class EditPage {
 public:
  explicit EditPage(ReferenceView& view) : view_(view) {}
  virtual ~EditPage() = default;
  EditPage(const EditPage&) = delete;
  EditPage& operator=(const EditPage&) = delete;

  // Prepares the page for "EDIT" or "ADD" (the buffer is already filled).
  virtual void refresh_edit(const QString& mode) { what_do_ = mode; }
  // Whether the page may be saved; by default whether the name field is not empty.
  virtual bool check_save();
  // Extra writes to the current row after the buffer was stored (the row is locked).
  virtual bool addreplace() { return true; }
  // Whether the page's boxes raise the window's change flag (the user page does not).
  virtual bool marks_changes() const { return true; }

  const QString& what_do() const { return what_do_; }
  bool adding() const { return what_do_ == QLatin1String("ADD"); }

 protected:
  ReferenceView& view_;
  QString what_do_;
};

// The page of a class name (ed_ship, ed_user, ed_ismtyp, ed_ismrem, ed_posit); a plain page
// for any other non-empty name, nullptr for an empty one.
std::unique_ptr<EditPage> make_edit_page(const QString& nam_edit, ReferenceView& view);

}  // namespace ism
