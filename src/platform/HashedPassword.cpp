/*
 * Holds a password as canonical plain text or as an Argon2 hash and checks typed text against
 * either. Hashing and checking both go through password_canonical(), so they see the same bytes.
 */
#include "platform/HashedPassword.h"

#include <sodium.h>

#include <QByteArray>

namespace ism {

namespace {

// Hashes cover the padded text, so another width would make existing hashes fail.
constexpr int kPasswordWidth = 10;
// Argon2id with the cost recommended for interactive logins (2 passes over 19 MiB): the
// passwords are checked once per guarded operation, and the hashes travel in a file that
// may be copied off the machine.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

bool sodium_ready() {
  // sodium_init() returns 1 when already initialised; only a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

QString password_canonical(const QString& text) {
  // Cut after upper-casing, which can lengthen text ("ß" becomes "SS"). "abc" becomes "ABC" and
  // seven blanks.
  QString s = text.toUpper().left(kPasswordWidth);
  if (s.size() < kPasswordWidth) s += QString(kPasswordWidth - s.size(), QLatin1Char(' '));
  return s;
}

QString password_hash(const QString& text) {
  if (!sodium_ready()) return {};
  const QByteArray plain = password_canonical(text).toUtf8();
  char out[crypto_pwhash_STRBYTES];
  // The salt is random, so hashing one password twice gives different strings; compare with
  // password_verify() only. The string carries its own cost settings.
  if (crypto_pwhash_str_alg(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                            kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  return QString::fromLatin1(out);
}

bool password_verify(const QString& hash, const QString& typed) {
  if (!sodium_ready() || !password_looks_hashed(hash)) return false;
  const QByteArray stored = hash.toLatin1();
  if (stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES)) return false;
  const QByteArray plain = password_canonical(typed).toUtf8();
  return crypto_pwhash_str_verify(stored.constData(), plain.constData(),
                                  static_cast<unsigned long long>(plain.size())) == 0;
}

bool password_looks_hashed(const QString& value) {
  return value.startsWith(QLatin1String("$argon2id$")) ||
         value.startsWith(QLatin1String("$argon2i$"));
}

HashedPassword HashedPassword::from_plain(const QString& text) {
  HashedPassword p;
  // Blank text leaves both members empty, which means no password.
  if (!text.trimmed().isEmpty()) p.plain_ = password_canonical(text);
  return p;
}

HashedPassword HashedPassword::from_stored(const QString& value) {
  if (password_looks_hashed(value)) {
    HashedPassword p;
    p.hash_ = value;
    return p;
  }
  return from_plain(value);
}

bool HashedPassword::is_empty() const { return plain_.isEmpty() && hash_.isEmpty(); }

bool HashedPassword::verify(const QString& typed) const {
  if (!plain_.isEmpty()) return password_canonical(typed) == plain_;
  // Without a password, only blank input matches.
  if (hash_.isEmpty()) return password_canonical(typed).trimmed().isEmpty();
  return password_verify(hash_, typed);
}

QString HashedPassword::stored_form() const {
  // Computed once and kept, so repeated calls return the same string despite the random salt.
  if (hash_.isEmpty() && !plain_.isEmpty()) hash_ = password_hash(plain_);
  return hash_;
}

}  // namespace ism
