// The exchange commands' shared set-up: the installation's data session and the exchange site
// of the vessel they work for (on board the installation's own, in the office the vessel named
// with --vessel or taken from a package's name).
#pragma once

#include <memory>

#include "cmd_data_env.h"
#include "exchange/ExchangeSite.h"

namespace ism::admin {

struct ExchangeSession {
  std::unique_ptr<DataSession> data;
  std::unique_ptr<ExchangeSite> site;
};

// vessel: ignored on board; in the office the vessel's name (its branch is looked up). nullptr
// after printing why when the installation or the vessel cannot be used.
std::unique_ptr<ExchangeSession> open_exchange(Context& ctx, const QString& vessel,
                                               const char* command);

// An ISO date (YYYY-MM-DD); an invalid date when the text is none.
QDate iso_date(const QString& text);

// Questions are answered Yes with --yes (the command's or the tool's), otherwise No.
void answer_questions(Context& ctx, bool yes);

// Prints a line on stdout.
void print_line(const QString& text);

}  // namespace ism::admin
