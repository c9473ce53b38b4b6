// The About window: the caption "ВЕРСИЯ" over the read-only version date. The main window
// cannot be closed while it is open (the caller brackets it with prev_close).
#pragma once

#include <QDialog>

namespace ism {

inline constexpr const char* kVersionDate = "14.12.2005";

class AboutDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace ism
