// A function password of the settings (SPR_passw, SPR_analis, SPR_passwe). The settings file
// keeps it as a salted Argon2id hash of the upper-cased text padded to 10 characters; an empty
// password is kept empty. A value read from an older file that is not a hash is taken as the
// password itself and turned into a hash when the settings are next written.
#pragma once

#include <QString>

namespace ism {

// The form every password is compared in: upper case, padded with blanks (or cut) to 10.
QString password_canonical(const QString& text);

// A new salted hash of password_canonical(text) in libsodium's self-describing string form.
QString password_hash(const QString& text);

// True when hash is a well-formed hash of password_canonical(typed).
bool password_verify(const QString& hash, const QString& typed);

// True when value has the form password_hash() produces (plain passwords are upper case and
// can therefore never start with the lower-case algorithm tag).
bool password_looks_hashed(const QString& value);

class HashedPassword {
 public:
  HashedPassword() = default;

  // A password the user has just entered.
  static HashedPassword from_plain(const QString& text);
  // A value read from the settings file: a hash, a plain value of an older file, or empty.
  static HashedPassword from_stored(const QString& value);

  // No password: the guard lets everybody through.
  bool is_empty() const;
  // Still held as plain text (entered in this run or read from an older file).
  bool is_plain() const { return !plain_.isEmpty(); }

  // Compares what the user typed, padded to 10 characters, with the password.
  bool verify(const QString& typed) const;

  // What the settings file keeps: the hash (made now from a plain value), or empty.
  QString stored_form() const;

 private:
  QString plain_;         // canonical plain text, until hashed
  mutable QString hash_;  // the hash once known
};

}  // namespace ism
