// Helpers of the table engine tests: a temporary directory and short checks of results.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "xbase/Table.h"

namespace xbase::testing {

// Owns a fresh directory and deletes it with its contents on destruction. Declare it before the
// tables opened inside, so that they close first.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "xbase-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path testdata(const std::string& rel) {
  return std::filesystem::path(ISM_TESTDATA_DIR) / rel;
}

// A failed open is recorded but does not stop the test: the result is null, so check it before use
// where that matters.
inline std::unique_ptr<Table> open_or_die(const std::filesystem::path& p, OpenOptions o = {}) {
  auto t = Table::open(p, o);
  EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().message);
  return t.ok() ? std::move(*t) : nullptr;
}

// Checks a status inside expressions (for-loop headers).
inline void must(const Status& st) {
  if (!st.ok()) ADD_FAILURE() << st.error().message;
}

}  // namespace xbase::testing

// Evaluates the expression once; on failure it returns from the enclosing function, which must
// therefore return void.
#define ASSERT_OK(expr)                                                           \
  do {                                                                            \
    auto&& r_ = (expr);                                                           \
    ASSERT_TRUE(r_.ok()) << #expr << ": " << (r_.ok() ? "" : r_.error().message); \
  } while (0)
// Carries on after a failure, so it also works in functions that return a value.
#define EXPECT_OK(expr)                                                           \
  do {                                                                            \
    auto&& r_ = (expr);                                                           \
    EXPECT_TRUE(r_.ok()) << #expr << ": " << (r_.ok() ? "" : r_.error().message); \
  } while (0)
