/*
 * Compares the finished message texts character by character, so padding, trimming and punctuation
 * are all fixed here.
 */
#include <gtest/gtest.h>

#include "data/Messages.h"

namespace ism {
namespace {

TEST(Messages, RightAlignNumbersAndTrimPaths) {
  // Both numbers are padded to ten characters: 3 gets nine blanks and 120 seven, besides the blank
  // that separates them from the word before.
  EXPECT_EQ(msg::repair_counter(3, 120),
            QStringLiteral("Документ          3 из        120: Подождите, пожалуйста..."));
  // The record number is padded to six characters here, so 42 follows four blanks.
  EXPECT_EQ(
      msg::err_tree(QStringLiteral("нет родителя"), QStringLiteral("5_"), QStringLiteral("2_"), 42),
      QStringLiteral("Ошибка в структуре дерева документов:\nнет родителя\n"
                     "KEY=5_, PARENT=2_, RECORD No=    42"));
  // Blanks after the path are cut, or they would stand before the line break.
  EXPECT_EQ(msg::err_repair(QStringLiteral("Corrupt"), QStringLiteral("/d/userdocs.dbf  "), 7),
            QStringLiteral("/d/userdocs.dbf\nОшибка <Corrupt>\nпри копировании записи No "
                           "         7 Удалить запись?"));
  EXPECT_EQ(msg::waiting_file(QStringLiteral(" /d/head.dbf ")),
            QStringLiteral("Waiting File /d/head.dbf ..."));
  EXPECT_EQ(msg::file_cant_be_locked(QStringLiteral("/d/head.dbf ")),
            QStringLiteral("File /d/head.dbf Can't Be Locked.."));
  EXPECT_EQ(msg::waiting_error(QStringLiteral("Disk full"), 28),
            QStringLiteral("Waiting Disk full (28 ) ..."));
  // The name comes without an extension and the message adds .DBF.
  EXPECT_EQ(msg::tmp_cant_be_used(QStringLiteral("/tmp/B1234567")),
            QStringLiteral("/tmp/B1234567.DBF TMP FILE Can't Be Used ..."));
}

}  // namespace
}  // namespace ism
