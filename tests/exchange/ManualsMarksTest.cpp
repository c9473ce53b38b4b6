// The marks of the manuals export: a base's check box follows its marked sections, and the
// selection exports whole bases or HEAD with the marked sections.
#include <gtest/gtest.h>

#include "exchange/ManualsExport.h"

namespace ism {
namespace {

TEST(ManualsMarks, TheCheckBoxFollowsTheMarksAndTheSelectionFollowsTheBox) {
  ManualsMarks marks({6, 6, 5, 7, 10});
  EXPECT_EQ(marks.box(5), ManualsMarks::Box::Clear);
  EXPECT_TRUE(marks.selection().empty());  // nothing ticked: no package

  marks.toggle(5, 2);
  marks.toggle(5, 3);
  EXPECT_EQ(marks.box(5), ManualsMarks::Box::Some);
  EXPECT_EQ(marks.selection(), (ManualsSelection{{5, {2, 3}}}));

  // Marking every section one by one makes the base whole.
  for (int s : {1, 4, 5, 6, 7, 8, 9, 10}) marks.toggle(5, s);
  EXPECT_EQ(marks.box(5), ManualsMarks::Box::Whole);
  EXPECT_EQ(marks.selection(), (ManualsSelection{{5, {}}}));

  marks.toggle(5, 10);  // unmarking one leaves some
  EXPECT_EQ(marks.box(5), ManualsMarks::Box::Some);
  marks.set_all(5, false);
  marks.set_all(1, true);
  EXPECT_EQ(marks.selection(), (ManualsSelection{{1, {}}}));
  EXPECT_FALSE(marks.marked(5, 2));
}

}  // namespace
}  // namespace ism
