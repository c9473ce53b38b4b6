#include "documents/ui/DocumentsWindows.h"

#include "app/ui/Application.h"
#include "app/ui/WindowRegistry.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"

namespace ism {

void register_documents_windows(WindowRegistry& registry) {
  registry.add_window(QStringLiteral("ism"), [](Application& app, const QString&) -> QWidget* {
    auto* w = new IsmWindow(std::make_unique<ApplicationIsmHost>(app));
    const auto& extra = app.options().extra;
    bool ok = false;
    const int base = extra.value(QStringLiteral("base")).toInt(&ok);
    if (ok && base != 1) w->choose_base(base);
    const int section = extra.value(QStringLiteral("section")).toInt(&ok);
    if (ok && section != w->current_section()) w->choose_section(section);
    return w;
  });
}

}  // namespace ism
