// Reading back what the word-processor writer produced: the members of a ZIP archive.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <map>
#include <string>

namespace ism::test {

// The members of a ZIP archive, name -> bytes; empty when it cannot be read.
inline std::map<std::string, QByteArray> unzip(const QByteArray& zip) {
  std::map<std::string, QByteArray> members;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_memory(a, zip.constData(), static_cast<size_t>(zip.size())) == ARCHIVE_OK) {
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
      QByteArray bytes;
      char buf[4096];
      la_ssize_t n;
      while ((n = archive_read_data(a, buf, sizeof buf)) > 0) bytes.append(buf, n);
      members[archive_entry_pathname(e)] = bytes;
    }
  }
  archive_read_free(a);
  return members;
}

}  // namespace ism::test
