// Batch reindexing and the repair of one table by copying it record by record, as the
// reindex window drives them through opn_basa's reindex modes.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

// What the reindex window shows while the opener works through a group of tables.
class ReindexProgress {
 public:
  virtual ~ReindexProgress() = default;
  virtual void show_file(const QString& path) = 0;     // the "FROM :" field
  virtual void shape_col(double fraction) = 0;         // the progress bar, 0..1
  virtual void show_counter(const QString& text) = 0;  // the counter line of a repair
  virtual void hide_counter() = 0;
};

// The user's answer to a record that could not be copied.
enum class RepairDecision { Drop, Retry, Cancel };

// Asks what to do with a record that could not be copied: Yes drops it, No repeats the
// failed step, Cancel stops the repair of the table.
RepairDecision err_repair(DataEnv& env, int number, const QString& message, const QString& path,
                          qint64 record);

// Repairs a table by copying every record that is not marked deleted into a new table; the
// old files are kept as path with ".DBF" replaced by "_BAK" (".DBF" and ".FPT"). A cancelled
// repair leaves the table as it was. The index file is gone afterwards (the next open builds
// it). True when the table was replaced by its repaired copy.
bool rep_table(DataEnv& env, const QString& path);

// The reindex modes of opn_basa. Returns true when the group was processed.
bool reindex_group(DataEnv& env, const QString& mode, const QString& slot, double wait,
                   const QString& year_path);

}  // namespace ism
