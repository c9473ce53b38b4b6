/*
 * Holds the fixed table of template bases and derives from it what the windows show: a base's
 * pictures, its section rows and the picture keys of its tree. Directories and section names come
 * from the settings, while pictures and colour letters come from the table.
 */
#include "documents/DocumentBases.h"

#include <QDir>
#include <array>

#include "documents/DocumentKeys.h"
#include "platform/Paths.h"

namespace ism {
namespace {

// Ordered by number, since base_info indexes with n - 1.
const std::array<BaseInfo, kBaseCount> kBases = {{
    {1, "COMPANY", "SMS Documents", "comp.bmp", u'l', "book_cl.bmp"},
    {2, "IMO", "PSC & SMS training", "imo.bmp", u'y', "book_cy.bmp"},
    {3, "SCHEMA", "ISPS Code", "shema.bmp", u'g', "book_cg.bmp"},
    {4, "OFFICE", "Company", "home.bmp", u'o', "book_co.bmp"},
    {5, "VESSEL", "Vessel", "ves.bmp", u'b', "book_cb.bmp"},
}};

// Brings both sides of a comparison to one form: on Windows "C:\Soft\COMPANY\" becomes
// "c:/soft/company".
QString normalised(const QString& dir) {
  QString d = QDir::cleanPath(QDir::fromNativeSeparators(dir.trimmed()));
  while (d.size() > 1 && d.endsWith(u'/')) d.chop(1);
  return d.toLower();
}

}  // namespace

const BaseInfo& base_info(int n) {
  Q_ASSERT(n >= 1 && n <= kBaseCount);
  return kBases[static_cast<size_t>(n - 1)];
}

int base_of_directory(const Globals& g, const QString& dir) {
  const QString wanted = normalised(dir);
  for (int n = 1; n <= kBaseCount; ++n)
    if (normalised(g.base_dir(n)) == wanted) return n;
  return 0;
}

QList<SectionRow> section_rows(const Globals& g, int base, bool english) {
  QList<SectionRow> rows;
  // Must precede base_info, whose range check is only an assertion and vanishes in release builds.
  if (base < 1 || base > kBaseCount) return rows;
  const SectionTable& table = g.section_table(base);
  const QString picture =
      join_path(g.SPR_pict.trimmed(), QString::fromLatin1(base_info(base).section_picture));
  // Names beyond the twelfth are not listed.
  const int count = std::min<int>(static_cast<int>(table.size()), kMaxSections);
  for (int i = 0; i < count; ++i) {
    const SectionName& s = table[i];
    rows.append({i + 1, english ? s.name_en : s.name_ru, page_table(i + 1),
                 english ? s.kind_en : s.kind_ru, picture});
  }
  return rows;
}

// A folder keeps the folder picture even when it has a template: 'l' with both flags gives
// "l_folder".
QString template_picture(QChar colour, bool folder, bool has_template) {
  return QString(colour) + (folder         ? QStringLiteral("_folder")
                            : has_template ? QStringLiteral("_templat")
                                           : QStringLiteral("_docum"));
}

}  // namespace ism
