// The shared set-up of the document commands (doc-new, doc-folder, doc-delete, doc-move,
// clear-incoming): the installation's data session, the branch of the named vessel (on board
// always the installation's own, "VES_DATA") and the working year, checked or created by the
// year check as the documents window does (created only when the question is answered Yes).
#pragma once

#include <QStringList>
#include <memory>

#include "cmd_data_env.h"
#include "documents/OperativeCommands.h"

namespace ism::admin {

struct DocYear {
  QString vessel;
  QString branch;
  QString year;
};

// The document commands answer their questions No unless --yes was given (never from the
// terminal: a script must not hang on a question).
void answer_no_unless_yes(Context& ctx);

// The branch and year of vessel and year; nullopt (after printing why) when the vessel is
// unknown, the year is not a year, or the year check refused it.
std::optional<DocYear> doc_year(DataSession& s, const QString& vessel, const QString& year);

// "K1,K2 K3": the keys, each with its "_" (a bare number gets one).
QStringList key_list(const QString& text);
QString key_of(const QString& text);

// The exit status of a command's outcome: 0 when it changed what was asked.
int status_of(const CommandResult& r);

}  // namespace ism::admin
