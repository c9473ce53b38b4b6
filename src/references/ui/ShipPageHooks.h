// What the department page needs from the running documents window when it rebuilds a
// department's folders: its technical-report view is switched off, and an operative documents
// table open in it (or in the reference window itself) means the rebuild is skipped.
#pragma once

#include <QString>
#include <functional>

namespace ism {

class ShipEditPage;
class Workspace;

// The documents window as the department page sees it (the documents window, IsmWindow,
// implements it), so that the references do not include the documents above them.
class ShipPageDocuments {
 public:
  virtual ~ShipPageDocuments() = default;
  // The technical-report view of the operative side is on.
  virtual bool ship_page_viewer_on() = 0;
  // Switches the technical-report view off.
  virtual void ship_page_viewer_off() = 0;
  // The window's workspace holds table alias open.
  virtual bool ship_page_table_used(const QString& alias) = 0;
};

// documents: the open documents window (oFormIsm), or nullptr. own: the reference window's
// workspace. Both must outlive the page.
void hook_documents_window(ShipEditPage& page, Workspace& own,
                           std::function<ShipPageDocuments*()> documents);

}  // namespace ism
