// Cuts a demo installation down to a few documents of each kind, so that the tests that read
// every document through LibreOffice read only those: one page document in each section of
// the company base and none in the other bases, two documents in each operative year. The
// rest are marked deleted (the index reads live records only).
#pragma once

#include <gtest/gtest.h>

#include <QDir>

#include "xbase/Table.h"

namespace ism::test {

// Marks deleted every record holding a general field beyond the first `keep` of the table.
inline void keep_documents(const QString& path, int keep) {
  auto t = xbase::Table::open(path.toStdString(), {});
  ASSERT_TRUE(t.ok()) << path.toStdString();
  int g = -1;
  for (size_t i = 0; i < (*t)->fields().size(); ++i)
    if ((*t)->fields()[i].type == xbase::FieldType::General) g = static_cast<int>(i);
  if (g < 0) return;
  int kept = 0;
  for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1)) {
    auto b = (*t)->get_bytes(g);
    if (!b || b->empty()) continue;
    if (++kept > keep) {
      ASSERT_TRUE((*t)->set_deleted(true).ok());
    }
  }
  ASSERT_TRUE((*t)->flush().ok());
}

// root: the installation directory of a demo made by the office program (bases and branch
// directories in it).
inline void trim_demo(const QString& root) {
  const QDir dir(root);
  for (const char* base : {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"}) {
    const QDir b(dir.filePath(QString::fromLatin1(base)));
    for (const QString& f : b.entryList({QStringLiteral("docum*.dbf")}, QDir::Files))
      keep_documents(b.filePath(f), std::string_view(base) == "COMPANY" ? 1 : 0);
  }
  for (const QString& branch : dir.entryList({QStringLiteral("BR_*")}, QDir::Dirs)) {
    const QDir b(dir.filePath(branch));
    for (const QString& year : b.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QDir y(b.filePath(year));
      for (const QString& f : y.entryList({QStringLiteral("userdocs.dbf")}, QDir::Files))
        keep_documents(y.filePath(f), 2);
    }
  }
}

}  // namespace ism::test
