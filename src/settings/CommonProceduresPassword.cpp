// uspass: the stored form of a user's password.
#include <sodium.h>

#include <array>

#include "settings/CommonProcedures.h"
#include "settings/Globals.h"

namespace ism {

namespace {

constexpr int kPasswordWidth = 10;
constexpr quint64 kMod14 = 100'000'000'000'000ULL;  // 10^14
constexpr quint64 kMin14 = 10'000'000'000'000ULL;   // 10^13
// Argon2id at interactive cost: a user list that leaves the office cannot be searched quickly.
constexpr unsigned long long kOpsLimit = 2;
// The cost settings enter the digest, so changing either one makes passwords already stored stop
// matching.
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

// Puts the first byte highest whatever the machine's byte order, so the same digest gives the same
// number everywhere.
quint64 read_u64(const unsigned char* p) {
  quint64 v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

QString uspass(const QString& password, const QByteArray& key) {
  if (sodium_init() < 0) return {};
  QString text = password.left(kPasswordWidth);
  // Because of the padding, "abc" and "abc" with trailing blanks give the same result.
  if (text.size() < kPasswordWidth) text += QString(kPasswordWidth - text.size(), QLatin1Char(' '));
  const QByteArray plain = text.toUtf8();
  const QByteArray salt_source = key.isEmpty() ? QByteArray(kDefaultUserPasswordKey) : key;

  std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
  // Hashing brings a key of any length to the exact salt size that crypto_pwhash requires.
  crypto_generichash(salt.data(), salt.size(),
                     reinterpret_cast<const unsigned char*>(salt_source.constData()),
                     static_cast<unsigned long long>(salt_source.size()), nullptr, 0);
  std::array<unsigned char, 16> digest{};
  if (crypto_pwhash(digest.data(), digest.size(), plain.constData(),
                    static_cast<unsigned long long>(plain.size()), salt.data(), kOpsLimit,
                    kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  // The remainder is below 9 * 10^13, so adding 10^13 keeps the sum within 14 digits.
  const quint64 first = kMin14 + read_u64(digest.data()) % (kMod14 - kMin14);
  const quint64 second = read_u64(digest.data() + 8) % kMod14;
  // The second number may be shorter: 42 is printed after 12 blanks, which keeps the result at 28
  // characters.
  return QStringLiteral("%1%2").arg(first, 14).arg(second, 14);
}

}  // namespace ism
