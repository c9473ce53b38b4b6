/*
 * Builds the message texts by plain concatenation and shows nothing itself. Arguments are inserted
 * exactly as given, so callers supply trimmed names and any separating blanks. Only the deletion
 * count needs grammar, which russian_plural decides for deleted_documents.
 */
#include "documents/DocumentMessages.h"

namespace ism::docmsg {

// The teens are tested before the last digit, as they would otherwise follow it: 112 leaves 12 and
// gives Many, whereas 122 leaves 22 and gives Few. The sign is dropped first, so -1 counts like 1.
Plural russian_plural(qint64 count) {
  const qint64 n = (count < 0 ? -count : count) % 100;
  if (n >= 11 && n <= 14) return Plural::Many;
  switch (n % 10) {
    case 1:
      return Plural::One;
    case 2:
    case 3:
    case 4:
      return Plural::Few;
    default:
      return Plural::Many;
  }
}

// The verb has two forms and the noun three, so Few and Many share "Удалено" and differ only in
// the noun.
QString deleted_documents(qint64 count) {
  const Plural p = russian_plural(count);
  const QString verb = p == Plural::One ? QStringLiteral("Удален") : QStringLiteral("Удалено");
  const QString noun = p == Plural::One   ? QStringLiteral("Документ")
                       : p == Plural::Few ? QStringLiteral("Документа")
                                          : QStringLiteral("Документов");
  return verb + u' ' + QString::number(count) + u' ' + noun + QStringLiteral(" ...");
}

QString not_a_pdf(const QString& path) {
  return QStringLiteral("The File ") + path + QStringLiteral(" Is Not a PDF Document ...");
}

QString template_file_missing(const QString& path) {
  return QStringLiteral("Template File ") + path + QStringLiteral(" Does Not Exist ...");
}

QString no_template() { return QStringLiteral("Отсутствует шаблон ..."); }

QString system_folder(const QString& text) {
  return text + QStringLiteral(" Is The System Folder...");
}

QString want_delete(const QString& text) {
  return QStringLiteral("Do You Want to Delete ") + text + QStringLiteral(" ?");
}

QString folder_not_empty(const QString& name) {
  return QStringLiteral("The Folder ") + name + QStringLiteral(" Is Not Empty ...");
}

QString want_clear(const QString& caption) {
  return QStringLiteral("Очистить Папку ") + caption + QStringLiteral(" ?");
}

QString being_edited() { return QStringLiteral("Document is Being Edited Now..."); }

QString select_document() { return QStringLiteral("Select a Document, Please ..."); }

QString select_target() { return QStringLiteral("Select a Target Folder, Please ..."); }

QString folder_into_itself(const QString& folder) {
  return QStringLiteral("The Folder ") + folder + QStringLiteral(" Can't Be Moved Into Itself ...");
}

// The text spans two lines, with the target on the second. `elsewhere` follows the target
// directly, so it must bring its own leading blank, or be empty when there is nothing to add.
// Moving "A" to "B" with it empty reads "Do You Want To MOVE A", then "To the Folder B ?".
QString want_move(bool copy, const QString& what, const QString& target_text,
                  const QString& elsewhere) {
  return QStringLiteral("Do You Want To ") +
         (copy ? QStringLiteral("COPY") : QStringLiteral("MOVE")) + u' ' + what +
         QStringLiteral("\nTo the Folder ") + target_text + elsewhere + QStringLiteral(" ?");
}

// The padding keeps the caption's width steady as the count changes: 12 is preceded by three
// blanks. A count above 99999 is shown whole and widens the text.
QString marked_documents(int count) {
  return QString::number(count).rightJustified(5, u' ') + QStringLiteral(" Selected Documents");
}

QString move_caption(const QString& what_to) { return QStringLiteral("Move/Copy ") + what_to; }

}  // namespace ism::docmsg
