// Feeds arbitrary bytes to the memo file reader. The input is
//   byte 0      table variant: 0 Visual FoxPro + FPT, 1 FoxPro 2 + FPT, 2 dBASE III + DBT,
//               3 dBASE IV + DBT
//   bytes 1-16  four little-endian block numbers: the memo pointers of two records
//   the rest    the memo file
// Every memo is read; then a memo is replaced with a short and with a long text in an
// exclusive open, and each must read back as written.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "xbase/Table.h"

namespace {

struct Variant {
  uint8_t version;
  int pointer_width;
  const char* memo_extension;
};
constexpr Variant kVariants[] = {
    {0x30, 4, ".fpt"}, {0xF5, 10, ".fpt"}, {0x83, 10, ".dbt"}, {0x8B, 10, ".dbt"}};

void put_le16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_le32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A table with a memo field NOTE and a general field OBJ and two records.
std::string table_bytes(const Variant& v, const uint32_t pointers[4]) {
  const bool vfp = v.version == 0x30;
  const size_t header = 32 + 2 * 32 + 1 + (vfp ? 263 : 0);
  const size_t record = 1 + 2 * static_cast<size_t>(v.pointer_width);
  std::string s(header, '\0');
  s[0] = static_cast<char>(v.version);
  s[1] = 24;
  s[2] = 1;
  s[3] = 1;
  put_le32(s, 4, 2);
  put_le16(s, 8, static_cast<uint16_t>(header));
  put_le16(s, 10, static_cast<uint16_t>(record));
  s[28] = vfp ? 0x02 : 0;
  s[29] = static_cast<char>(0xC9);
  const char* names[] = {"NOTE", "OBJ"};
  const char types[] = {'M', vfp ? 'G' : 'M'};
  for (int i = 0; i < 2; ++i) {
    const size_t d = 32 + 32 * static_cast<size_t>(i);
    std::memcpy(&s[d], names[i], std::strlen(names[i]));
    s[d + 11] = types[i];
    if (vfp) put_le32(s, d + 12, static_cast<uint32_t>(1 + i * v.pointer_width));
    s[d + 16] = static_cast<char>(v.pointer_width);
  }
  s[32 + 64] = 0x0D;
  for (int r = 0; r < 2; ++r) {
    std::string rec(record, ' ');
    for (int f = 0; f < 2; ++f) {
      const uint32_t block = pointers[r * 2 + f];
      const size_t at = 1 + static_cast<size_t>(f * v.pointer_width);
      if (v.pointer_width == 4) {
        put_le32(rec, at, block);
      } else {
        const std::string digits = std::to_string(block);
        rec.replace(at + 10 - digits.size(), digits.size(), digits);
      }
    }
    s += rec;
  }
  s.push_back(0x1A);
  return s;
}

std::filesystem::path scratch_dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto d = base / ("fuzz_fpt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void read_every_memo(xbase::Table& t) {
  t.show_deleted(true);
  int steps = 0;
  for (auto st = t.top(); st.ok() && !t.eof() && steps < 4; st = t.skip(), ++steps)
    for (int i = 0; i < static_cast<int>(t.fields().size()); ++i) {
      (void)t.get(i);
      (void)t.get_bytes(i);
    }
}

// Replaces the first record's NOTE and checks that it reads back unchanged.
void replace_and_read_back(xbase::Table& t, const std::string& text) {
  if (!t.go(1).ok()) return;
  if (!t.replace_bytes(0, text).ok() || !t.flush().ok()) return;
  if (!t.go(2).ok() || !t.go(1).ok()) return;
  auto back = t.get_bytes(0);
  if (back.ok() && *back != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  const Variant& v = kVariants[data[0] % 4];
  uint32_t pointers[4];
  for (int i = 0; i < 4; ++i) {
    pointers[i] = static_cast<uint32_t>(data[1 + 4 * i]) |
                  (static_cast<uint32_t>(data[2 + 4 * i]) << 8) |
                  (static_cast<uint32_t>(data[3 + 4 * i]) << 16) |
                  (static_cast<uint32_t>(data[4 + 4 * i]) << 24);
  }
  const auto dbf = scratch_dir() / "t.dbf";
  auto memo = dbf;
  memo.replace_extension(v.memo_extension);
  std::filesystem::remove(scratch_dir() /
                          (v.memo_extension == std::string(".fpt") ? "t.dbt" : "t.fpt"));
  write_file(dbf, table_bytes(v, pointers));
  write_file(memo, std::string(reinterpret_cast<const char*>(data) + 17, size - 17));

  xbase::OpenOptions o;
  o.read_only = true;
  if (auto t = xbase::Table::open(dbf, o); t.ok()) read_every_memo(**t);

  o.read_only = false;
  o.mode = xbase::OpenMode::Exclusive;
  if (auto t = xbase::Table::open(dbf, o); t.ok()) {
    replace_and_read_back(**t, "short memo");
    replace_and_read_back(**t, std::string(700, 'x') + "end");
  }
  return 0;
}
