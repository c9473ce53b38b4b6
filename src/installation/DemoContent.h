// The content of the demo installation, as data: the key areas of the ISM Code with their
// factors (concrete requirements of the Code, Russian with the English wording), the ship
// positions, the departments and users, and the template trees of the five bases.
// DemoInstallation turns it into tables; nothing here touches a file.
#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace ism::demo {

// A key area of the Code (a row of ISM_TYP): the area number as typed, its names.
struct KeyArea {
  const char* kod_typ;
  const char* name_ru;  // at most 60 characters (name_typ)
  const char* name_en;
};

// A factor of a key area (a row of ISM_REM); its code is kod_typ + number with blanks as "_".
struct Factor {
  const char* kod_typ;
  const char* name_ism;  // factor number within the area, digits
  const char* text_ru;   // the requirement, for note_ism
  const char* text_en;
};

struct Position {
  const char* name_en;  // at most 30 characters
  const char* name_ru;
  int level;  // rank order, stored as three digits
};

struct Department {
  const char* shipname;   // upper case, at most 20 characters
  const char* shipnamer;  // second name
  const char* type;
  bool is_vessel;
};

struct User {
  const char* us_name;  // upper case, at most 8 characters
  int rights;           // 1..7
  const char* password;
};

// What a template document looks like when it is filled in.
enum class Form {
  None,       // no template file
  Record,     // a form of labelled fields with a short table
  Log,        // a journal: a table of dated entries
  Checklist,  // numbered check items with yes/no and remarks
  Report,     // a report: fields, a narrative, a table of actions, signatures
};

// One template element. Trees are written in order with their depth: depth 0 is a child of
// the section's root folder "1_", depth d + 1 is a child of the last element of depth d.
struct Element {
  int depth;
  const char* name;
  const char* name_lat;
  bool folder;
  bool image;  // "Image" element: its pages are pictures
  int pages;
  int n5 = 0;  // periodicity, row of aTempl_when
  int n4 = 0;  // who fills, row of aTempl_who
  int n3 = 0;  // where kept: 1 office/vessel, 2 office, 3 vessel
  int n2 = 0;  // how long kept: 1 permanently, 2 until the next filling
  int importance = 0;
  int inyear_min = 0;
  int inyear_max = 0;
  const char* factors = "";  // kod_ism codes written one after another
  Form form = Form::None;
  const char* columns = "";  // table columns of the form, "|"-separated; empty: by form kind
};

struct Section {
  int base;     // 1..5
  int section;  // 1..12
  std::span<const Element> elements;
};

std::span<const KeyArea> key_areas();
std::span<const Factor> factors();
std::span<const Position> positions();
std::span<const Department> departments();
std::span<const User> users();
// Sections that hold a demo tree; every other section of a base gets its root folder only.
std::span<const Section> sections();

// The user name and password of the demo administrator (the README states them).
inline constexpr const char* kAdminName = "ADMIN";
inline constexpr const char* kAdminPassword = "ISMDEMO";

// The factor code of an area and a factor number: blanks replaced by "_" (area "5", factor "3"
// give "5_3_"; area "12", factor "3" give "123_").
QString factor_code(const QString& kod_typ, const QString& name_ism);

// Texts of the fill-in template of an element: its fields and its table columns.
QStringList form_fields(Form form);
QStringList form_columns(const Element& element);

}  // namespace ism::demo
