// The four pages of the reference window and its two buttons: which pages may be chosen, what
// OK reads and shows, which buttons are enabled, list mode or edit mode. Only one edit can be
// in progress: while the Edit or Add page is shown the other pages are disabled, and saving or
// dropping always returns to the List page.
#pragma once

#include <QString>
#include <array>

namespace ism {

enum class RefPage { List = 0, Edit = 1, Add = 2, Delete = 3 };

// Captions of the pages and buttons ("&" marks the Alt hotkey, the first letter).
QString ref_page_caption(RefPage page);
inline constexpr const char* kCancelCaption = "&ОТМЕНИТЬ";

// What the window shows after a page change; the widgets copy it.
struct RefPageControls {
  std::array<bool, 4> page_enabled{true, true, true, true};
  RefPage page = RefPage::List;
  bool list_mode = true;  // grid and search box shown; otherwise the edit page
  QString ok_caption;
  bool ok_enabled = true;
  bool cancel_enabled = true;
  QString ok_picture;
  QString cancel_picture;
};

class ReferencePages {
 public:
  ReferencePages(bool doedit, bool doadd, bool dodel, bool only_show, bool doselect);

  // Shows a page. Edit and Add are refused (false, nothing changes) while an edit is in
  // progress, or when the configuration does not allow them; so are other pages while editing.
  bool show(RefPage page);
  // Edit or Add: the edit page's check answered; OK follows it.
  void set_check(bool may_save);
  // Saving or dropping an edit ended it: back to the List page.
  void end_edit();

  const RefPageControls& controls() const { return c_; }
  RefPage page() const { return c_.page; }
  bool editing() const { return c_.page == RefPage::Edit || c_.page == RefPage::Add; }
  bool allowed(RefPage page) const;
  bool only_show() const { return only_show_; }
  bool doselect() const { return doselect_; }
  void set_doselect(bool on);

 private:
  bool doedit_, doadd_, dodel_, only_show_, doselect_;
  RefPageControls c_;
};

}  // namespace ism
