// Every window and command of the program, by the name DoSinglForm, the menu table, the toolbar
// and `ism --open` use. Each subsystem adds its own here.
#include <QTabWidget>
#include <QTimer>

#include "app/LoginPassword.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/AdminDialog.h"
#include "app/ui/AdminWindows.h"
#include "app/ui/Application.h"
#include "app/ui/ExchangeWindows.h"
#include "app/ui/JourWindow.h"
#include "app/ui/MainWindow.h"
#include "app/ui/PasswordDialog.h"
#include "documents/ui/DocumentsWindows.h"
#include "quality/ui/QualityWindows.h"
#include "references/ui/ReferenceWindows.h"
#include "reports/IsmremReport.h"
#include "reports/ui/ReportPreview.h"
#include "search/ui/SearchWindows.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/WindowRegistry.h"

namespace ism {

namespace {

void register_frame(WindowRegistry& r) {
  // The settings form from the menu ("GET"): the "ADMIN" module password first.
  // `--open admin:GENERAL` opens it on that page.
  r.add_window(QStringLiteral("admin"), [](Application& app, const QString& page) -> QWidget* {
    if (app.passw(app.globals().SPR_p_adm)) return nullptr;
    auto* form = new AdminDialog(app, QStringLiteral("GET"), app.main_window());
    QTabWidget* pages = form->pages();
    for (int i = 0; i < pages->count(); ++i)
      if (pages->tabText(i).compare(page, Qt::CaseInsensitive) == 0) pages->setCurrentIndex(i);
    return form;
  });
  r.add_window(QStringLiteral("About"), [](Application& app, const QString&) -> QWidget* {
    return new AboutDialog(app.main_window());
  });
  // The password dialogs as windows of their own, to look at them (`ism --open passw:2`);
  // guarded operations call Application::passw and passwu.
  r.add_window(QStringLiteral("passw"), [](Application& app, const QString& mode) -> QWidget* {
    const int guard = mode.isEmpty() ? 2 : mode.toInt();
    const HashedPassword* password = passw_password(app.globals(), guard);
    return new PasswordDialog(
        passw_caption(guard), QString::fromUtf8(kPasswWrongCaption),
        [password](const QString& typed) { return !password || password->verify(typed); },
        app.main_window());
  });
  r.add_window(QStringLiteral("passwu"), [](Application& app, const QString& mode) -> QWidget* {
    auto* d = new PasswordDialog(
        passwu_caption(mode.isEmpty() ? app.globals().user_name : mode),
        QString::fromUtf8(kPasswuWrongCaption), [](const QString&) { return false; },
        app.main_window());
    d->setObjectName(QStringLiteral("passwu"));
    return d;
  });

  // The user action journal (the toolbar's journal button); "jour:VIEW" opens it with the
  // preview of its report.
  r.add_window(QStringLiteral("jour"), [](Application& app, const QString& mode) -> QWidget* {
    auto* w = new JourWindow(app, app.main_window());
    if (mode.trimmed().toUpper() == QLatin1String("VIEW"))
      QTimer::singleShot(0, w, [w] { w->print(QStringLiteral("VIEW")); });
    return w;
  });
  r.add_command(QStringLiteral("KORV_EXIT"),
                [](Application& app, const QStringList&) { app.KORV_EXIT(); });
  // The key-area factors report, previewed.
  r.add_command(QStringLiteral("PRINT_ISMREM"), [](Application& app, const QStringList&) {
    const ReportWriter writer = program_report_writer();
    Workspace ws;
    Pause pause;
    DataEnv env{app.globals(), ws, app.prompter(), app.clock(), pause};
    auto doc = ismrem_report(writer, env);
    ws.close_all();
    if (!doc.ok()) {
      // The opener has already told the user why the table could not be opened.
      if (doc.error().kind != xbase::ErrorKind::InUse)
        app.prompter().message(QString::fromStdString(doc.error().message), Icon::Stop);
      return;
    }
    app.prev_close(false);
    preview_report(writer, doc.value(), 0, 0, app.dialog_parent());
    app.prev_close(true);
  });
  r.add_command(QStringLiteral("helpcall"),
                [](Application& app, const QStringList&) { app.helpcall(); });
}

}  // namespace

void register_windows(WindowRegistry& registry) {
  register_frame(registry);
  register_references(registry);
  register_documents_windows(registry);
  register_search_windows(registry, [](AppHost& host) {
    auto& app = static_cast<Application&>(host);
    (void)write_settings_file(settings_file_path(app.globals(), app.installation_root()),
                              app.globals());
  });
  register_exchange_windows(registry);
  register_quality_windows(registry);
  register_admin_windows(registry);
}

}  // namespace ism
