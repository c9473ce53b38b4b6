/*
 * Opens the exchange dialogs on a site built for one vessel. The registered window functions check
 * rights first where they need to, then call documents_exchange_site, and return nullptr when
 * either step refuses. The hooks handed to the site lead back to the documents window.
 */
#include "app/ui/ExchangeWindows.h"

#include <QPointer>

#include "documents/ui/IsmWindow.h"
#include "exchange/ui/ExpImpDialog.h"
#include "exchange/ui/ExportDialog.h"
#include "exchange/ui/MailDialog.h"
#include "exchange/ui/OutgoingDialog.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {

std::unique_ptr<ExchangeSite> documents_exchange_site(AppHost& app) {
  Globals& g = app.globals();
  // The hooks may outlive the documents window; the QPointer turns null when it is destroyed, and
  // they then do nothing.
  QPointer<IsmWindow> ism = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")));
  ExchangeHooks hooks;
  hooks.close_view = [ism] {
    if (ism && ism->operative().viewer_on()) ism->operative().set_viewer(false);
  };
  hooks.refresh_oleuser = [ism](const QString& key) {
    if (ism && ism->operative().has_branch()) ism->operative().refresh_oleuser(key);
  };
  // Tested before the window checks, so on board the site is made even with no documents window
  // open.
  if (app.isShip())
    return std::make_unique<ExchangeSite>(g, app.prompter(), app.clock(), g.SPR_city,
                                          QString::fromLatin1(kShipBranchDir), hooks);
  if (!ism) {
    app.prompter().message(QStringLiteral("Откройте список документов, пожалуйста ..."),
                           Icon::Stop);
    return nullptr;
  }
  if (ism->mbranch().trimmed().isEmpty()) {
    app.prompter().message(QStringLiteral("Выберите судно, пожалуйста ..."), Icon::Stop);
    return nullptr;
  }
  return std::make_unique<ExchangeSite>(g, app.prompter(), app.clock(), ism->mves(), ism->mbranch(),
                                        hooks);
}

void register_exchange_windows(WindowRegistry& r) {
  r.add_window(QStringLiteral("to_outgo"), [](AppHost& app, const QString&) -> QWidget* {
    auto site = documents_exchange_site(app);
    return site ? new OutgoingDialog(std::move(site), app.dialog_parent()) : nullptr;
  });
  r.add_window(QStringLiteral("exp_ship"), [](AppHost& app, const QString&) -> QWidget* {
    // passw returns true when the password is refused.
    if (app.passw(app.globals().SPR_p_adm)) return nullptr;
    auto site = documents_exchange_site(app);
    return site ? ExportDialog::open(std::move(site), app.dialog_parent()) : nullptr;
  });
  r.add_window(QStringLiteral("exp_imp"), [](AppHost& app, const QString& mode) -> QWidget* {
    // An empty mode means import, and case does not matter: "export" becomes "EXPORT". Export is
    // refused on board, and the password is asked only ashore.
    const QString operation = mode.isEmpty() ? QStringLiteral("IMPORT_INIT") : mode.toUpper();
    if (app.isShip() && operation == QLatin1String("EXPORT")) return nullptr;
    if (!app.isShip() && app.passw(app.globals().SPR_p_adm)) return nullptr;
    auto site = documents_exchange_site(app);
    return site ? new ExpImpDialog(std::move(site), operation, app.dialog_parent()) : nullptr;
  });
  r.add_window(QStringLiteral("mail"), [](AppHost& app, const QString&) -> QWidget* {
    return new MailDialog(
        app, [&app] { return documents_exchange_site(app); }, app.dialog_parent());
  });
}

}  // namespace ism
