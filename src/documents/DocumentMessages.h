// The texts the document and folder commands show, in one place so that the window, the
// headless commands and the tests use the same words.
#pragma once

#include <QString>

namespace ism::docmsg {

// The form of a Russian noun or verb that goes with a count, decided by the count's last two
// digits: One for 1, 21, 31 ... (not 11), Few for 2-4, 22-24 ... (not 12-14), Many otherwise
// (0, 5-20, 11-14 among them).
enum class Plural { One, Few, Many };
Plural russian_plural(qint64 count);

// "Удален 1 Документ ...", "Удалено 3 Документа ...", "Удалено 11 Документов ...".
QString deleted_documents(qint64 count);

// Chosen files.
QString not_a_pdf(const QString& path);
QString template_file_missing(const QString& path);

// Templates.
QString no_template();  // "Отсутствует шаблон ..."

// Deleting and clearing.
QString system_folder(const QString& text);
QString want_delete(const QString& text);
QString folder_not_empty(const QString& name);
QString want_clear(const QString& caption);

// A record another workstation holds (being edited there).
QString being_edited();

// Moving and copying.
QString select_document();
QString select_target();
QString folder_into_itself(const QString& folder);
QString want_move(bool copy, const QString& what, const QString& target_text,
                  const QString& elsewhere);   // elsewhere: " of " + vessel + " (" + year + ")"
QString marked_documents(int count);           // count in five places + " Selected Documents"
QString move_caption(const QString& what_to);  // "Move/Copy " + ...

}  // namespace ism::docmsg
