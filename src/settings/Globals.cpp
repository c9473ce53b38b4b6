/*
 * Maps a base number to its directory and its section name table; the two switches must keep the
 * same numbering.
 */
#include "settings/Globals.h"

namespace ism {

QString Globals::base_dir(int n) const {
  switch (n) {
    case 1:
      return dir_bas1;
    case 2:
      return dir_bas2;
    case 3:
      return dir_bas3;
    case 4:
      return dir_bas4;
    case 5:
      return dir_bas5;
    default:
      return {};
  }
}

const SectionTable& Globals::section_table(int n) const {
  // Static because a reference to it is returned and must outlive the call.
  static const SectionTable kNone;
  switch (n) {
    case 1:
      return company_docs;
    case 2:
      return imo_docs;
    case 3:
      return schema_docs;
    case 4:
      return office_docs;
    case 5:
      return vessel_docs;
    default:
      return kNone;
  }
}

}  // namespace ism
