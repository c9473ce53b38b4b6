#include "references/ui/ShipPageHooks.h"

#include "data/Workspace.h"
#include "documents/ui/IsmWindow.h"
#include "references/ShipEditPage.h"

namespace ism {

void hook_documents_window(ShipEditPage& page, Workspace& own,
                           std::function<IsmWindow*()> documents) {
  page.tech_report_off = [documents] {
    IsmWindow* w = documents ? documents() : nullptr;
    if (w && w->operative().viewer_on()) w->operative().set_viewer(false);
  };
  page.userdocs_open = [documents, &own] {
    const QString userdocs = QStringLiteral("USERDOCS");
    if (own.used(userdocs)) return true;
    IsmWindow* w = documents ? documents() : nullptr;
    return w && w->env().ws.used(userdocs);
  };
}

}  // namespace ism
