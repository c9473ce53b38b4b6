/*
 * Decides whether start-up should offer a new installation, and carries the offer out by turning
 * the user's answers into InstallationOptions for Installation::create. The two halves share the
 * test for a root without an installation, and the offer repeats it, so it is also guarded when
 * called directly. Every way of declining is passed before create() runs, so it writes nothing.
 */
#include "installation/InstallationOffer.h"

#include <QDir>

#include "installation/DemoContent.h"
#include "installation/InitPublic.h"
#include "installation/Installation.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace ism {

bool holds_no_installation(const QString& root) {
  if (Installation::is_empty_dir(root)) return true;
  const QFileInfoList entries = QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden | QDir::System);
  for (const QFileInfo& e : entries) {
    // Both settings file names are accepted, in any case. One other entry, even an empty
    // subdirectory, makes the root count as occupied.
    const bool settings =
        e.isFile() && (e.fileName().compare(settings_file_name(false), Qt::CaseInsensitive) == 0 ||
                       e.fileName().compare(settings_file_name(true), Qt::CaseInsensitive) == 0);
    if (!settings) return false;
  }
  return true;
}

bool installation_offer_due(const Globals& g, const QString& root) {
  if (g.is_ship) return false;
  const QString path = settings_file_path(g, root);
  // Both paths are made absolute and cleaned before comparing, so a trailing slash or a ".." does
  // not make the same directory look different.
  if (QDir::cleanPath(QFileInfo(path).absolutePath()) !=
      QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
    return false;
  if (!holds_no_installation(root)) return false;
  if (!file_exists(path)) return true;
  // The file is read into a copy, which keeps g unchanged while its directories are tested.
  Globals probe = g;
  read_settings_file(path, probe);
  return !ok_path_usable(probe);
}

OfferOutcome offer_new_installation(const QString& root, Prompter& prompter, const Clock& clock,
                                    QString* administrator,
                                    std::function<xbase::Status(DataEnv& env)> demo_extras) {
  if (!holds_no_installation(root)) return OfferOutcome::NotOffered;
  const Button choice = prompter.question(
      QStringLiteral("No Installation In ") + root +
          QStringLiteral(" ... Create The Demo Installation ? (No: An Empty One)"),
      Buttons::YesNoCancel, Button::Yes, Icon::Question);
  // Any answer other than Yes or No, such as a closed dialog, counts as declined.
  if (choice != Button::Yes && choice != Button::No) return OfferOutcome::Declined;

  InstallationOptions options;
  options.root = root;
  options.demo = choice == Button::Yes;
  options.demo_extras = std::move(demo_extras);
  // Only a settings file that points nowhere can be in the way; it is replaced.
  options.force = !Installation::is_empty_dir(root);
  if (!options.demo) {
    const auto name = prompter.input(QStringLiteral("ISM"), QStringLiteral("Administrator"),
                                     options.admin_name, false);
    // No value or a blank one ends the offer. The password is tested the same way but passed on
    // untrimmed.
    if (!name || name->trimmed().isEmpty()) return OfferOutcome::Declined;
    const auto password =
        prompter.input(QStringLiteral("ISM"), QStringLiteral("Password"), QString(), true);
    if (!password || password->trimmed().isEmpty()) return OfferOutcome::Declined;
    // The same trimming, upper case and eight-character cut as in make_admin, so the name reported
    // to the caller is the one stored.
    options.admin_name = name->trimmed().toUpper().left(8);
    options.admin_password = *password;
  }
  Installation installation(prompter, clock);
  const auto st = installation.create(options);
  if (!st.ok()) {
    prompter.message(QString::fromStdString(st.error().message), Icon::Stop);
    return OfferOutcome::Failed;
  }
  if (administrator)
    *administrator = options.demo ? QString::fromLatin1(demo::kAdminName) : options.admin_name;
  return OfferOutcome::Created;
}

}  // namespace ism
