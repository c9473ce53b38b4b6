// A picture of the main window as the user sees it: the window with its sub-windows, and the
// dialogs open above it drawn where they stand, each under a caption bar with its title (the
// offscreen platform draws no window frames, and the password dialogs say what they want in
// their caption).
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace ism {

QImage window_picture(QWidget* main);
bool save_window_picture(QWidget* main, const QString& file);

}  // namespace ism
