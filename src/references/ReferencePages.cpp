/*
 * Works as a small state machine for the window's pages, with c_ as its whole visible state.
 * show() checks the request against the permissions and the edit in progress, then builds a
 * complete new set of controls and replaces the old one, so a refused request changes nothing. An
 * edit starts with show(), has its OK button steered by set_check() and must be left through
 * end_edit().
 */
#include "references/ReferencePages.h"

namespace ism {

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

QString ref_page_caption(RefPage page) {
  switch (page) {
    case RefPage::List:
      return s("СПИСОК");
    case RefPage::Edit:
      return s("ИЗМЕНИТЬ");
    case RefPage::Add:
      return s("ДОБАВИТЬ");
    case RefPage::Delete:
      return s("УДАЛИТЬ");
  }
  return {};
}

ReferencePages::ReferencePages(bool doedit, bool doadd, bool dodel, bool only_show, bool doselect)
    : doedit_(doedit), doadd_(doadd), dodel_(dodel), only_show_(only_show), doselect_(doselect) {
  // List is permitted whatever the flags say, so this call cannot be refused and fills the
  // captions and pictures.
  show(RefPage::List);
}

bool ReferencePages::allowed(RefPage page) const {
  switch (page) {
    case RefPage::List:
      return true;
    case RefPage::Edit:
      return doedit_;
    case RefPage::Add:
      return doadd_;
    case RefPage::Delete:
      return dodel_;
  }
  return false;
}

void ReferencePages::set_doselect(bool on) {
  doselect_ = on;
  // Only the List page ties Cancel to doselect_; other pages keep Cancel enabled and pick the flag
  // up on the return to List.
  if (c_.page == RefPage::List) c_.cancel_enabled = !doselect_;
}

bool ReferencePages::show(RefPage page) {
  if (!allowed(page)) return false;
  if (editing() && page != c_.page) return false;
  // Asking again for the page being edited succeeds without rebuilding the controls, which would
  // throw away the OK state set by set_check().
  if (editing() && page == c_.page) return true;
  RefPageControls c;
  c.page = page;
  switch (page) {
    case RefPage::List:
      c.page_enabled = {true, doedit_, doadd_, dodel_};
      c.list_mode = true;
      c.ok_caption = s("&ДА");
      c.ok_enabled = !only_show_;
      c.cancel_enabled = !doselect_;
      c.ok_picture = s("OK_but.bmp");
      c.cancel_picture = s("CANC_but.bmp");
      break;
    case RefPage::Edit:
      c.page_enabled = {false, true, false, false};
      c.list_mode = false;
      c.ok_caption = s("&СОХРАНИТЬ");
      c.ok_enabled = true;
      c.cancel_enabled = true;
      c.ok_picture = s("save_but.bmp");
      c.cancel_picture = s("svnt_but.bmp");
      break;
    case RefPage::Add:
      c.page_enabled = {false, false, true, false};
      c.list_mode = false;
      c.ok_caption = s("&СОХРАНИТЬ");
      c.ok_enabled = false;  // until the edit page's check allows saving
      c.cancel_enabled = true;
      c.ok_picture = s("save_but.bmp");
      c.cancel_picture = s("svnt_but.bmp");
      break;
    case RefPage::Delete:
      // Nothing is being edited on this page, so the user may still move to any permitted page.
      c.page_enabled = {true, doedit_, doadd_, true};
      c.list_mode = true;
      c.ok_caption = s("&УДАЛИТЬ");
      c.ok_enabled = true;
      c.cancel_enabled = true;
      c.ok_picture = s("DEL_but.bmp");
      c.cancel_picture = s("DLNT_but.bmp");
      break;
  }
  c_ = c;
  return true;
}

void ReferencePages::set_check(bool may_save) {
  // Outside an edit the answer is ignored, so it cannot enable the List page's OK while browsing.
  if (editing()) c_.ok_enabled = may_save;
}

void ReferencePages::end_edit() {
  c_.page = RefPage::List;  // leave edit mode so that show() accepts the List page
  show(RefPage::List);
}

}  // namespace ism
