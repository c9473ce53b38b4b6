// Builds small stored (uncompressed) ZIP archives byte by byte, so tests can make archives no
// well-behaved archiver would: raw code-page names, "..", absolute names, links.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace ism::test {

struct ZipMember {
  QByteArray name;  // raw bytes as stored
  QByteArray data;
  bool symlink = false;  // data is the link target
  bool utf8_flag = false;
  // A deflated member: `data` is the raw deflate stream and `declared` its uncompressed size
  // as the headers claim (a bomb lies here); the checksum is left 0.
  bool deflated = false;
  uint32_t declared = 0;
};

inline uint32_t crc32(const QByteArray& data) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : data) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

inline QByteArray zip_bytes(const std::vector<ZipMember>& members) {
  auto u16 = [](QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
  };
  auto u32 = [&](QByteArray& b, uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
  };
  QByteArray out, central;
  for (const ZipMember& m : members) {
    const uint32_t offset = uint32_t(out.size());
    const uint32_t crc = m.deflated ? 0 : crc32(m.data);
    const uint16_t method = m.deflated ? 8 : 0;
    const uint32_t plain = m.deflated ? m.declared : uint32_t(m.data.size());
    const uint16_t flags = m.utf8_flag ? 0x0800 : 0;
    u32(out, 0x04034b50);
    u16(out, 20);
    u16(out, flags);
    u16(out, method);
    u16(out, 0);
    u16(out, 0x21);
    u32(out, crc);
    u32(out, uint32_t(m.data.size()));
    u32(out, plain);
    u16(out, uint16_t(m.name.size()));
    u16(out, 0);
    out += m.name;
    out += m.data;
    u32(central, 0x02014b50);
    u16(central, m.symlink ? 0x031E : 0x0014);
    u16(central, 20);
    u16(central, flags);
    u16(central, method);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, crc);
    u32(central, uint32_t(m.data.size()));
    u32(central, plain);
    u16(central, uint16_t(m.name.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, m.symlink ? (0120777u << 16) : 0);
    u32(central, offset);
    central += m.name;
  }
  const uint32_t cd_offset = uint32_t(out.size());
  out += central;
  u32(out, 0x06054b50);
  u16(out, 0);
  u16(out, 0);
  u16(out, uint16_t(members.size()));
  u16(out, uint16_t(members.size()));
  u32(out, uint32_t(central.size()));
  u32(out, cd_offset);
  u16(out, 0);
  return out;
}

inline bool write_zip_fixture(const QString& path, const std::vector<ZipMember>& members) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(zip_bytes(members)) >= 0;
}

}  // namespace ism::test
