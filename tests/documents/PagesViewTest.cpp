/*
 * Covers what the page viewer computes before it draws: running page numbers over a section, the
 * caption with its filling rules, picture scaling and the writing of picture pages to files.
 * Sections are plain PageElement lists whose parent keys form the tree. calc_folders2 and
 * pages_view walk that tree from a selected key, so the tests vary record order, ties and damaged
 * parents. Only the last test touches the disk, in a temporary directory.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "documents/PagesView.h"
#include "settings/Globals.h"

namespace ism {
namespace {

PageElement element(const char* key, const char* parent, int numb, int pages,
                    const char* name = "") {
  PageElement e;
  e.key = QString::fromLatin1(key);
  e.parent = QString::fromLatin1(parent);
  e.numb = numb;
  e.pages = pages;
  e.name = QString::fromUtf8(name);
  return e;
}

TEST(PagesView, NumberingRunsAcrossTheSectionInTreeOrder) {
  // The root has 2 pages, its first child 3, the second child (selected) 4: page 6 of 9.
  const std::vector<PageElement> section = {element("1_", "0_", 1, 2), element("3_", "1_", 2, 4),
                                            element("2_", "1_", 1, 3)};
  const PageNumbering n = calc_folders2(section, "3_");
  // start_proc counts the pages that come before the selected element: 2 of the root and 3 of 2_,
  // which stands at position 1 though it is recorded last.
  EXPECT_EQ(n.start_proc, 5);
  EXPECT_EQ(n.tot_proc, 9);
  EXPECT_EQ(calc_folders2(section, "1_").start_proc, 0);
  // Children by position, ties in record order, whatever their keys.
  const std::vector<PageElement> ties = {element("1_", "0_", 1, 1), element("10_", "1_", 5, 2),
                                         element("9_", "1_", 5, 4), element("2_", "1_", 1, 8)};
  // 1 for the root, 8 for 2_ at position 1, then 2 for 10_, which shares position 5 with 9_ but is
  // recorded earlier.
  EXPECT_EQ(calc_folders2(ties, "9_").start_proc, 1 + 8 + 2);
}

TEST(PagesView, ParentCyclesNeitherLoopNorCountTwice) {
  const std::vector<PageElement> damaged = {
      element("1_", "0_", 1, 1),   element("2_", "1_", 1, 2),
      element("5_", "6_", 1, 100), element("6_", "5_", 1, 100),  // a cycle, out of reach
      element("7_", "7_", 1, 100),                               // its own parent
      element("3_", "2_", 1, 4),   element("1_", "3_", 2, 50)};  // a second "1_" under 3_
  const PageNumbering n = calc_folders2(damaged, "3_");
  // Only 1_ and 2_ precede 3_, giving 1 + 2. The total also takes the second "1_" with its 50
  // pages once, without walking the children of 1_ again. The three 100-page elements are
  // unreachable from the root and add nothing.
  EXPECT_EQ(n.start_proc, 3);
  EXPECT_EQ(n.tot_proc, 1 + 2 + 4 + 50);
  EXPECT_EQ(calc_folders2(damaged, "6_").start_proc, 0);
}

TEST(PagesView, CaptionNamesThreeAncestorsAndTheFillingRules) {
  Globals g;
  g.aTempl_who = {QStringLiteral("Капитан"), QStringLiteral("Старпом")};
  g.aTempl_when = {{QStringLiteral("Ежедневно"), QStringLiteral("ежедневно"), 1},
                   {QStringLiteral("Ежемесячно"), QStringLiteral("ежемесячно"), 30}};
  std::vector<PageElement> deep = {
      element("1_", "0_", 1, 0, "Корень"), element("2_", "1_", 1, 0, "A"),
      element("3_", "2_", 1, 0, "B"),      element("4_", "3_", 1, 0, "C"),
      element("5_", "4_", 1, 0, "D"),      element("6_", "5_", 1, 3, "E")};
  // n4 and n5 count from 1, so 2 and 2 pick the second entry of each list. The caption takes the
  // lower-case wording of the period.
  deep[5].n4 = 2;
  deep[5].n5 = 2;
  deep[5].vert_hor = 2;
  const PagesView v = pages_view(g, deep, "6_");
  ASSERT_TRUE(v.found);
  // The element's own name comes first, then its parents from the nearest up, three at most; A and
  // the root fall outside.
  EXPECT_EQ(v.caption, QStringLiteral("E \\ D \\ C \\ B [ Старпом - ежемесячно ]"));
  EXPECT_EQ(v.page_area(), QSize(1030, 700));
  EXPECT_EQ(v.maxpage, 3);
  EXPECT_EQ(v.what_show, QStringLiteral("DOCUMS"));
  EXPECT_EQ(pages_view(g, deep, "2_").caption, QStringLiteral("A"));  // directly under the root
  deep[1].n4 = 9;  // outside the list: nothing added
  EXPECT_EQ(pages_view(g, deep, "2_").caption, QStringLiteral("A"));
  EXPECT_FALSE(pages_view(g, deep, "77_").found);
}

TEST(PagesView, BigPicturesAreScaledToFitKeepingTheirProportions) {
  // The limit is 1200 by 900 and the tighter side decides: 2400 wide halves both sides, and so
  // does 1800 high. Smaller pictures are not enlarged.
  EXPECT_EQ(fit_picture(QSize(2400, 1200)), QSize(1200, 600));
  EXPECT_EQ(fit_picture(QSize(600, 1800)), QSize(300, 900));
  EXPECT_EQ(fit_picture(QSize(800, 600)), QSize(800, 600));
  EXPECT_EQ(fit_picture(QSize(1200, 900)), QSize(1200, 900));
}

TEST(PagesView, IniImageWritesPicturePagesOnly) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("I1234567"));
  PageRecord picture;
  picture.found = true;
  picture.kod_head = QStringLiteral("IMAG   1 3_");
  picture.fil_ext = QStringLiteral(".JPG");
  // The length is given explicitly: three leading bytes and eight characters of text make 11.
  picture.picture = QByteArray("\xFF\xD8\xFF picture", 11);
  QString ext, file;
  ASSERT_TRUE(ini_image(picture, base, &ext, &file));
  EXPECT_EQ(ext, QStringLiteral(".JPG"));
  // The name comes back without directory or extension, while the file itself is written at the
  // base path plus the extension.
  EXPECT_EQ(file, QStringLiteral("I1234567"));
  QFile written(base + ".JPG");
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), picture.picture);

  PageRecord document = picture;
  document.kod_head.clear();
  // A picture page needs both a filled kod_head and picture bytes; with either one empty, nothing
  // is reported as written.
  EXPECT_FALSE(ini_image(document, base, &ext, &file));
  picture.picture.clear();
  EXPECT_FALSE(ini_image(picture, base, &ext, &file));
  // An empty page shows the placeholder.
  EXPECT_TRUE(page_content(picture, true).placeholder);
  EXPECT_TRUE(page_content(PageRecord{}, false).placeholder);
}

}  // namespace
}  // namespace ism
