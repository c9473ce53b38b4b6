// The template element editor ED_PROJ and the template-tree commands without their widgets:
// opening an element for adding or editing, the checks before saving, the key-area factor list
// (ListIsmRem), saving with the page records that a lower page count drops, deleting an element
// with its pages and template, and replacing its template's image or file (rep_template).
//
// Contract:
//  - A new element takes its key when it is appended (append_head: the largest key of the
//    section plus one, under the table lock).
//  - Lowering the page count deletes the pages above the new count; the user is asked first and
//    a No keeps the dialog open with nothing written.
//  - ListIsmRem holds ten codes of four characters; an eleventh factor is refused with a
//    message instead of being cut off at the field's end.
//  - Refusals show their message through the prompter and change nothing.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "documents/DocumentTree.h"

namespace ism {

inline constexpr int kMaxFactors = 10;
inline constexpr int kFactorCodeWidth = 4;

// The HEAD fields the editor shows.
struct ElementBuffer {
  QString name, name_lat;
  int prj_numb = 0;
  int pages = 0;
  int vert_hor = 1;
  bool isred = false;  // "Image"
  bool isfold = false;
  int n5 = 0, n4 = 0, n3 = 0, n2 = 0;  // list positions, 0 = none
  int inyear_min = 0, inyear_max = 0;
  int importance = 0;
  QString ListIsmRem;  // four-character codes, no separators

  // The save button: only with a name.
  bool can_save() const { return !name.trimmed().isEmpty(); }
};

// The first check that fails before saving, as its message; empty when the buffer may be saved.
QString element_refusal(const ElementBuffer& b);

// The year spinners after picking periodicity row n5 (1-based) of aTempl_when: a row with a norm
// fills both with it and locks them; a row without one unlocks them.
struct YearSpinners {
  bool locked = false;
  int value = 0;
};
YearSpinners year_spinners_for(const Globals& g, int n5);

// One row of the factor list.
struct FactorRow {
  QString code;           // kod_ism (hidden column)
  QString key_area;       // kod_typ
  QString key_area_name;  // name_typ (hidden)
  QString short_name;     // NAME_ism
  QString note;           // NOTE_ISM with its line breaks as blanks
};
// The factors of a list, in list order; codes not in the book are left out.
std::vector<FactorRow> factor_rows(DataEnv& env, const QString& list);
// The list rewritten from rows (after a row was removed).
QString factor_list(const std::vector<FactorRow>& rows);

enum class FactorAdd { Added, Present, Full };
// Appends code to list unless it is there or the list is full (after the message).
FactorAdd add_factor(Prompter& prompter, QString& list, const QString& code);

enum class ElementMode { Add, AddNew, Edit };

// Where the editor's element stands and what it starts with.
struct ElementOpening {
  bool ok = false;
  QString parent;  // parent key of the element
  QString group;   // the group the dialog names
  QString key;     // EDIT: the element's key
  int old_pages = 0;
  ElementBuffer buffer;
};

class ElementEditor {
 public:
  // section n of the current base (dir_bas); tree: the caller's template tree.
  ElementEditor(DataEnv& env, int section, const DocumentTree& tree);

  // "ADD": a child of the selected node; "ADDNEW": beside it; "EDIT": the node itself. The
  // adding modes ask "Вы хотите добавить новый элемент в группу << group >> ?" first (No
  // preselected); ok false when declined or when the element is not found.
  ElementOpening open(ElementMode mode, const QString& selected_key);

  // Saving: the checks, the question before pages are dropped, the write. The full key
  // (section code + key) when saved, empty when refused or declined (the dialog stays open).
  QString save(const ElementOpening& opening, ElementMode mode, const ElementBuffer& buffer);

  // ComDel: the question, the refusal of an element with children, then its pages, template and
  // HEAD record. True when deleted.
  bool remove(const QString& key);

  // rep_template "GEN" (the template's image, doc_g) or "MEMO" (its file, doc_m) from file.
  // The periodicity check comes first; file is asked for by the caller only after the question
  // (ask_file), so a refusal never shows a file dialog.
  bool replace_template(const QString& key, const QString& mode,
                        const std::function<std::optional<QString>()>& ask_file);

  // Pages of the element deleted by the last save (for the pages viewer).
  int pages_deleted() const { return pages_deleted_; }

 private:
  int delete_pages(const QString& key, int above);

  DataEnv& env_;
  int section_;
  const DocumentTree& tree_;
  int pages_deleted_ = 0;
};

}  // namespace ism
