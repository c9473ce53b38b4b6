#include "quality/ui/QualityWindows.h"

#include <QRadioButton>
#include <QTimer>

#include "quality/ui/AnalysWindow.h"
#include "quality/ui/EdConf.h"
#include "quality/ui/EdOffic.h"
#include "quality/ui/NonConfWindow.h"
#include "references/ui/RefCall.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {

void register_quality_windows(WindowRegistry& registry) {
  // Mode "M" opens on the crew list, "ENG" (or "M ENG") in English.
  registry.add_window(QStringLiteral("non_conf"),
                      [](AppHost& app, const QString& mode) -> QWidget* {
                        auto* w = new NonConfWindow(app);
                        const QStringList words = mode.toUpper().split(u' ', Qt::SkipEmptyParts);
                        if (words.contains(QLatin1String("M"))) w->set_mode(RegisterMode::Crew);
                        if (words.contains(QLatin1String("ENG"))) w->set_english(true);
                        return w;
                      });
  // The two editors on their own, adding an entry to the register of the documents window's
  // vessel and year (for pictures of them: `ism --open ism --open ed_conf`).
  registry.add_command(QStringLiteral("ed_conf"), [](AppHost& app, const QStringList&) {
    Workspace ws;
    Pause pause;
    DataEnv env{app.globals(), ws, app.prompter(), app.clock(), pause, nullptr};
    run_ed_conf(env, app, {}, app.dialog_parent());
  });
  registry.add_command(QStringLiteral("ed_offic"), [](AppHost& app, const QStringList&) {
    Workspace ws;
    Pause pause;
    DataEnv env{app.globals(), ws, app.prompter(), app.clock(), pause, nullptr};
    run_ed_offic(env, app, {}, app.dialog_parent());
  });
  // Mode "CHECKL" or "AREAS" opens on that page ("ФАКТ", "ОЦЕНКА"), otherwise on "ПЛАН";
  // "CHARTS" chooses the charts and "START" starts at once (`--open "analys:AREAS CHARTS START"`).
  registry.add_window(QStringLiteral("analys"), [](AppHost& app, const QString& mode) -> QWidget* {
    auto* w = new AnalysWindow(app);
    const QStringList words = mode.toUpper().split(u' ', Qt::SkipEmptyParts);
    if (words.contains(QLatin1String("CHECKL"))) w->set_page(1);
    if (words.contains(QLatin1String("AREAS"))) w->set_page(2);
    if (words.contains(QLatin1String("CHARTS"))) w->charts_choice()->setChecked(true);
    // --vessel NAME on the command line preselects the vessel in the office.
    const QString vessel = app.start_options().value(QStringLiteral("vessel")).trimmed();
    if (!vessel.isEmpty() && !app.isShip()) {
      w->vessel()->ref_name()->setText(vessel);
      w->vessel()->storclas(QStringLiteral("CHECK"));
    }
    if (words.contains(QLatin1String("START"))) QTimer::singleShot(0, w, [w] { w->start(); });
    return w;
  });
}

}  // namespace ism
