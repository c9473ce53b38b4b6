// What the maintenance commands (reindex, tree-repair, the manuals and the year archives)
// share: their questions are answered No unless --yes is given (answer_no_unless_yes), a vessel is
// named by its ship's name and found in the vessels reference (on board the installation's own,
// "VES_DATA"), and ProgramExit from a wait ends the command with status 1.
#pragma once

#include <optional>

#include "cmd_data_env.h"
#include "cmd_doc_env.h"  // answer_no_unless_yes

namespace ism::admin {

// The branch directory of a vessel named by its ship's name (case-insensitive); on board any
// name (or none) gives "VES_DATA". nullopt (after printing why) when no vessel has that name.
std::optional<QString> branch_of_vessel(DataSession& s, const QString& name);

// A multi-line message of the program, printed on stdout line by line.
void print_message(const QString& text);

}  // namespace ism::admin
