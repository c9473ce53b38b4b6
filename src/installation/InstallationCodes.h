// The generated four-character codes a new installation hands out (users "USER", positions
// "POSI", nonconformities "NCON", crew "PERS", ...), drawn in the program's code sequence and
// stored at the end as the counters table ACC_INF holds them, so that the program continues
// the sequence where the installation left it.
//
// REQUIRES: ACC_INF of the installation exists and is empty (a new installation).
#pragma once

#include <QByteArray>
#include <QString>
#include <map>

#include "xbase/Result.h"

namespace ism {

struct DataEnv;

class InstallationCodes {
 public:
  explicit InstallationCodes(DataEnv& env) : env_(env) {}

  // The next code of a kind (the first is the bytes 15, 15, 15, 16).
  QByteArray next(const QString& kind);

  // Writes one ACC_INF record per kind drawn, holding its last code.
  xbase::Status store();

 private:
  DataEnv& env_;
  std::map<QString, QByteArray> last_;
};

}  // namespace ism
