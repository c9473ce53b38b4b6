// The department page ed_ship: name and second name, description, "Hide", and the copy source
// "Копировать Папки ИЗ ...". Saving gives a new department its branch directory (BR_00001 ...)
// and its folder, and with a copy source builds the current year's folder tree: "ШАБЛОН1"
// from the office and vessel templates, or another department's name to copy its folders.
#pragma once

#include <QDate>
#include <functional>

#include "references/DepartmentFolders.h"
#include "references/EditPage.h"

namespace ism {

class ShipEditPage final : public EditPage {
 public:
  using EditPage::EditPage;

  // Remembers the mode, forgets the copy source and gives an empty dir_br the next branch
  // directory.
  void refresh_edit(const QString& mode) override;
  bool check_save() override;
  // Builds the department's folders (the row is locked and written).
  bool addreplace() override;

  // The copy-source box was left after a change. False (after " Does not Exist...") when the
  // text names no department; the box then keeps the focus.
  bool copy_source_left(const QString& text);

  QString copy_source;                           // the box
  const QString& mves() const { return mves_; }  // "ШАБЛОН1", a dir_br, or empty

  // The next branch directory after the last one of the department table (deleted and hidden
  // rows count, so that no folder name is given twice).
  QString next_dir_br();

  // Hooks of the running program: whether its operative documents table is open (then the
  // rebuild is skipped), and switching off the documents window's technical-report view.
  std::function<bool()> userdocs_open;
  std::function<void()> tech_report_off;

 private:
  bool build_from_templates(const QString& year_path, const QString& shipname);
  bool copy_from(const QString& source_dir_br, const QString& year_path, const QString& shipname,
                 int year);

  QString mves_;
};

}  // namespace ism
