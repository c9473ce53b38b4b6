// The demo data set on a new installation (Installation.h): the key areas and factors of the
// ISM Code, the positions, two vessels and an office department with their branch
// directories, users of every rights level, the template trees of the five bases with their
// fill-in templates (.docx) and page pictures (JPEG), and for the first vessel and the office
// department the current working year with folders, the system folders and documents made
// from the templates over the months of the year, graded, some received and not yet read.
//
// REQUIRES: the installation's tables exist and are empty, env.g is the installation's
// (after init_public), and a QGuiApplication exists (page pictures are drawn with fonts).
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "installation/DemoContent.h"
#include "xbase/Result.h"

namespace ism {

struct DataEnv;
class InstallationCodes;

class DemoInstallation {
 public:
  explicit DemoInstallation(DataEnv& env) : env_(env) {}

  xbase::Status fill();

  // A template element that asks to be filled in, as the operative documents need it.
  struct FormTemplate {
    int base = 0;
    int section = 0;
    QString full_key;      // section code + element key padded to 10
    QString section_code;  // the 4-character section code
    QString section_title;
    const demo::Element* element = nullptr;
  };

 private:
  xbase::Status references(InstallationCodes& codes);
  xbase::Status templates();
  xbase::Status base_templates(int base);
  // The working year of a branch: its folders and, with documents, what it filled in so far.
  xbase::Status branch_year(const QString& name, bool office, const QString& branch,
                            bool with_documents);
  // The previous year of a vessel, holding only the documents dated before this year that
  // the forms pinned to today's date need (the first days of January).
  xbase::Status previous_year(const QString& name, const QString& branch,
                              const QList<QPair<const FormTemplate*, QDate>>& documents);
  xbase::Status keywords(InstallationCodes& codes);
  xbase::Status register_of_vessel(const QString& year_path, InstallationCodes& codes);

  // A template element a keyword may point to.
  struct Place {
    QString mdir;      // the base's folder name
    QString head_key;  // section code + element key padded to 10
    QString name;
  };

  DataEnv& env_;
  QList<FormTemplate> forms_;
  QList<Place> places_;
  QDate today_;
};

}  // namespace ism
