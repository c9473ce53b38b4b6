// The registry of report layouts by report name. program() holds every layout of the program;
// adding a report means writing its ReportLayout class and one add() line in ReportLayouts.cpp.
#pragma once

#include <QStringList>
#include <map>
#include <memory>

#include "reports/ReportLayout.h"

namespace ism {

class ReportLayouts {
 public:
  // Registers (or replaces) the layout of a report name.
  void add(const QString& name, std::shared_ptr<const ReportLayout> layout);
  // The layout of a report name (trimmed, any case); nullptr when there is none.
  const ReportLayout* find(const QString& name) const;
  QStringList names() const;

  static const ReportLayouts& program();

 private:
  std::map<QString, std::shared_ptr<const ReportLayout>> layouts_;  // upper-case names
};

}  // namespace ism
