/*
 * Converts a description between its struct and its byte layout. One table of offsets and widths
 * serves both directions, so make_package_description and decode stay in step as long as a field
 * is changed there. Text is cut and padded as code page 1251 bytes, one byte to a character.
 */
#include "exchange/PackageDescription.h"

#include "platform/CyrillicCodePages.h"

namespace ism {
namespace {

// 0-based offsets and widths of the fixed fields.
struct Field {
  int offset;
  int width;
};
constexpr Field kVessel{0, 20};
constexpr Field kSide{20, 6};
constexpr Field kAddressee{26, 30};
constexpr Field kKind{56, 1};
constexpr Field kContent{57, 25};
constexpr Field kRegisters{82, 1};
constexpr Field kDateTime{84, 16};

void put(QByteArray& out, Field f, const QString& text) {
  // Shorter text leaves the blanks already in the buffer as padding; the equal-length replacement
  // keeps the later offsets where they are.
  const QByteArray bytes = to_cp1251(text).left(f.width);
  out.replace(f.offset, bytes.size(), bytes);
}

QString get(QByteArrayView in, Field f) {
  QByteArrayView bytes = in.sliced(f.offset, f.width);
  while (!bytes.isEmpty() && bytes.back() == ' ') bytes.chop(1);
  return from_cp1251(bytes);
}

}  // namespace

QString all_data_content(const QString& year_or_all) {
  return QStringLiteral("ALL DATA IN ") + year_or_all;
}

// The padding goes to the left: 42 gives five blanks and "42".
QString outgoing_mail_content(int documents) { return QStringLiteral("%1").arg(documents, 7); }

QString package_datetime_text(const QDateTime& at) {
  return at.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QByteArray make_package_description(const PackageDescription& d) {
  QByteArray out(kDescriptionFixedSize, ' ');
  put(out, kVessel, d.vessel);
  put(out, kSide, d.side);
  put(out, kAddressee, d.addressee);
  out[kKind.offset] = static_cast<char>(d.kind);
  put(out, kContent, d.content);
  out[kRegisters.offset] = d.registers ? '1' : '0';
  put(out, kDateTime, d.date_time);
  out.append(to_cp1251(d.comment));
  return out;
}

std::optional<PackageDescription> PackageDescription::decode(QByteArrayView bytes) {
  if (bytes.size() < kDescriptionFixedSize) return std::nullopt;
  PackageDescription d;
  d.vessel = get(bytes, kVessel);
  d.side = get(bytes, kSide);
  d.addressee = get(bytes, kAddressee);
  // A kind byte other than '1' reads as outgoing mail.
  d.kind = bytes[kKind.offset] == '1' ? PackageKind::AllData : PackageKind::OutgoingMail;
  // The import mark at index 74 is the 18th character of this field, so a marked "ALL DATA IN
  // 2024" reads back as "ALL DATA IN 2024 X".
  d.content = get(bytes, kContent);
  d.registers = bytes[kRegisters.offset] == '1';
  d.date_time = get(bytes, kDateTime);
  d.comment = from_cp1251(bytes.sliced(kDescriptionFixedSize));
  return d;
}

}  // namespace ism
