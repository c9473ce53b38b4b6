/*
 * Registers factories that the application calls with a mode when one of these windows is asked
 * for. A factory checks access first and returns either a new window or null, and on null
 * DoSinglForm opens nothing.
 */
#include "app/ui/AdminWindows.h"

#include "app/ui/Application.h"
#include "app/ui/ManualsWindow.h"
#include "app/ui/ReindexWindow.h"
#include "app/ui/TreeRepairWindow.h"
#include "app/ui/YearArchiveWindow.h"
#include "archive/Archiver.h"
#include "settings/WindowRegistry.h"

namespace ism {

void register_admin_windows(WindowRegistry& r) {
  r.add_window(QStringLiteral("b_r"), [](Application& app, const QString&) -> QWidget* {
    // passw returns true when access is refused, so true means no window here.
    if (app.passw(app.globals().SPR_p_adm)) return nullptr;
    return new ReindexWindow(app, app.dialog_parent());
  });
  r.add_window(QStringLiteral("tr_repair"), [](Application& app, const QString&) -> QWidget* {
    if (app.passw(app.globals().SPR_p_adm)) return nullptr;
    return new TreeRepairWindow(app, app.dialog_parent());
  });
  r.add_window(QStringLiteral("exp_docs"), [](Application& app, const QString& mode) -> QWidget* {
    if (app.passw(app.globals().SPR_p_adm)) return nullptr;
    return new ManualsWindow(app, mode.trimmed().toUpper() == QLatin1String("IMPORT"),
                             app.dialog_parent());
  });
  r.add_window(QStringLiteral("to_arch"), [](Application& app, const QString& mode) -> QWidget* {
    if (app.isShip()) {
      // The archiver is checked before the window exists, so on board the user gets the message
      // instead of a window.
      if (archiver_missing(app.globals().SPR_rar)) {
        app.prompter().message(QStringLiteral("WinRar.exe is Required, Check Options in Admin "
                                              "Module, Please ... "),
                               Icon::Stop);
        return nullptr;
      }
    } else if (app.passw(app.globals().SPR_p_adm)) {
      return nullptr;
    }
    // Spaces and letter case are ignored, so " backup " selects Backup; any other mode, an empty
    // one included, selects Arch.
    const YearArchiveMode m = mode.trimmed().toUpper() == QLatin1String("BACKUP")
                                  ? YearArchiveMode::Backup
                                  : YearArchiveMode::Arch;
    return new YearArchiveWindow(app, m, app.dialog_parent());
  });
}

}  // namespace ism
