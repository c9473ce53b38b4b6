// Test entry for the logic libraries: a QCoreApplication so that Qt's event-driven classes
// (processes, timers) work in tests.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
