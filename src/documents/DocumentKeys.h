// Keys of the document store. An element key is a decimal number without leading zeros followed
// by "_" ("1_" the root, "17_"), stored blank-padded to ten characters; "0_" as a parent key
// means the top level. A section is addressed by its code, the section number right-aligned in
// four characters; a template element across the store by its full key, the section code
// followed by the element key padded to ten characters.
#pragma once

#include <QString>
#include <QStringView>

namespace ism {

inline constexpr int kKeyWidth = 10;
inline constexpr int kSectionCodeWidth = 4;
inline constexpr int kFullKeyWidth = kSectionCodeWidth + kKeyWidth;
inline constexpr int kMaxSections = 12;

// The parent key of a top-level element and the key of a tree's root.
inline constexpr const char* kTopParent = "0_";
inline constexpr const char* kRootKey = "1_";

// The numeric value of a key: the number before the underscore, ignoring blanks around it.
// Keys that do not start with digits count 0 (as VAL() of the stored text does).
qint64 key_value(QStringView key);

// The key that follows a largest numeric value: key_after(9) is "10_".
QString key_after(qint64 largest);

// A key padded with blanks to the field width (mkod_fix, prj_key as stored).
QString pad_key(QStringView key);

// The section code of section n: "   1", "  12".
QString section_code(int section);
// The section number of a code; 0 when the code holds no number.
int section_number(QStringView code);

// Section code + element key padded to ten characters (fourteen characters in all).
QString full_key(QStringView section_code, QStringView key);

// Page table and template table of section n: "DOCUM" / "TEMPLAT" for 1, "DOCUM7" /
// "TEMPLAT7" for 7.
QString page_table(int section);
QString template_table(int section);
// The template table belonging to a page table name ("DOCUM" replaced by "TEMPLAT").
QString template_table_of(const QString& page_table);

// The ten-digit right-aligned numeric parent that the parent orders sort by, so that 10_ comes
// after 9_.
QString parent_order_key(QStringView parent_key);

}  // namespace ism
