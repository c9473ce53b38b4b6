/*
 * Steps through the matches of a text, one per call, remembering the last hit.
 */
#include "search/TreeFind.h"

namespace ism {

int TreeFind::next(const QStringList& texts, const QString& typed) {
  const QString text = typed.trimmed().toUpper();
  if (text.isEmpty()) return -1;
  // With 5 texts and the last match at index 4, the search starts at 0 again.
  if (text != text_ || last_ < 0 || last_ >= texts.size() - 1) last_ = -1;
  text_ = text;
  for (int i = last_ + 1; i < texts.size(); ++i) {
    if (texts[i].toUpper().contains(text)) {
      last_ = i;
      return i;
    }
  }
  last_ = -1;
  return -1;
}

}  // namespace ism
