// Feeds arbitrary bytes to the table reader as a .dbf file: open it (leniently when the strict
// open refuses), then walk every record forwards and backwards reading every field. Any
// outcome is fine except a crash, a hang or a sanitizer report.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "xbase/Table.h"

namespace {

const std::filesystem::path& scratch_file() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path dir =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return dir / ("fuzz_dbf_" + std::to_string(::getpid()) + ".dbf");
  }();
  return path;
}

void read_all_fields(xbase::Table& t) {
  for (size_t i = 0; i < t.fields().size(); ++i) {
    const int index = static_cast<int>(i);
    (void)t.get(index);
    (void)t.get_string(index);
    (void)t.field_bytes(index);
    (void)t.is_null(index);
  }
}

void walk(xbase::Table& t, size_t file_size) {
  t.show_deleted(true);
  // Every record takes at least one byte, so more steps than bytes mean navigation is lost.
  const uint64_t limit = file_size + 2;
  uint64_t steps = 0;
  for (auto st = t.top(); st.ok() && !t.eof() && steps < limit; st = t.skip(), ++steps)
    read_all_fields(t);
  if (steps >= limit) std::abort();  // more records than the file can hold
  steps = 0;
  for (auto st = t.bottom(); st.ok() && !t.bof() && !t.eof() && steps < 64;
       st = t.skip(-1), ++steps)
    read_all_fields(t);
  auto count = t.record_count();
  if (count.ok() && *count > 0) {
    (void)t.go(*count);
    read_all_fields(t);
  }
  (void)t.info();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& path = scratch_file();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  xbase::OpenOptions o;
  o.read_only = true;
  o.allow_missing_memo = true;
  auto t = xbase::Table::open(path, o);
  if (t.ok()) {
    walk(**t, size);
  } else {
    o.lenient = true;
    auto lenient = xbase::Table::open(path, o);
    if (lenient.ok()) walk(**lenient, size);
  }
  return 0;
}
