/*
 * Hooks keyword search, the PDF library and the tree search into the application by storing
 * factories and handlers in the window registry; they run later with the AppHost they are given.
 * The tree search reaches either tree through a pair of functions, one listing node texts and one
 * selecting by position in that list, so the dialog needs no knowledge of its owner. Owner windows
 * are looked up by name at call time and must already be open. Modal runs are bracketed by
 * prev_close(false) and prev_close(true).
 */
#include "search/ui/SearchWindows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "documents/ui/IsmWindow.h"
#include "search/HeadKeywords.h"
#include "search/Keywords.h"
#include "search/TreeFind.h"
#include "search/ui/FindDet.h"
#include "search/ui/FindList.h"
#include "search/ui/PdfList.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {
namespace {

// find_det on the operative tree of the documents window.
FindTarget operative_target(IsmWindow* ism) {
  // Both functions share this vector: listing fills it and selecting reads it, so a position
  // refers to the most recent listing. With order {0, 4, 2}, position 1 selects node 4. Before the
  // first listing it is empty and every position is rejected.
  auto order = std::make_shared<std::vector<int>>();
  // The window pointer and this reference are captured without ownership, so the target must not
  // be used after the documents window is gone.
  auto& model = ism->operative().model();
  return {[ism, order, &model] {
            *order = addition_order(model.tree());
            QStringList texts;
            for (int n : *order) texts << model.tree().node(n).text;
            return texts;
          },
          [ism, order, &model](int position) {
            if (position < 0 || position >= static_cast<int>(order->size())) return;
            const QModelIndex index = model.index_of_node((*order)[static_cast<size_t>(position)]);
            ism->OleTreeUser()->setCurrentIndex(index);
            ism->OleTreeUser()->scrollTo(index);
            ism->operative().click((*order)[static_cast<size_t>(position)]);
          }};
}

// The dialog on the tree of its owner, or nullptr (after saying why) when the owner is closed.
FindDet* make_find_det(AppHost& app, const QString& owner) {
  // Case and surrounding blanks are ignored; any other owner, an empty one included, means the
  // documents window.
  if (owner.trimmed().toUpper() == QLatin1String("PDFLIST")) {
    auto* w = qobject_cast<PdfList*>(app.form(QStringLiteral("PdfList")));
    if (!w) return nullptr;
    auto* d = new FindDet({[w] { return w->find_texts(); }, [w](int p) { w->find_select(p); }},
                          app.dialog_parent());
    d->move(w->mapToGlobal(QPoint(10, 10)));
    return d;
  }
  auto* ism = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")));
  if (!ism) {
    app.prompter().message(QString::fromUtf8(kCallDocuments), Icon::Stop);
    return nullptr;
  }
  auto* d = new FindDet(operative_target(ism), app.dialog_parent());
  const QPoint corner = ism->mapToGlobal(QPoint(0, 300));
  const int width = d->sizeHint().width();
  // Goes left of the window when there is room, otherwise right of it: for a dialog 300 wide, a
  // corner at x = 500 gives 200, while one at x = 100 gives 100 plus the window's width.
  d->move(corner.x() >= width ? corner.x() - width : corner.x() + ism->width(), corner.y());
  return d;
}

void find_det(AppHost& app, const QString& owner) {
  // The dialog has a parent but is deleted here on return; a destroyed QObject leaves its parent's
  // child list, so it is not deleted twice.
  std::unique_ptr<FindDet> dialog(make_find_det(app, owner));
  if (!dialog) return;
  app.prev_close(false);
  dialog->exec();
  app.prev_close(true);
}

// ed_seek: the search words of the manual shown in the documents window.
void ed_seek(AppHost& app) {
  auto* ism = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")));
  if (!ism || ism->mkod_prj().isEmpty()) {
    app.prompter().message(QString::fromUtf8(kCallDocuments), Icon::Stop);
    return;
  }
  Workspace ws;
  Pause pause;
  // Built from the two locals above and used again for the write after the dialog, so all three
  // stay in scope to the end.
  DataEnv env{app.globals(), ws, app.prompter(), app.clock(), pause, nullptr};
  auto words = read_lexseek(env, ism->mkod_prj());
  if (!words) {
    app.prompter().message(QString::fromStdString(words.error().message), Icon::Stop);
    return;
  }
  QDialog dialog(app.dialog_parent());
  dialog.setObjectName(QStringLiteral("ed_seek"));
  dialog.setWindowTitle(QStringLiteral("Ключевые слова для поиска"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QPlainTextEdit(*words, &dialog);
  layout->addWidget(text);
  auto* row = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("SAVE"), &dialog);
  auto* cancel = new QPushButton(QStringLiteral("CANCEL"), &dialog);
  row->addStretch();
  row->addWidget(save);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  app.prev_close(false);
  const bool saved = dialog.exec() == QDialog::Accepted;
  app.prev_close(true);
  if (!saved) return;
  // The edit field is a child of the dialog on the stack, so its text can still be read after
  // exec() has returned.
  const xbase::Status st = write_lexseek(env, ism->mkod_prj(), text->toPlainText());
  if (!st.ok()) app.prompter().message(QString::fromStdString(st.error().message), Icon::Stop);
}

}  // namespace

void register_search_windows(WindowRegistry& r, std::function<void(AppHost&)> save_settings) {
  r.add_window(QStringLiteral("findList"), [](AppHost& app, const QString& mode) -> QWidget* {
    return new FindList(app, mode);
  });
  r.add_window(QStringLiteral("PdfList"),
               [save_settings](AppHost& app, const QString& mode) -> QWidget* {
                 std::function<void()> save;
                 // An empty callback is passed on as empty. Wrapping it regardless would give a
                 // function that tests as set but throws when called.
                 if (save_settings) save = [save_settings, &app] { save_settings(app); };
                 return new PdfList(app, mode, save);
               });
  r.add_command(QStringLiteral("find_det"),
                [](AppHost& app, const QStringList& args) { find_det(app, args.value(0)); });
  // The same as a window of the application object, for the documents window's find button.
  r.add_window(QStringLiteral("find_det"), [](AppHost& app, const QString& mode) -> QWidget* {
    FindDet* d = make_find_det(app, mode);
    // Nothing here waits for the dialog, so it frees itself once finished; deleteLater defers that
    // until its own signal handling is over.
    if (d) QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
    return d;
  });
  r.add_command(QStringLiteral("ed_seek"), [](AppHost& app, const QStringList&) { ed_seek(app); });
}

}  // namespace ism
