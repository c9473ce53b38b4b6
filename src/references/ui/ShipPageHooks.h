// What the department page needs from the running documents window when it rebuilds a
// department's folders: its technical-report view is switched off, and an operative documents
// table open in it (or in the reference window itself) means the rebuild is skipped.
#pragma once

#include <functional>

namespace ism {

class IsmWindow;
class ShipEditPage;
class Workspace;

// documents: the open documents window (oFormIsm), or nullptr. own: the reference window's
// workspace. Both must outlive the page.
void hook_documents_window(ShipEditPage& page, Workspace& own,
                           std::function<IsmWindow*()> documents);

}  // namespace ism
