// Opening a file into a slot, locking and appending records, and the position marker: the
// small steps every write to a shared table goes through. Each waits for other workstations
// as err_lock describes (ErrLock.h): `wait` 0 waits without limit, showing what it waits for;
// a positive `wait` lets the engine retry that many seconds and then asks Retry or Cancel.
//
// The usual sequence for a new record is add_rec(env, 0, alias), rec_lock(env, 0, alias),
// write the fields, unlock; for a change: position, rec_lock(env, 0, alias), write, unlock.
#pragma once

#include <QString>

#include "data/DataEnv.h"

namespace ism {

// Opens the table file (and its index file when one exists) into `slot`, shared or
// exclusive, under `alias` (empty: the file's base name in upper case). What the slot held is
// closed first. The current slot does not change. True when the slot is now in use. A damaged
// index file is not retried: net_use fails and sets *index_damaged.
bool net_use(DataEnv& env, const QString& path, bool exclusive, double wait, int slot,
             const QString& alias = {}, bool* index_damaged = nullptr);
// The same without opening the index file (repair reads a table in record order).
bool net_use_without_index(DataEnv& env, const QString& path, bool exclusive, double wait, int slot,
                           const QString& alias = {});

// Exclusively and without the index file, reading a damaged table as far as it goes (a record
// count beyond the file is cut to the records present, a missing memo file is allowed): the
// source of a repair by copying.
bool net_use_for_repair(DataEnv& env, const QString& path, double wait, int slot,
                        const QString& alias = {});

// The index file of a table: its base name with ".cdx", or the existing file of that name in
// any case.
QString index_file_of(const QString& table_path);

// Locks the current record of alias. True when the lock is held (or the table is open
// exclusively). With wait 0 it waits without limit ("Waiting Record ... Waiting Record ...");
// with a positive wait it asks "Record Can't Be Locked.." and gives up on Cancel.
bool rec_lock(DataEnv& env, double wait, const QString& alias);

// Appends a blank record to alias, which becomes its current record. True when the record
// was appended (false only when the user cancelled a positive wait, or alias is not open).
bool add_rec(DataEnv& env, double wait, const QString& alias);

// Locks the current table as a whole; true when the lock is held.
bool fil_lock(DataEnv& env, double wait);

// Releases the locks the current workstation holds on alias (record and table locks).
void unlock(DataEnv& env, const QString& alias);

// Called by the reference forms after deleting a record; nothing needs doing.
void D_REC(const QString& reference_name);

// The position marker of alias: "BOTTOM" past the last record, "TOP" before the first,
// otherwise the record number right-aligned in 10 characters. Empty when alias is not open.
QString CNREC(DataEnv& env, const QString& alias);
// Goes back to a marker from CNREC. False when alias is not open or the move failed.
bool go_marker(DataEnv& env, const QString& alias, const QString& marker);

// The messages of the tree builder and of windows that test tables by opening them
// exclusively.
void err_tree(DataEnv& env, const QString& message, const QString& key, const QString& parent,
              qint64 record);
void err_check_open(DataEnv& env, const QString& message, const QString& path);

}  // namespace ism
