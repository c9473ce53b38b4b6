// `to_outgo`: copies the documents dated within a range into the outgoing mail folder of the
// current year, from the current year's USERDOCS and from the earlier years the range reaches.
// A document qualifies when it is no folder, its date lies in the range (both ends included),
// it is not marked system (received documents and system elements are never sent back) and,
// in the current year, it does not already lie in the outgoing folder. The copies get new
// keys (append_document, under the table lock) and the outgoing folder as parent; the folder
// keeps the range in doc_date and doc_datem.
#pragma once

#include <QDate>

#include "exchange/ExchangeSite.h"

namespace ism {

// The number of qualifying documents over every year of the range (years without a table are
// skipped; a range that ends before it begins finds nothing).
int count_outgoing(ExchangeSite& site, const QDate& from, const QDate& to);

// Asks "Do You Want To COPY n Documents" + line break + "To the Folder ИСХОДЯЩАЯ ПОЧТА ?" and
// copies. Without a current year's table nothing is copied (refused without a message, as the
// window closes). A missing outgoing folder is made first. count: the documents copied.
ExchangeResult copy_to_outgoing(ExchangeSite& site, const QDate& from, const QDate& to);

// "Do You Want To COPY " + n + " Documents" + line break + "To the Folder " + folder + " ?"
QString copy_question(const Globals& g, int count);

}  // namespace ism
