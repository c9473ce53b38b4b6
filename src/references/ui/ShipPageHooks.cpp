/*
 * Gives the department page two callbacks that ask for the documents window afresh on each call,
 * so one opened or closed later is noticed. Without such a window, only the page's own workspace
 * counts.
 */
#include "references/ui/ShipPageHooks.h"

#include "data/Workspace.h"
#include "references/ShipEditPage.h"

namespace ism {

void hook_documents_window(ShipEditPage& page, Workspace& own,
                           std::function<ShipPageDocuments*()> documents) {
  page.tech_report_off = [documents] {
    ShipPageDocuments* w = documents ? documents() : nullptr;
    if (w && w->ship_page_viewer_on()) w->ship_page_viewer_off();
  };
  page.userdocs_open = [documents, &own] {
    const QString userdocs = QStringLiteral("USERDOCS");
    if (own.used(userdocs)) return true;
    ShipPageDocuments* w = documents ? documents() : nullptr;
    return w && w->ship_page_table_used(userdocs);
  };
}

}  // namespace ism
