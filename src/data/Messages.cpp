/*
 * Builds the user-visible texts from fixed phrases and the caller's values. The functions keep no
 * state and show nothing themselves; callers pass the result to a prompter. Spaces at the ends of
 * some phrases belong to the text.
 */
#include "data/Messages.h"

namespace ism::msg {
namespace {

// Pads with spaces on the left and never cuts: 42 in width 6 becomes four spaces and "42", while a
// number longer than the width is kept whole.
QString right(qint64 n, int width) { return QString::number(n).rightJustified(width, u' '); }

}  // namespace

QString not_found_quit(const QString& path) {
  return path + QStringLiteral(" Not Found ... Quit ? ");
}
QString cant_be_used(const QString& path) { return path + QStringLiteral(" Can't Be Used ..."); }
QString not_found(const QString& path) { return path + QStringLiteral(" Not Found ..."); }
QString index_damaged(const QString& path) {
  return path + QStringLiteral(" Is Damaged ... Rebuild ? ");
}

// Takes the path without its extension, since ".DBF" is added here.
QString tmp_cant_be_used(const QString& b_path) {
  return b_path + QStringLiteral(".DBF") + QStringLiteral(" TMP FILE Can't Be Used ...");
}

// Both numbers take at least 10 characters, so the text keeps its length while the counter runs
// from, say, 9 to 10.
QString repair_counter(qint64 number, qint64 total) {
  return QStringLiteral("Документ ") + right(number, 10) + QStringLiteral(" из ") +
         right(total, 10) + QStringLiteral(": Подождите, пожалуйста...");
}

QString waiting_file(const QString& path) {
  return QStringLiteral("Waiting ") + QStringLiteral("File ") + path.trimmed() +
         QStringLiteral(" ...");
}
QString waiting_record() {
  return QStringLiteral("Waiting ") + QStringLiteral("Record") + QStringLiteral(" ...");
}
QString waiting_record_twice() { return QStringLiteral("Waiting Record ... Waiting Record ..."); }

// The space before the closing bracket is part of the wording: "Busy" with 5 gives "Waiting Busy
// (5 ) ...".
QString waiting_error(const QString& message, int number) {
  return QStringLiteral("Waiting ") + message + QStringLiteral(" (") + QString::number(number) +
         QStringLiteral(" ) ...");
}

QString file_cant_be_locked(const QString& path) {
  return QStringLiteral("File ") + path.trimmed() + QStringLiteral(" Can't Be Locked..");
}
QString record_cant_be_locked() {
  return QStringLiteral("Record") + QStringLiteral(" Can't Be Locked..");
}

// Same bracket form as waiting_error, without the waiting words around it.
QString error_with_number(const QString& message, int number) {
  return message + QStringLiteral(" (") + QString::number(number) + QStringLiteral(" )");
}

QString want_quit() { return QStringLiteral("Do You Want To Quit ?"); }

QString counter_overflow(const QString& kind) {
  return QStringLiteral(" Counter <") + kind + QStringLiteral("> Overflow !!!! ");
}

QString year_archived(const QString& year) {
  return QStringLiteral("Документы ") + year +
         QStringLiteral(" заархивированы. Необходимо провести извлечение из архива...");
}

QString no_structure(const QString& year) {
  return QStringLiteral("There Is No Structure For ") + year +
         QStringLiteral(". Do You Want To Create It? ");
}

// Three lines: a heading, the message, then key, parent and record number, the last padded to 6
// characters.
QString err_tree(const QString& message, const QString& key, const QString& parent, qint64 record) {
  return QStringLiteral("Ошибка в структуре дерева документов:") + u'\n' + message + u'\n' +
         QStringLiteral("KEY=") + key + QStringLiteral(", PARENT=") + parent +
         QStringLiteral(", RECORD No=") + right(record, 6);
}

QString err_check_open(const QString& message, const QString& path) {
  return QStringLiteral("Ошибка при открытии файла ") + path + u'\n' + message;
}

// Three lines, ending in a question about deleting the record, so it suits a prompt that offers a
// choice.
QString err_repair(const QString& message, const QString& path, qint64 record) {
  return path.trimmed() + u'\n' + QStringLiteral("Ошибка <") + message + QStringLiteral(">") +
         u'\n' + QStringLiteral("при копировании записи No ") + right(record, 10) +
         QStringLiteral(" Удалить запись?");
}

}  // namespace ism::msg
