// libFuzzer target: the CDX reader. The input is taken as the index file of a small fixed
// table; every tag is opened, walked, checked and navigated.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace {

// Each run overwrites the index file beside a fixed table, opens both, and drives the index
// directly and then through table navigation. The table is built on the first call only; later
// calls return its path, and the runs themselves change nothing but the index file. A failed open
// ends the run early, as most arbitrary input is no valid index.
std::filesystem::path setup() {
  static std::filesystem::path dir;
  if (!dir.empty()) return dir / "t.dbf";
  std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-cdx-XXXXXX").string();
  dir = ::mkdtemp(tmpl.data());
  auto path = dir / "t.dbf";
  (void)xbase::Table::create(path, {{"NAME", xbase::FieldType::Character, 10},
                                    {"NUM", xbase::FieldType::Numeric, 6},
                                    {"DAT", xbase::FieldType::Date, 8}});
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(path, o);
  if (t.ok()) {
    // Names cycle through seven letters, giving duplicate keys: rows 0, 7 and 14 all hold a.
    for (int i = 0; i < 20; ++i) {
      (void)(*t)->append_blank();
      (void)(*t)->replace(0, std::string(1, static_cast<char>('a' + i % 7)));
      (void)(*t)->replace(1, static_cast<double>(i));
    }
    (void)(*t)->close();
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path table_path = setup();
  std::filesystem::path cdx = table_path.parent_path() / "t.cdx";
  {
    // The inner scope closes the stream, so the bytes are on file before the index is opened.
    std::ofstream out(cdx, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto table = xbase::Table::open(table_path, o);
  if (!table.ok()) return 0;
  auto index = xbase::CdxIndex::open(**table, cdx);
  if (!index.ok()) return 0;
  size_t n = (*index)->tags().size();
  // The cap of eight bounds the time spent on an input that declares many tags.
  for (size_t i = 0; i < n && i < 8; ++i) {
    (void)(*index)->entries(static_cast<int>(i));
    (void)(*index)->find(static_cast<int>(i), "c", xbase::SeekMatch::Prefix);
  }
  (void)(*index)->check();
  if (n > 0 && (*index)->set_order((*index)->tags()[0].name).ok()) {
    (void)(*table)->top();
    // Thirty steps suffice for twenty rows and stop a walk that a damaged index sends round in
    // circles.
    for (int i = 0; i < 30 && !(*table)->eof(); ++i) (void)(*table)->skip(1);
    (void)(*table)->bottom();
    (void)(*table)->skip(-3);
  }
  return 0;
}
