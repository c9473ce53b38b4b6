// What the program does when it starts without a usable installation: it offers to make one
// in the installation directory, either the demo data set or a new, empty installation with
// an administrator whose password the user types.
#pragma once

#include <QString>

#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace ism {

enum class OfferOutcome {
  NotOffered,  // root already holds files: nothing is asked, nothing is made
  Declined,    // the user chose Cancel (or gave no password)
  Created,     // an installation was made; its settings file lies in root
  Failed,      // making it failed; the user has been told why
};

// Asks "No Installation In <root> ... Create The Demo Installation ? " with Yes (the demo), No
// (an empty installation: the administrator's name and password are asked) and Cancel.
// REQUIRES for Yes: a QGuiApplication (the demo draws its page pictures).
OfferOutcome offer_new_installation(const QString& root, Prompter& prompter, const Clock& clock);

}  // namespace ism
