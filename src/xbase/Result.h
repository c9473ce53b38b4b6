// Error values of the table engine. Every fallible engine call returns Result<T> (or Status,
// which is Result<void>); no exception crosses the engine's API.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace xbase {

enum class ErrorKind {
  Io,           // the operating system refused a read, write or open
  NotFound,     // file, field, tag or record does not exist
  Corrupt,      // the file's bytes contradict its format
  Unsupported,  // a valid file in a variant we do not handle
  InUse,        // another process holds the table, record or index (lock not obtained)
  Invalid,      // the caller's arguments are wrong (bad field value, bad expression)
  Exists,       // the target already exists
  Duplicate,    // a unique key would repeat
};

struct Error {
  ErrorKind kind;
  std::string message;
  int code = 0;  // the operating system's errno where one applies
};

// A short English name of the kind, for messages and logs.
const char* to_string(ErrorKind kind);

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // REQUIRES: ok()
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // REQUIRES: !ok()
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

inline Error make_error(ErrorKind kind, std::string message, int code = 0) {
  return Error{kind, std::move(message), code};
}

}  // namespace xbase

// Propagates a failed Status/Result from the enclosing function.
#define XBASE_TRY(expr)                                            \
  do {                                                             \
    auto&& xbase_try_result_ = (expr);                             \
    if (!xbase_try_result_.ok()) return xbase_try_result_.error(); \
  } while (0)
