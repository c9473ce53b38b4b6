// The folder trees of a department's year, made when the department page is saved with a copy
// source: "ШАБЛОН1" mirrors the office and vessel templates, pruned to the branches that lead
// to forms with a filling period; another department's name copies that department's folders.
// These functions build the rows; DepartmentStore writes them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Prompter.h"

namespace ism {

inline constexpr const char* kTemplateSource = "ШАБЛОН1";

// One element of a base's HEAD as the folder building needs it.
struct TemplateElement {
  QString prj_kod;     // section code, the number right-aligned in four characters
  QString prj_key;     // element key ("12_")
  QString prj_parent;  // parent key, "0_" at the top
  int prj_numb = 0;    // place among its siblings
  QString name;
  int n5 = 0;  // periodicity; 0: not a form to be filled
};

// One base: the folder caption ("БЕРЕГ", "СУДНО"), its manual names (manual n is row n - 1)
// and its HEAD rows in record order.
struct TemplateBaseTree {
  QString caption;
  QStringList manual_names;
  QList<TemplateElement> head;
};

// An operative folder row (typ_doc "F").
struct FolderRow {
  QString doc_key;
  QString doc_parent;
  QString doc_note;
  QString doc_syst;  // "S" for system folders (kept when copying)
  bool operator==(const FolderRow&) const = default;
};

// The rows of "ШАБЛОН1": the root folder "1_" named shipname, one folder per base, and below
// it the manuals (1..12, present in HEAD and named in the list) with their elements; folders
// with nothing below them are left out unless the element has a filling period, and a manual
// folder with nothing below it is left out. Keys are numbered without gaps.
QList<FolderRow> template_folders(const QString& shipname, const QList<TemplateBaseTree>& bases);

// The rows copied from another department: its folder rows with their keys, the root folder
// (parent "0_", not a system folder) renamed to shipname.
QList<FolderRow> copied_folders(const QString& shipname, const QList<FolderRow>& source);

// The two questions before the folders of an existing year are replaced. True after Yes and
// then OK.
bool confirm_replace_year(Prompter& prompter, const QString& shipname);

}  // namespace ism
