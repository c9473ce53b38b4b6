// The library commands' shared steps: the data session of the installation and the library of
// a folder opened in it.
#pragma once

#include <memory>

#include "cmd_data_env.h"
#include "search/Library.h"

namespace ism::admin {

struct LibrarySession {
  std::unique_ptr<DataSession> data;
  std::unique_ptr<Library> library;
};

// nullptr (after printing why) when the installation or the library cannot be used. With
// create, a folder without a library gets one.
std::unique_ptr<LibrarySession> open_library(Context& ctx, const QString& dir, bool create = false);

// Prints the message of a failed library step and returns exit status 1.
int fail_with(const xbase::Error& error);

}  // namespace ism::admin
