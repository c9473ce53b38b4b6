// The library window on the demo installation's library: the tree, the viewer pane, the modes,
// adding, renaming and deleting through the window, and find in tree.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPdfDocument>
#include <QToolButton>
#include <QTreeView>

#include "search/LibraryPlaces.h"
#include "search/TreeFind.h"
#include "search/ui/PdfList.h"
#include "search/ui/SearchFixture.h"

namespace ism::test {
namespace {

class LibraryWindowTest : public SearchFixture {
 protected:
  PdfList* open(const char* mode) {
    return qobject_cast<PdfList*>(
        host->DoSinglForm(QStringLiteral("PdfList"), false, QString::fromLatin1(mode)));
  }
  QString key_of(PdfList* w, const QString& prefix) {
    for (const auto& n : w->model().tree().nodes())
      if (n.text.startsWith(prefix)) return n.key;
    return {};
  }
};

TEST_F(LibraryWindowTest, OpensTheInstallationsLibraryAndShowsTheChosenPdf) {
  PdfList* w = open("ADM");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->txtLibr()->text(), default_library_dir(g) + u'/');
  EXPECT_EQ(w->mkey_kod(), "1_");  // the first node, selected and expanded
  EXPECT_EQ(w->search_box()->text(), "ISM LIBRARY");
  EXPECT_FALSE(w->button("ComShow")->isEnabled());

  const QString drills = key_of(w, QStringLiteral("Руководство по учениям"));
  ASSERT_FALSE(drills.isEmpty());
  w->click_node(drills);
  EXPECT_EQ(w->search_box()->text(), QStringLiteral("Руководство по учениям и тренировкам"));
  EXPECT_TRUE(w->button("ComShow")->isEnabled());
  QElapsedTimer t;
  t.start();
  while (w->viewer_document()->status() != QPdfDocument::Status::Ready && t.elapsed() < 5000)
    QCoreApplication::processEvents();
  EXPECT_EQ(w->viewer_document()->status(), QPdfDocument::Status::Ready);
  EXPECT_GE(w->viewer_document()->pageCount(), 1);
  w->resize(1000, 640);
  w->show();
  for (t.restart(); t.elapsed() < 1500;) QCoreApplication::processEvents();  // pages render aside
  w->grab().save(QStringLiteral("/tmp/ism-search-library.png"));

  // Typing selects the first node, in the order of addition, that begins with the text.
  w->search_changed(QStringLiteral("инстр"));
  EXPECT_EQ(w->name_box(), QStringLiteral("Инструкция по бункеровке"));
}

TEST_F(LibraryWindowTest, LookUpModesHideTheCommands) {
  for (const char* mode : {"FIND", "FIND_AB"}) {
    PdfList* w = open(mode);
    ASSERT_TRUE(w);
    for (const char* b : {"ComNew", "ComEdit", "ComDel", "ComAddFolder"}) {
      EXPECT_FALSE(w->button(QString::fromLatin1(b))->isEnabled()) << mode << b;
      EXPECT_TRUE(w->button(QString::fromLatin1(b))->isHidden()) << mode << b;
    }
    EXPECT_EQ(
        w->windowTitle(),
        QString::fromUtf8(std::string_view(mode) == "FIND_AB" ? "Аварийная Папка" : "Библиотека"));
    host->releaseMasFrm({QStringLiteral("PdfList")});
  }
}

TEST_F(LibraryWindowTest, AddRenameDeleteAndAnotherLibraryIsRemembered) {
  PdfList* w = open("ADM");
  ASSERT_TRUE(w);
  const QString drills = key_of(w, QStringLiteral("Руководство по учениям"));
  w->click_node(drills);
  // A document added while a document is selected goes into that document's folder.
  const QString pdf = dir_.path() + QStringLiteral("/extra.pdf");
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n%%EOF\n");
  }
  const QString folder = w->library().row(drills)->parent;
  w->save(QStringLiteral("ADD_DOC"), QStringLiteral("Дополнение"), pdf);
  ASSERT_EQ(w->name_box(), QStringLiteral("Дополнение"));
  EXPECT_EQ(w->library().row(w->mkey_kod())->parent, folder);
  w->save(QStringLiteral("EDIT"), QStringLiteral("Дополнение 2"), {});
  EXPECT_EQ(w->name_box(), QStringLiteral("Дополнение 2"));

  const QString added = w->mkey_kod();
  prompter.answer(Button::Yes);
  w->delete_selected();
  EXPECT_EQ(prompter.dialogs().last(), QStringLiteral("Do You Want to Delete Дополнение 2 ?"));
  EXPECT_FALSE(w->library().row(added));

  // A folder that still holds documents is refused.
  prompter.answer(Button::Yes);
  w->click_node(folder);
  w->delete_selected();
  EXPECT_EQ(prompter.dialogs().last(), QString::fromUtf8(kLibraryFolderNotEmpty));

  // Another library, made in a folder of its own, is remembered for the full-text search.
  const QString other = dir_.path() + QStringLiteral("/other");
  QDir().mkpath(other);
  ASSERT_TRUE(w->create_library(other));
  EXPECT_EQ(w->model().node_count(), 1);
  EXPECT_EQ(host->settings_saved, 1);
  EXPECT_TRUE(known_libraries(g).contains(other));
  EXPECT_EQ(korv_editlibr_for(g), "YES");
  g.user_rht = 5;
  EXPECT_EQ(korv_editlibr_for(g), "");
}

TEST_F(LibraryWindowTest, FindInTreeCyclesThroughTheMatches) {
  PdfList* w = open("ADM");
  ASSERT_TRUE(w);
  // Two documents hold "КОМПАНИ" ("Ответственность и полномочия Компании", "Проверка, анализ и
  // оценка Компанией"): the first, the second, nothing (selection kept), the first again.
  TreeFind find;
  const QStringList texts = w->find_texts();
  QStringList hits;
  for (int i = 0; i < 4; ++i) {
    const int hit = find.next(texts, QStringLiteral(" компани "));
    if (hit >= 0) w->find_select(hit);
    hits << w->name_box();
  }
  ASSERT_EQ(hits.size(), 4);
  EXPECT_TRUE(hits[0].contains(QStringLiteral("Компании")));
  EXPECT_TRUE(hits[1].contains(QStringLiteral("Компанией")));
  EXPECT_EQ(hits[2], hits[1]);
  EXPECT_EQ(hits[3], hits[0]);
}

}  // namespace
}  // namespace ism::test
