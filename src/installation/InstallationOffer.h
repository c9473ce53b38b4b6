// What the program does when it starts without a usable installation: it offers to make one
// in the installation directory, either the demo data set or a new, empty installation with
// an administrator whose password the user types.
#pragma once

#include <QString>
#include <functional>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"
#include "xbase/Result.h"

namespace ism {

struct DataEnv;

enum class OfferOutcome {
  NotOffered,  // root already holds an installation's files: nothing is asked, nothing is made
  Declined,    // the user chose Cancel (or gave no password)
  Created,     // an installation was made; its settings file lies in root
  Failed,      // making it failed; the user has been told why
};

// True when root holds no installation: it is missing, empty, or holds nothing but a
// settings file ("rada.mem", "rud_ized.mem"), as the settings form leaves behind when it was
// saved with directories that do not exist.
bool holds_no_installation(const QString& root);

// Whether start-up offers a new installation: in the office, with the settings file in root
// (a start directory named elsewhere is never replaced), when that file is missing or names
// directories that are not usable (ok_path_usable), and root holds no installation. Reads
// nothing into g.
bool installation_offer_due(const Globals& g, const QString& root);

// Asks "No Installation In <root> ... Create The Demo Installation ? " with Yes (the demo), No
// (an empty installation: the administrator's name and password are asked) and Cancel. A
// settings file left in root is replaced. On Created, administrator (when given) receives the
// name of the installation's administrator ("ADMIN" for the demo).
// REQUIRES for Yes: a QGuiApplication (the demo draws its page pictures).
// demo_extras: as InstallationOptions::demo_extras.
OfferOutcome offer_new_installation(const QString& root, Prompter& prompter, const Clock& clock,
                                    QString* administrator = nullptr,
                                    std::function<xbase::Status(DataEnv& env)> demo_extras = {});

}  // namespace ism
