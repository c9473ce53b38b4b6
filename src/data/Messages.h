// The texts the data layer shows, in one place so that every caller and test uses the same
// words. Paths are shown trimmed where the user reads them inside a sentence.
#pragma once

#include <QString>

namespace ism::msg {

// Opening tables.
QString not_found_quit(const QString& path);  // path + " Not Found ... Quit ? "
QString cant_be_used(const QString& path);    // path + " Can't Be Used ..."
QString not_found(const QString& path);
QString index_damaged(const QString& path);  // path + " Is Damaged ... Rebuild ? "           //
                                             // path + " Not Found ..."
QString tmp_cant_be_used(const QString& b_path);  // "B" path + ".DBF TMP FILE Can't Be Used ..."
QString repair_counter(qint64 number, qint64 total);

// Waiting for locks.
QString waiting_file(const QString& path);
QString waiting_record();
QString waiting_record_twice();  // the first wait of rec_lock
QString waiting_error(const QString& message, int number);
QString file_cant_be_locked(const QString& path);
QString record_cant_be_locked();
QString error_with_number(const QString& message, int number);
QString want_quit();

// Counters and years.
QString counter_overflow(const QString& kind);
QString year_archived(const QString& year);
QString no_structure(const QString& year);

// The other handlers.
QString err_tree(const QString& message, const QString& key, const QString& parent, qint64 record);
QString err_check_open(const QString& message, const QString& path);
QString err_repair(const QString& message, const QString& path, qint64 record);

}  // namespace ism::msg
