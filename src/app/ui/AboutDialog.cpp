/*
 * Builds a small modal window of fixed size that sets a bold caption beside the version date taken
 * from kVersionDate. The widgets are children of the dialog, so Qt deletes them with it.
 */
#include "app/ui/AboutDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "widgets/DoubleLabel.h"

namespace ism {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("About"));
  setWindowTitle(QStringLiteral("О Программе ISM"));
  setModal(true);
  setFixedSize(351, 100);
  auto* caption = new DoubleLabel(QStringLiteral("ВЕРСИЯ"), this);
  QFont f = caption->font();
  f.setPointSize(14);
  f.setBold(true);
  caption->setFont(f);
  auto* date = new QLineEdit(QString::fromLatin1(kVersionDate), this);
  date->setObjectName(QStringLiteral("version"));
  date->setReadOnly(true);
  date->setAlignment(Qt::AlignCenter);
  date->setFixedWidth(110);
  auto* layout = new QHBoxLayout(this);
  // Equal stretches at both ends keep the caption and the date centred in the fixed width.
  layout->addStretch();
  layout->addWidget(caption);
  layout->addSpacing(16);
  layout->addWidget(date);
  layout->addStretch();
}

}  // namespace ism
