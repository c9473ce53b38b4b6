// The keyword window on the demo installation: from a keyword to the element of its link in
// the documents window, the checks before a link is added, keywords and links created and
// deleted, and the look-up mode.
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "documents/ui/IsmWindow.h"
#include "documents/ui/PagesWindow.h"
#include "search/HeadKeywords.h"
#include "search/Keywords.h"
#include "search/ui/FindList.h"
#include "search/ui/SearchFixture.h"

namespace ism::test {
namespace {

class KeywordWindowTest : public SearchFixture {
 protected:
  // The mode counts only when the window is first made: the host returns an open window as it is.
  // Each test has a fresh host, so it gets the mode it asks for.
  FindList* open(const char* mode) {
    return qobject_cast<FindList*>(
        host->DoSinglForm(QStringLiteral("findList"), false, QString::fromLatin1(mode)));
  }
};

TEST_F(KeywordWindowTest, TypingSelectsAKeywordAndItsLinkLeadsToTheElement) {
  FindList* w = open("ADM");
  ASSERT_TRUE(w);
  ASSERT_FALSE(w->keywords().empty());
  w->search_changed(QStringLiteral("пож"));  // any case
  // Row i of the list shows keywords()[i], so the index of the selected row can be used to look up
  // the name.
  ASSERT_EQ(
      w->keywords()[size_t(w->key_list()->indexOfTopLevelItem(w->key_list()->currentItem()))].name,
      QStringLiteral("Пожар"));
  w->search_changed(QStringLiteral("Щщщ"));  // begins no keyword: the selection stays
  EXPECT_EQ(w->edit_box()->text(), QStringLiteral("Пожар"));
  // At least two links are needed, since the second one is chosen below.
  ASSERT_GE(w->links().size(), 2u);
  EXPECT_FALSE(w->link_list()->isHidden());

  // Index 1 and not 0, so that a window which ignored the choice and followed the first link would
  // fail.
  w->set_current_link(1);
  // A copy, so the expected place does not change if going to the document refreshes the window's
  // links.
  const KeywordLink link = w->links()[1];
  ASSERT_TRUE(w->go_to_document()) << prompter.dialogs().join(" | ").toStdString();
  auto* ism = qobject_cast<IsmWindow*>(host->form(QStringLiteral("ism")));
  ASSERT_TRUE(ism);
  // The link is followed on three levels: the base, the manual within it and the element within
  // the manual. A match on the element key alone could come from another manual.
  EXPECT_EQ(base_folder(ism->mcolor()), link.mdir);
  EXPECT_EQ(ism->mkod_prj(), link.manual());
  EXPECT_EQ(ism->mkod_fix().trimmed(), link.element_key());
  ism->resize(304, 700);
  ism->grab().save(QStringLiteral("/tmp/ism-search-goto.png"));
  w->grab().save(QStringLiteral("/tmp/ism-search-keywords.png"));
}

TEST_F(KeywordWindowTest, ALinkToALaterPageTurnsThePagesViewerThere) {
  FindList* w = open("ADM");
  ASSERT_TRUE(w);
  // The first linked element with more than one page, linked again at its last page.
  for (const Keyword& k : w->keywords()) {
    auto links = keyword_links(*env, k.code);
    ASSERT_TRUE(links.ok());
    // Taken by value because the page is changed below. Nothing is written to the table, so the
    // demo's links stay as they were.
    for (KeywordLink link : *links) {
      // The element is visited once with its own page just to learn how many pages it has;
      // maxpage() describes the document that is open.
      ASSERT_TRUE(w->go_to(link));
      auto* pages = qobject_cast<PagesWindow*>(host->form(QStringLiteral("pages")));
      ASSERT_TRUE(pages) << "the pages viewer opens with the document";
      if (pages->maxpage() < 2) continue;
      link.page = pages->maxpage();
      ASSERT_TRUE(w->go_to(link));
      EXPECT_EQ(pages->page(), link.page);
      pages->resize(560, 700);
      pages->grab().save(QStringLiteral("/tmp/ism-search-pages.png"));
      return;
    }
  }
  // Without a suitable element the page turning was not tried, so the test is reported as skipped
  // and not as passed.
  GTEST_SKIP() << "no linked element of the demo has two pages";
}

TEST_F(KeywordWindowTest, ALinkToAMissingElementSaysSo) {
  FindList* w = open("ADM");
  ASSERT_TRUE(w);
  const QByteArray code = w->mkey_kod();
  for (const char* head_key : {"   1999_     ", "  99 2_      "}) {
    KeywordLink gone{code, QStringLiteral("COMPANY"), QString::fromLatin1(head_key),
                     QStringLiteral("Удалённый документ"), 1};
    // Cleared in each round, so the comparison below proves that this link alone raised exactly
    // one message.
    prompter.clear();
    EXPECT_FALSE(w->go_to(gone));
    EXPECT_EQ(prompter.dialogs(), QStringList{QString::fromUtf8(kDocumentNotFound)});
  }
}

TEST_F(KeywordWindowTest, NewLinkChecksInOrderThenLinksTheSelectedElement) {
  FindList* w = open("ADM");
  ASSERT_TRUE(w);
  // The documents window is not open yet, which is the first thing to be refused. Each following
  // step removes one obstacle and expects the next message.
  w->new_link();
  ASSERT_FALSE(prompter.dialogs().isEmpty());
  EXPECT_EQ(prompter.dialogs().last(), QString::fromUtf8(kCallDocuments));
  auto* ism = qobject_cast<IsmWindow*>(host->DoSinglForm(QStringLiteral("ism"), false, {}));
  ASSERT_TRUE(ism);
  // Takes away the current element, so that the window is open but nothing in it is selected.
  ism->oleTree()->setCurrentIndex({});
  ism->init_f();
  w->new_link();
  ASSERT_FALSE(prompter.dialogs().isEmpty());
  EXPECT_EQ(prompter.dialogs().last(), QString::fromUtf8(kSelectDocument));
  // node(1) is read next, so the tree needs at least two nodes.
  ASSERT_GT(ism->template_model().tree().size(), 1);
  const QString key = ism->template_model().tree().node(1).key;
  ism->click_template_node(key);
  w->new_link();  // the pages viewer is not open
  EXPECT_EQ(prompter.dialogs().last(), QString::fromUtf8(kCallImage));
  // The window already has a keyword selected, so this refusal is checked on the function itself,
  // with only the first condition false.
  EXPECT_EQ(new_link_refusal(false, true, true, true), QString::fromUtf8(kSelectKey));
}

TEST_F(KeywordWindowTest, KeywordsAreCutAndDeletedWithTheirLinksOnly) {
  FindList* w = open("ADM");
  ASSERT_TRUE(w);
  w->new_key();
  // While a keyword is being entered the edit box takes the place of the search box. isVisibleTo()
  // is used because the window itself was never shown, and isVisible() would be false in any case.
  EXPECT_FALSE(w->search_box()->isVisibleTo(w));
  // Sixty letters are typed and the stored name must keep the first fifty.
  w->edit_box()->setText(QString(60, u'Ж'));
  w->save_key();
  EXPECT_EQ(w->edit_box()->text(), QString(50, u'Ж'));
  const QByteArray mine = w->mkey_kod();
  ASSERT_EQ(mine.size(), 4);

  // Two keywords link the same page; deleting one link leaves the other keyword's.
  auto list = keyword_list(*env);
  // Read after the new keyword was saved, so it counts that keyword too. That is why one fewer is
  // expected once the keyword is deleted.
  ASSERT_TRUE(list.ok());
  const QByteArray fire = list->at(size_t(keyword_prefix(*list, QStringLiteral("Пожар")))).code;
  auto fire_links = keyword_links(*env, fire);
  ASSERT_TRUE(fire_links.ok() && !fire_links->empty());
  // The same place with only the keyword code changed. A deletion that matched on the place alone
  // would remove the other keyword's link as well.
  KeywordLink same = fire_links->front();
  same.code = mine;
  ASSERT_TRUE(add_link(*env, same).ok());
  // add_link() writes to the table behind the window's back, so the window has to read its links
  // again before one can be selected.
  w->fill_links();
  ASSERT_EQ(w->links().size(), 1u);
  w->set_current_link(0);
  // The answer is queued beforehand, because the question is asked inside the deletion.
  prompter.answer(Button::Yes);
  w->delete_link();
  EXPECT_TRUE(w->links().empty());
  EXPECT_EQ(keyword_links(*env, fire)->size(), fire_links->size());

  // The link is put back so that deleting the keyword has a link to take with it.
  ASSERT_TRUE(add_link(*env, same).ok());
  prompter.answer(Button::Yes);
  w->delete_key();
  EXPECT_EQ(keyword_list(*env)->size(), list->size() - 1);
  EXPECT_TRUE(keyword_links(*env, mine)->empty());
  EXPECT_EQ(keyword_links(*env, fire)->size(), fire_links->size());
}

TEST_F(KeywordWindowTest, LookUpModeHidesTheEditorsAndCoversASingleLink) {
  FindList* w = open("FIND");
  ASSERT_TRUE(w);
  for (const char* b : {"ComNewKey", "ComEditKey", "ComDelKey", "ComNewRef", "ComDelRef"})
    EXPECT_FALSE(w->button(QString::fromLatin1(b))->isEnabled()) << b;
  for (size_t i = 0; i < w->keywords().size(); ++i) {
    w->select_keyword(int(i));
    // The pane with the links is hidden for no link and for one, since there is nothing to choose;
    // from two links on it shows.
    EXPECT_EQ(w->link_list()->parentWidget()->isHidden(), w->links().size() <= 1);
    if (w->links().size() == 1) {
      EXPECT_TRUE(w->link_list()->parentWidget()->isHidden());
      w->search_enter();  // goes straight to the one place
      auto* ism = qobject_cast<IsmWindow*>(host->form(QStringLiteral("ism")));
      ASSERT_TRUE(ism);
      EXPECT_EQ(ism->mkod_fix().trimmed(), w->links().front().element_key());
      return;
    }
  }
  GTEST_SKIP() << "the demo has no keyword with a single link";
}

TEST_F(KeywordWindowTest, TheSearchWordsOfAManualAreThoseOfItsRoot) {
  // The same section number exists under both roots. Switching dir_bas decides which one is read
  // and written, so the words stored under the second root must not turn up under the first, nor
  // in section 1 of the second.
  g.dir_bas = g.dir_bas2;
  const QString section = QStringLiteral("   2");
  ASSERT_TRUE(read_lexseek(*env, section).ok());
  ASSERT_TRUE(write_lexseek(*env, section, QStringLiteral("тревога учения drill")).ok());
  EXPECT_EQ(*read_lexseek(*env, section), QStringLiteral("тревога учения drill"));
  EXPECT_NE(*read_lexseek(*env, QStringLiteral("   1")), QStringLiteral("тревога учения drill"));
  g.dir_bas = g.dir_bas1;
  EXPECT_NE(*read_lexseek(*env, section), QStringLiteral("тревога учения drill"));
}

}  // namespace
}  // namespace ism::test
