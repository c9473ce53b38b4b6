/*
 * Registers the reference windows under their names in two forms. A command builds its window on
 * the spot, runs it modally and returns when it closes; a window entry builds the window and hands
 * the pointer back to the caller. Arguments arrive as text and are converted here.
 */
#include "references/ui/ReferenceWindows.h"

#include "references/ui/RefList.h"
#include "references/ui/ViewKls.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {

namespace {

// Blanks around the text and its case do not matter, so " .t. " is true; other text, and a missing
// argument, is false.
bool truthy(const QString& text) {
  const QString t = text.trimmed().toUpper();
  return t == QLatin1String("T") || t == QLatin1String(".T.") || t == QLatin1String("TRUE") ||
         t == QLatin1String("1") || t == QLatin1String("Y") || t == QLatin1String("YES");
}

}  // namespace

void register_references(WindowRegistry& r) {
  r.add_command(QStringLiteral("view_kls"), [](AppHost& app, const QStringList& args) {
    // The defaults 50 and 150 apply to a missing argument; one that is present but not a number
    // becomes 0.
    ViewKls::choose(app.globals(), app.prompter(), app.clock(), args.value(0),
                    args.value(1, QStringLiteral("50")).toInt(),
                    args.value(2, QStringLiteral("150")).toInt(), args.value(3),
                    truthy(args.value(4)), app.dialog_parent(), &app);
  });
  // For `ism --open view_kls:CODE`: the window opens without waiting for it.
  r.add_window(QStringLiteral("view_kls"), [](AppHost& app, const QString& mode) -> QWidget* {
    const QString code = mode.isEmpty() ? QStringLiteral("V_NJUR<SHOW>") : mode;
    // The host argument is nullptr, so this window leaves prev_close alone.
    auto* w = new ViewKls(app.globals(), app.prompter(), app.clock(), code, 50, 150, QString(),
                          false, nullptr, app.dialog_parent());
    if (!w->opened()) {
      // The caller gets nullptr and could not free the window, so it is deleted here.
      delete w;
      return nullptr;
    }
    QObject::connect(w, &QDialog::finished, w, &QObject::deleteLater);
    return w;
  });
  r.add_command(QStringLiteral("ref_list"), [](AppHost& app, const QStringList&) {
    RefList list(app.globals(), app.prompter(), app.clock(), &app, app.dialog_parent());
    app.prev_close(false);
    list.exec();
    app.prev_close(true);
  });
  r.add_window(QStringLiteral("ref_list"), [](AppHost& app, const QString&) -> QWidget* {
    return new RefList(app.globals(), app.prompter(), app.clock(), &app, app.dialog_parent());
  });
}

}  // namespace ism
