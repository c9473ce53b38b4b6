#include "documents/ui/DocumentsWindows.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/PagesWindow.h"
#include "documents/ui/TechrepWindow.h"
#include "references/ui/RefCall.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {

namespace {

// The first-page print control Print_com2 above the operative document viewer: print and
// preview of the first page of the document it shows.
void add_first_page_print(QWidget& viewer, IsmWindow& ism) {
  auto* column = qobject_cast<QVBoxLayout*>(viewer.layout());
  if (!column) return;
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* name;
    const char* tooltip;
    const char* action;
    QStyle::StandardPixmap icon;
  } kButtons[] = {
      {"ComPrint", "Печать Первой Страницы", "PRINT", QStyle::SP_DialogSaveButton},
      {"comPreview", "Просмотр  Первой Страницы", "VIEW", QStyle::SP_FileDialogContentsView},
  };
  for (const auto& b : kButtons) {
    auto* button = new QToolButton(&viewer);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setToolTip(QString::fromUtf8(b.tooltip));
    button->setIcon(viewer.style()->standardIcon(b.icon));
    button->setAutoRaise(true);
    const QString action = QString::fromLatin1(b.action);
    QObject::connect(button, &QToolButton::clicked, &ism,
                     [&ism, action] { ism.print_first_page(action); });
    row->addWidget(button);
  }
  row->addStretch();
  column->insertLayout(0, row);
}

}  // namespace

void register_documents_windows(WindowRegistry& registry) {
  registry.add_window(QStringLiteral("ism"), [](AppHost& app, const QString& mode) -> QWidget* {
    auto* w = new IsmWindow(std::make_unique<ApplicationIsmHost>(app));
    // The start options, and over them what a mode "base=2;section=3;vessel=...;year=..." says
    // (the window of the last session coming back as it was).
    QMap<QString, QString> extra = app.start_options();
    for (const QString& pair : mode.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      if (eq > 0) extra.insert(pair.left(eq).trimmed().toLower(), pair.mid(eq + 1));
    }
    bool ok = false;
    const int base = extra.value(QStringLiteral("base")).toInt(&ok);
    if (ok && base != 1) w->choose_base(base);
    const int section = extra.value(QStringLiteral("section")).toInt(&ok);
    if (ok && section != w->current_section()) w->choose_section(section);
    // --vessel NAME --year YYYY: the operative side of that vessel and year (on board the
    // vessel is the installation's own).
    const QString vessel = extra.value(QStringLiteral("vessel")).trimmed();
    if (!vessel.isEmpty() && !w->operative().vessel_fixed()) {
      w->Ref_callTYP()->ref_name()->setText(vessel);
      w->operative_binding().storclas(QStringLiteral("CHECK"));
    }
    const int year = extra.value(QStringLiteral("year")).toInt(&ok);
    if (ok && year > 0) w->operative_binding().set_year(year);
    // --select KEY: that template element; --select-doc KEY: that operative document.
    const QString select = extra.value(QStringLiteral("select")).trimmed();
    if (!select.isEmpty()) w->select_template_key(select);
    const QString select_doc = extra.value(QStringLiteral("select-doc")).trimmed();
    if (!select_doc.isEmpty()) w->operative().refresh_oleuser(select_doc);
    // --mark K,K,...: those documents marked for moving (as with "+" on each), for pictures.
    const QStringList marks = extra.value(QStringLiteral("mark")).split(u',', Qt::SkipEmptyParts);
    for (const QString& k : marks) {
      QString key = k.trimmed();
      if (!key.endsWith(u'_')) key += u'_';
      const int node = w->operative().model().tree().find(key);
      if (node < 0) continue;
      w->operative().click(node);
      w->operative().plus_key();
    }
    return w;
  });

  // The menu items of "Оперативная информация" that act on the open documents window.
  auto on_window = [&registry](const char* name,
                               std::function<void(IsmWindow&, const QStringList&)> run) {
    registry.add_command(QString::fromLatin1(name), [run](AppHost& app, const QStringList& args) {
      if (auto* w = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")))) run(*w, args);
    });
  };
  on_window("oFormIsm.commandMain1.ComGenWord",
            [](IsmWindow& w, const QStringList&) { w.new_from_template(); });
  on_window("oFormIsm.commandMain1.ComGenBmp",
            [](IsmWindow& w, const QStringList&) { w.new_from_file(false); });
  on_window("oFormIsm.commandMain1.ComDel",
            [](IsmWindow& w, const QStringList&) { w.delete_document(); });
  on_window("oFormIsm.doc_fold",
            [](IsmWindow& w, const QStringList& args) { w.doc_fold(args.value(0)); });
  // "Найти Документ(Папку)": the search on the tree of operative documents.
  registry.add_command(
      QStringLiteral("oFormIsm.commandMain1.ComSend"), [](AppHost& app, const QStringList&) {
        if (app.form(QStringLiteral("ism")))
          app.DoSinglForm(QStringLiteral("find_det"), false, QStringLiteral("ISM"));
      });
  on_window("oFormIsm.commandMain1.ComEdit",
            [](IsmWindow& w, const QStringList&) { w.edit_document(); });
  on_window("oFormIsm.comGrTree.ComNew",
            [](IsmWindow& w, const QStringList&) { w.edit_element(ElementMode::Add); });
  on_window("oFormIsm.comGrTree.ComNewFold",
            [](IsmWindow& w, const QStringList&) { w.edit_element(ElementMode::AddNew); });
  on_window("oFormIsm.comGrTree.ComEdit",
            [](IsmWindow& w, const QStringList&) { w.edit_element(ElementMode::Edit); });
  on_window("oFormIsm.comGrTree.ComDel",
            [](IsmWindow& w, const QStringList&) { w.delete_element(); });
  on_window("oFormIsm.rep_template",
            [](IsmWindow& w, const QStringList& args) { w.rep_template(args.value(0)); });
  on_window("ed_head", [](IsmWindow& w, const QStringList&) { w.ed_head(); });
  on_window("move_doc", [](IsmWindow& w, const QStringList&) { w.move_doc(); });
  on_window("oFormIsm.rename_doc", [](IsmWindow& w, const QStringList&) { w.rename_doc(); });
  on_window("oFormIsm.del_income", [](IsmWindow& w, const QStringList&) { w.del_income(); });
  // "Печать Списка Шаблонов".
  on_window("oFormIsm.print_tree", [](IsmWindow& w, const QStringList&) { w.print_tree(); });
  // The journal button ComPrintMsg, by name for scripted starts.
  on_window("oFormIsm.ComPrintMsg", [](IsmWindow& w, const QStringList&) { w.print_messages(); });
  // "Печать Всего Документа" and the operative document viewer's first-page print (VIEW/PRINT).
  on_window("oFormPages.print_com2.do_rep",
            [](IsmWindow& w, const QStringList&) { w.print_pages(); });
  on_window("oFormIsm.Print_com2.do_rep", [](IsmWindow& w, const QStringList& args) {
    w.print_first_page(args.value(0, QStringLiteral("VIEW")));
  });
  // The viewers beside the documents window; without it they have nothing to show.
  registry.add_window(QStringLiteral("pages"), [](AppHost& app, const QString&) -> QWidget* {
    auto* ism = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")));
    if (!ism) return nullptr;
    auto* w = new PagesWindow(app.globals(), app.prompter(), ism);
    // Its print button prints every page of the element, as the menu's "Печать Всего Документа".
    if (auto* print = w->findChild<QToolButton*>(QStringLiteral("print_com2"))) {
      print->setEnabled(true);
      print->setToolTip(QStringLiteral("Печать Всего Документа"));
      QObject::connect(print, &QToolButton::clicked, ism, [ism] { ism->print_pages(); });
    }
    if (!ism->Check1()->isChecked()) {
      const QSignalBlocker block(ism->Check1());
      ism->Check1()->setChecked(true);
    }
    return w;
  });
  registry.add_window(QStringLiteral("techrep"), [](AppHost& app, const QString&) -> QWidget* {
    auto* ism = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")));
    if (!ism) return nullptr;
    auto* w = new TechrepWindow(app.globals(), app.prompter(), ism);
    add_first_page_print(*w, *ism);
    // Once the viewer is registered and shows the selection, the commands that depend on what
    // it shows ("Edit SMF") take their state again, however it was opened.
    QTimer::singleShot(0, ism, [ism] { ism->operative().checkbutt_user(); });
    return w;
  });
}

}  // namespace ism
