// The vessels reference as the operative side needs it: a vessel's branch directory by name,
// and the names to pick from.
#pragma once

#include <QString>
#include <QStringList>

namespace ism {

struct Globals;

struct VesselRow {
  QString shipname;  // trimmed
  QString dir_br;    // trimmed branch directory
  bool hidden = false;
};

// The rows of the departments reference (SPR_klas \ "shipfile.dbf") that are not deleted, in
// record order; empty when the file cannot be read.
QList<VesselRow> read_vessels(const Globals& g);

// The branch directory of the vessel of that name (compared trimmed, as stored); empty when
// there is none.
QString vessel_branch(const QList<VesselRow>& rows, const QString& name);

}  // namespace ism
