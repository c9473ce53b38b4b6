// The ism executable: builds the application object and runs it until the exit procedure.
#include "platform/ProgramExit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("ism"));
  try {
    QMainWindow window;
    auto* mdi = new QMdiArea(&window);
    mdi->setBackground(QColor(108, 108, 174));
    window.setCentralWidget(mdi);
    window.setWindowTitle(QStringLiteral("ISM"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
  } catch (const ism::ProgramExit& e) {
    return e.status;
  }
}
