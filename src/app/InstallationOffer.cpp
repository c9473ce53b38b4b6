/*
 * Gathers every answer before anything is created, so leaving at any question makes no
 * installation. The demo needs only the first answer; an empty installation also needs a name and
 * a password.
 */
#include "app/InstallationOffer.h"

#include "app/Installation.h"

namespace ism {

OfferOutcome offer_new_installation(const QString& root, Prompter& prompter, const Clock& clock) {
  if (!Installation::is_empty_dir(root)) return OfferOutcome::NotOffered;
  const Button choice = prompter.question(
      QStringLiteral("No Installation In ") + root +
          QStringLiteral(" ... Create The Demo Installation ? (No: An Empty One)"),
      Buttons::YesNoCancel, Button::Yes, Icon::Question);
  // Yes and No both lead on to an installation; any other answer, such as Cancel, ends here.
  if (choice != Button::Yes && choice != Button::No) return OfferOutcome::Declined;

  InstallationOptions options;
  options.root = root;
  options.demo = choice == Button::Yes;
  if (!options.demo) {
    const auto name = prompter.input(QStringLiteral("ISM"), QStringLiteral("Administrator"),
                                     options.admin_name, false);
    if (!name || name->trimmed().isEmpty()) return OfferOutcome::Declined;
    const auto password =
        prompter.input(QStringLiteral("ISM"), QStringLiteral("Password"), QString(), true);
    if (!password || password->trimmed().isEmpty()) return OfferOutcome::Declined;
    // The name is trimmed, upper-cased and cut to 8 characters: administrator becomes ADMINIST.
    // The password is tested for being blank but passed on as typed.
    options.admin_name = name->trimmed().toUpper().left(8);
    options.admin_password = *password;
  }
  Installation installation(prompter, clock);
  const auto st = installation.create(options);
  if (!st.ok()) {
    prompter.message(QString::fromStdString(st.error().message), Icon::Stop);
    return OfferOutcome::Failed;
  }
  return OfferOutcome::Created;
}

}  // namespace ism
