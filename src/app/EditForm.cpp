/*
 * Edits one table record through a buffer. load opens the table, or uses one already open, and
 * fills the buffer; save puts the buffer into an appended or newly found record; destroy drops the
 * TableState that load made. The table is looked up by alias on each use, so no pointer to it is
 * kept between calls.
 */
#include "app/EditForm.h"

#include "data/Counters.h"
#include "data/OpenTable.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace ism {

namespace {

// Holds the record lock of a save; releasing it writes the record.
class RecordLock {
 public:
  RecordLock(DataEnv& env, QString alias) : env_(env), alias_(std::move(alias)) {}
  ~RecordLock() { unlock(env_, alias_); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  DataEnv& env_;
  QString alias_;
};

// Makes a slot current for the length of a save and gives the previous one back.
class CurrentSlot {
 public:
  CurrentSlot(Workspace& ws, int slot) : ws_(ws), previous_(ws.current_slot()) { ws_.select(slot); }
  ~CurrentSlot() { ws_.select(previous_); }
  CurrentSlot(const CurrentSlot&) = delete;
  CurrentSlot& operator=(const CurrentSlot&) = delete;

 private:
  Workspace& ws_;
  int previous_;
};

}  // namespace

EditForm::EditForm(DataEnv& env, QString ali, QString what_do)
    : env_(env),
      ali_(ali.trimmed().toUpper()),
      what_do_(what_do.trimmed().toUpper()),
      buffer_(ali_) {}

// A virtual call here could not reach a derived class, whose part is already gone, so the base
// version is named outright.
EditForm::~EditForm() { EditForm::destroy(); }

OpenTable* EditForm::table() { return loaded_ ? env_.ws.find(ali_) : nullptr; }

bool EditForm::open() { return load() && init(); }

bool EditForm::load() {
  destroy();
  // Made before opn_basa runs, so that was_open tells whether the table was open beforehand.
  state_ = std::make_unique<TableState>(env_, ali_);
  if (!state_->was_open()) {
    OpenArgs args;
    args.alias = ali_;
    args.no_select = true;
    if (!Yes_no1.ali_year.isEmpty()) args.year_path = Yes_no1.ali_year;
    if (opn_basa(env_, Yes_no1.ali_bas, args).isEmpty()) {
      state_.reset();
      return false;
    }
  }
  // table() returns nullptr until this is set, so it comes before the lookup.
  loaded_ = true;
  OpenTable* t = table();
  if (!t) {
    destroy();
    return false;
  }
  if (adding()) {
    buffer_.fill_blank(t->table());
    return true;
  }
  if (!find_record()) {
    destroy();
    return false;
  }
  return buffer_.fill_from(t->table()).ok();
}

bool EditForm::find_record() {
  OpenTable* t = table();
  if (!t || !t->index() || !t->set_order(Yes_no1.ali_tag).ok()) return false;
  auto found = t->index()->seek(Yes_no1.ali_code.toStdString(), xbase::SeekMatch::Exact);
  return found.ok() && *found;
}

bool EditForm::save() {
  OpenTable* t = table();
  if (!t || !check_save()) return false;
  const auto slot = env_.ws.slot_of(ali_);
  if (!slot) return false;
  // Gives the previous slot back on every return below, including the early ones.
  CurrentSlot current(env_.ws, *slot);
  xbase::Table& table = t->table();

  if (adding()) {
    if (!add_rec(env_, 0, ali_)) return false;
  } else if (!find_record()) {
    env_.prompter.message(QStringLiteral("Record Not Found .."), Icon::Stop);
    return false;
  }

  bool ok = false;
  xbase::Status st;
  {
    // The lock lives in this inner block so that it is released before the message box below, and
    // the record is not held while the user reads.
    rec_lock(env_, 0, ali_);
    RecordLock lock(env_, ali_);
    st = buffer_.write_to(table);
    if (st.ok() && adding() && !Yes_no1.ali_add.isEmpty()) {
      // The code is drawn only after the buffer was written, so a failed write uses up no code and
      // the buffer cannot overwrite the field afterwards.
      const QByteArray code = new_name(env_, Yes_no1.ali_add);
      const int field = table.field_index(Yes_no1.ali_add_fld.toStdString());
      if (field < 0) {
        st = xbase::make_error(xbase::ErrorKind::NotFound,
                               "no field " + Yes_no1.ali_add_fld.toStdString());
      } else {
        // The raw bytes go in without text conversion; the buffer then takes the value as the
        // field reads.
        st = table.replace_bytes(field, std::string_view(code.constData(), code.size()));
        if (st.ok()) buffer_.set(Yes_no1.ali_add_fld, field_value(table, field));
      }
    }
    // A false from addreplace leaves st good: the save fails and no message is shown here.
    ok = st.ok() && addreplace();
    if (ok) {
      st = table.flush();
      ok = st.ok();
    }
    // A new record that could not be made whole is not left behind as an entry.
    if (!ok && adding()) {
      (void)table.set_deleted(true);
      (void)table.flush();
    }
  }
  if (!st.ok()) env_.prompter.message(QString::fromStdString(st.error().message), Icon::Stop);
  saved_ = saved_ || ok;
  return ok;
}

void EditForm::destroy() {
  loaded_ = false;
  state_.reset();
}

}  // namespace ism
