// The working year of the operative side: the spinner's range. The year directory itself is
// checked, created or refused by the data layer's NEW_YEAR.
#pragma once

#include <QDate>

namespace ism {

inline constexpr int kFirstYear = 1992;

// The spinner's range: 1992 up to five years after the current one.
inline int year_minimum() { return kFirstYear; }
inline int year_maximum(const QDate& today) { return today.year() + 5; }

}  // namespace ism
