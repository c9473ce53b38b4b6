// libFuzzer target: the CDX reader in a shared open, where another open of the same table
// changes the file between operations, so that every operation may reload the index. The
// input is taken as the index file of a small fixed table; its first byte also cuts the file
// to a size that is not a multiple of the page size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace {

std::filesystem::path setup() {
  static std::filesystem::path dir;
  if (!dir.empty()) return dir / "t.dbf";
  std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-cdxs-XXXXXX").string();
  dir = ::mkdtemp(tmpl.data());
  auto path = dir / "t.dbf";
  (void)xbase::Table::create(
      path, {{"NAME", xbase::FieldType::Character, 10}, {"NUM", xbase::FieldType::Numeric, 6}});
  return path;
}

// Another workstation's change: a byte of the index header's change counter.
void touch_counter(const std::filesystem::path& cdx, uint8_t value) {
  std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(11);
  f.put(static_cast<char>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path table_path = setup();
  std::filesystem::path cdx = table_path.parent_path() / "t.cdx";
  {
    std::ofstream out(cdx, std::ios::binary | std::ios::trunc);
    size_t keep = size;
    if (size > 1 && data[0] < 16) keep = size - data[0] * 7;  // off the page boundary
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(keep));
  }
  std::error_code ec;
  std::filesystem::remove(cdx.string() + ".writing", ec);
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Shared;
  auto table = xbase::Table::open(table_path, o);
  auto other = xbase::Table::open(table_path, o);
  if (!table.ok() || !other.ok()) return 0;
  auto index = xbase::CdxIndex::open(**table, cdx);
  if (!index.ok()) return 0;
  auto other_index = xbase::CdxIndex::open(**other, cdx);
  size_t n = (*index)->tags().size();
  uint8_t tick = 0;
  auto change = [&]() {
    touch_counter(cdx, ++tick);
    if (other_index.ok() && (*other)->append_blank().ok()) {
      (void)(*other)->replace(0, std::string(1, static_cast<char>('a' + tick % 7)));
      (void)(*other)->flush();
    }
  };
  for (size_t i = 0; i < n && i < 4; ++i) {
    change();
    (void)(*index)->entries(static_cast<int>(i));
    change();
    (void)(*index)->find(static_cast<int>(i), "c", xbase::SeekMatch::Prefix);
  }
  change();
  (void)(*index)->check();
  if (n > 0 && (*index)->set_order((*index)->tags()[0].name).ok()) {
    change();
    (void)(*index)->seek("c");
    change();
    (void)(*table)->top();
    for (int i = 0; i < 10 && !(*table)->eof(); ++i) {
      change();
      (void)(*table)->skip(1);
    }
    change();
    (void)(*index)->check();
  }
  // The appends are not wanted in the next run's table.
  if (other_index.ok()) other_index->reset();
  (void)(*other)->close();
  (void)(*index).reset();
  (void)(*table)->close();
  (void)xbase::Table::create(
      table_path,
      {{"NAME", xbase::FieldType::Character, 10}, {"NUM", xbase::FieldType::Numeric, 6}},
      {.overwrite = true});
  return 0;
}
