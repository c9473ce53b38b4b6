// `edit_form`: the shared record editor that the program's edit dialogs stand on. It edits one
// record of a table through a record buffer named after the alias `ali`, so that editing holds
// no lock: the table is opened shared when the form loads, the buffer is filled from the record
// ("EDIT") or with blanks ("ADD"), the dialog's boxes change only the buffer, and OK writes the
// buffer in one step while the record is locked, releasing the lock at once. Cancel writes
// nothing; an "ADD" that is cancelled appends nothing.
//
// What the table is and how the record is found lives in the button group `Yes_no1`:
//   ali_bas      logical name for opn_basa             ali_year     year path (empty: cur_year)
//   ali_tag      tag that finds ali_code ("EDIT")      ali_code     the key of the record
//   ali_add      kind of code for new_name ("ADD")     ali_add_fld  field that takes the code
//
// A concrete editor derives from EditForm: check_save() tells whether OK may be pressed,
// addreplace() makes the extra writes (memo fields, computed fields) while the record is
// current and locked; overrides of load(), init() and destroy() call the base. Memo and
// general fields are not in the buffer (RecordBuffer.h).
//
// The last writer wins: there is no check that another workstation changed the record between
// loading and saving, as for every edit of a shared table.
#pragma once

#include <QString>
#include <memory>

#include "data/DataEnv.h"
#include "references/RecordBuffer.h"

namespace ism {

class OpenTable;
class TableState;

// The button group's properties: the table and the record the form edits.
struct YesNo1 {
  QString ali_bas;
  QString ali_tag;
  QString ali_code;  // as the field reads (UTF-8 text; generated codes keep their raw bytes)
  QString ali_year;
  QString ali_add;
  QString ali_add_fld;
};

class EditForm {
 public:
  // what_do: "ADD" or "EDIT".
  EditForm(DataEnv& env, QString ali, QString what_do);
  virtual ~EditForm();
  EditForm(const EditForm&) = delete;
  EditForm& operator=(const EditForm&) = delete;

  YesNo1 Yes_no1;

  const QString& ali() const { return ali_; }
  const QString& what_do() const { return what_do_; }
  bool adding() const { return what_do_ == QLatin1String("ADD"); }

  // load() then init(): false when the form must not open (the table cannot be opened, or the
  // record of an "EDIT" is not found).
  bool open();
  // Opens the table under the alias ali unless it is open already (then its order, position
  // and the current slot are given back by destroy()), finds the record of an "EDIT" and fills
  // the buffer.
  virtual bool load();
  // After load, before the dialog shows: derived forms read what is not in the buffer.
  virtual bool init() { return true; }
  // Whether OK may be pressed.
  virtual bool check_save() { return true; }
  // OK: appends the record ("ADD", with the code of ali_add in ali_add_fld) or finds it again
  // through ali_tag ("EDIT"), locks it, writes the buffer, calls addreplace, writes the record
  // and unlocks. False, with the table as it was for "EDIT", when check_save refuses, the
  // record is gone, or a write fails (the user has been told); the form then stays open.
  bool save();
  // Closes what load opened; called by the destructor too.
  virtual void destroy();

  RecordBuffer& buffer() { return buffer_; }
  const RecordBuffer& buffer() const { return buffer_; }
  // The form's table, or nullptr before load and after destroy.
  OpenTable* table();
  DataEnv& env() { return env_; }
  // True after a successful save.
  bool saved() const { return saved_; }

 protected:
  // Extra writes to the locked current record after the buffer was written. False stops the
  // save (what was written so far stays; the form remains open).
  virtual bool addreplace() { return true; }

 private:
  bool find_record();

  DataEnv& env_;
  QString ali_;
  QString what_do_;
  RecordBuffer buffer_;
  std::unique_ptr<TableState> state_;
  bool loaded_ = false;
  bool saved_ = false;
};

}  // namespace ism
