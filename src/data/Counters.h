// new_name: the code counters of table ACC_INF in SPR_klas. Each kind of code ("USER",
// "POSI", "FIND", "NCON", "PERS", ...) has one record whose cur_key holds the last code handed
// out; the record is locked while it is advanced, so two workstations never get one code.
#pragma once

#include <QByteArray>
#include <QString>

#include "data/DataEnv.h"

namespace ism {

// The next four-byte code of a kind (raw bytes 15..255, see CodeCounter.h). Waits without
// limit for the counters table and its record. A missing ACC_INF asks " Not Found ... Quit ? "
// until the user ends the program; a counter overflow shows " Counter <kind> Overflow !!!! "
// and ends the program (both throw ProgramExit).
QByteArray new_name(DataEnv& env, const QString& kind);

// Path of the counters table (found without regard to case).
QString acc_inf_path(const DataEnv& env);

}  // namespace ism
